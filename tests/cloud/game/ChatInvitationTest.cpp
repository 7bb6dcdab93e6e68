/*
 * Drives the player's chat controller with invitations from simulated remote players and checks
 * the popup, the stored match data and the replies the peers get. A typical test adds peers, sends
 * a record through the fixture, which runs frames until it has arrived, closes the popup and then
 * waits for an answer to travel back. Details of the invitation in hand sit in static members of
 * PlayerData and NetworkControllerChat, so tests read them directly and plant stale values there
 * to show that these are not used.
 */
#include <any>

#include "ChatFixture.h"
#include "core/EventDispatcher.h"
#include "core/SceneEnums.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "friends/InviteRoomPopup.h"
#include "match/ModeController.h"

namespace chattest {
namespace {

using CloudMsgEnums::Type;

// Callers dereference the result unchecked, so each first asserts that the popup is shown.
InviteRoomPopup* Popup(engine::Engine& e) {
  engine::Popup* p = engine::Popups::Of(e).Get("InviteRoom");
  return p ? p->GetComponent<InviteRoomPopup>() : nullptr;
}

// Reduces what a peer received to its message types, in order of arrival, so that one comparison
// checks both which answers came and how many.
std::vector<std::string> Types(const Peer& peer) {
  std::vector<std::string> out;
  for (const auto& [sender, data] : peer.received) out.push_back(data.msgType);
  return out;
}

TEST_F(ChatTest, AcceptedChallengeTakesTheInvitersRoomTypeAndBandAndSendsNoRefusal) {
  Peer& inviter = AddPeer("700001");
  PlayerData::SaveDifficulty(0);
  int accepted = 0;
  struct Counter : engine::Component {
    int* count = nullptr;
    void OnAccept(const std::any&) { ++*count; }
  };
  auto* counter = Engine().CreateObject("Counter")->AddComponent<Counter>();
  counter->count = &accepted;
  EventDispatcherExtension::RegisterListener<&Counter::OnAccept>(
      counter, EventEnums::EventID::OnAcceptInvitation);

  Send(inviter, Invitation(inviter));
  ASSERT_TRUE(InvitationShown());
  EXPECT_FALSE(controller_->isInviteAvailable);
  EXPECT_EQ(PlayerData::_TempPrivateRoomName, "Room700001");
  EXPECT_EQ(PlayerData::_TempOpponentRegion, "asia");
  EXPECT_EQ(PlayerData::_TempOpponentName, "Nick700001");
  EXPECT_EQ(NetworkControllerChat::_TempInviterID, "700001");

  Popup(Engine())->Accept();
  // Ten frames of a tenth of a second: time enough for a wrongly sent refusal to reach the inviter
  // before its list is checked for being empty.
  Wait(1.0);
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(InvitationShown());
  EXPECT_TRUE(controller_->isInviteAvailable);
  // The record carried difficulty 2 and question type "1", so the stored band moves from 0 to 2
  // and the question type becomes Chronometer.
  EXPECT_EQ(PlayerData::LoadDifficulty(), 2);
  EXPECT_EQ(ModeController::Instance().CurrentQuestionType(), QuestionEnums::Type::Chronometer);
  EXPECT_EQ(ModeController::Instance().GetCurrentMode(), ModeEnums::Type::Online);
  EXPECT_TRUE(inviter.received.empty()) << "an accepted challenge is never refused";
}

TEST_F(ChatTest, AnInvitationWithoutABandLeavesTheStoredBandAlone) {
  Peer& inviter = AddPeer("700002");
  PlayerData::SaveDifficulty(3);
  // Differs from the stored 3, so a band taken from the leftover would show in the final check.
  PlayerData::_TempInvitationDifficulty = 1;  // left from an earlier invitation
  Data data = Invitation(inviter);
  data.difficulty.reset();
  Send(inviter, data);
  ASSERT_TRUE(InvitationShown());
  Popup(Engine())->Accept();
  EXPECT_EQ(PlayerData::LoadDifficulty(), 3);
}

// A refusal answers only the sender of the invitation shown, with the refusal of its type,
// once, however the popup closes; a stale private opponent hears nothing.
TEST_F(ChatTest, ARefusalAnswersTheInviterOnceWithTheMatchingType) {
  struct Case {
    const char* type;
    const char* refusal;
    bool byButton;  // else the bar runs out
  };
  const Case cases[] = {{"0", "2", true}, {"1", "3", true}, {"0", "2", false}, {"1", "3", false}};
  Peer& stale = AddPeer("799999");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + c.type + (c.byButton ? " button" : " time-out"));
    // A new peer for each case, with ids 710000 to 710003, starts with an empty list, so a size of
    // 1 below means a single answer to this very invitation.
    Peer& inviter = AddPeer("71000" + std::to_string(n++));
    // Set again in each round, because an invitation of type "1" stores its own sender here.
    PlayerData::_TempOpponentID = stale.id;
    Wait(3.5);  // private invitations are paced
    Send(inviter, Invitation(inviter, c.type));
    ASSERT_TRUE(InvitationShown());
    if (c.byButton) {
      Engine().FindObject("RefuseButton")->GetComponent<engine::Button>()->onClick.Emit();
      Pump();
    } else {
      Wait(kInviteRoomAutoHideSeconds + 1.0);
    }
    // One more second after the popup has closed, so that a second refusal, if one were sent,
    // would arrive before the answers are counted.
    Wait(1.0);
    EXPECT_FALSE(InvitationShown());
    EXPECT_EQ(Types(inviter), std::vector<std::string>{c.refusal});
    ASSERT_EQ(inviter.received.size(), 1u);
    EXPECT_EQ(inviter.received[0].first, playerId_);
    EXPECT_TRUE(controller_->isInviteAvailable);
  }
  EXPECT_TRUE(stale.received.empty());
}

TEST_F(ChatTest, ForgedOwnAndUnplayableInvitationsAreDroppedWithoutReply) {
  Peer& peer = AddPeer("720001");
  Peer& other = AddPeer("720002");
  struct Case {
    const char* name;
    void (*change)(Data&);
  };
  // Each case spoils one field of an otherwise valid invitation. The base type "0" is not held
  // back by the start-up delay that type "1" has, so a drop points to the spoiled field and not to
  // pacing.
  const Case cases[] = {
      {"names another sender", [](Data& d) { d.userId = "720002"; }},
      {"question type 2048", [](Data& d) { d.questionType = "2"; }},
      {"question type not a number", [](Data& d) { d.questionType = "x"; }},
      {"band above the last", [](Data& d) { d.difficulty = 4; }},
      {"negative band", [](Data& d) { d.difficulty = -1; }},
      {"unknown region", [](Data& d) { d.region = "mars"; }},
      {"no region", [](Data& d) { d.region.clear(); }},
      {"type not a number", [](Data& d) { d.msgType = "invite"; }},
  };
  engine::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data data = Invitation(peer);
    c.change(data);
    Send(peer, data);
    EXPECT_FALSE(InvitationShown());
  }
  // Eight records were sent and at least seven must leave this log line, so one may be dropped
  // without it.
  EXPECT_GE(log.Count("[ChatController] Dropped"), 7u);
  EXPECT_TRUE(controller_->isInviteAvailable);

  // A record that is not JSON at all, and the player's own id as sender.
  EXPECT_TRUE(peer.chat->SendPrivateMessage(playerId_, "{not json"));
  Pump();
  controller_->SendChatMessage(playerId_, Type::Invitation);
  Pump(4);
  EXPECT_FALSE(InvitationShown());
  EXPECT_TRUE(peer.received.empty());
  // The first case claimed this peer's id, so a reply addressed to the claimed sender instead of
  // the real one would turn up here.
  EXPECT_TRUE(other.received.empty());
}

TEST_F(ChatTest, PrivateInvitationsArePacedAndOneAtATimeIsShown) {
  Peer& a = AddPeer("730001");
  Peer& b = AddPeer("730002");
  Send(a, Invitation(a, "1"));
  EXPECT_FALSE(InvitationShown()) << "the first three seconds after start take none";

  Wait(3.2);
  Send(a, Invitation(a, "1"));
  ASSERT_TRUE(InvitationShown());
  EXPECT_EQ(PlayerData::_TempOpponentID, "730001");
  // Type "0" is not subject to the start-up delay, so the open popup is what stops this one.
  Send(b, Invitation(b, "0"));  // while the popup is open: dropped
  EXPECT_EQ(NetworkControllerChat::_TempInviterID, "730001");
  Popup(Engine())->Refuse();
  // The popup has to be gone before the next attempt; otherwise it, and not the pacing, would
  // explain the drop.
  engine::Popups::Of(Engine()).Hide("InviteRoom", true);
  Pump();

  Wait(2.5);  // 2.9 s after the last one taken
  Send(b, Invitation(b, "1"));
  EXPECT_FALSE(InvitationShown());
  // The attempt just dropped does not restart the wait: the next one is taken less than half a
  // second later.
  Wait(0.4);  // now 3.3 s
  Send(b, Invitation(b, "1"));
  EXPECT_TRUE(InvitationShown());
  EXPECT_TRUE(b.received.empty()) << "dropped invitations get no reply";
}

TEST_F(ChatTest, InAMatchAnInvitationIsRefusedAtOnceAndAnOpenPopupRefuses) {
  const std::string match = SceneEnums::GetSceneString(SceneEnums::SceneID::SceneOnlineTrueFalse);
  // The scene carries the real name of a match screen but holds a single bare object, so no match
  // has to be played for the game to count as being in one.
  Engine().Scenes().Register(match, [](engine::Engine& e) { e.CreateObject("Match"); });
  Engine().Scenes().Register("Menu", [](engine::Engine& e) { e.CreateObject("Menu"); });
  Peer& early = AddPeer("740001");
  Peer& late = AddPeer("740002");
  Peer& stale = AddPeer("740003");
  PlayerData::_TempOpponentID = stale.id;

  // The popup is open when the match screen loads: it closes and refuses.
  Send(early, Invitation(early));
  ASSERT_TRUE(InvitationShown());
  Engine().Scenes().LoadScene(match);
  Wait(1.0);
  EXPECT_FALSE(InvitationShown());
  EXPECT_EQ(Types(early), std::vector<std::string>{"2"});

  // Outlasts the pacing of type "1" invitations. One dropped for pacing gets no reply, and the
  // refusal expected below would never come.
  Wait(3.5);
  Send(late, Invitation(late, "1"));
  Pump();
  EXPECT_FALSE(InvitationShown());
  EXPECT_EQ(Types(late), std::vector<std::string>{"3"});
  EXPECT_TRUE(stale.received.empty());
}

TEST_F(ChatTest, InviteRoomSendsTheInvitationWithThisPlayersRecord) {
  Peer& friendPeer = AddPeer("750001");
  PlayerData::_TempCreatedPrivateRoom = "Room" + playerId_;
  PlayerData::SaveDifficulty(1);
  PlayerData::_TempIdWhoInvited = "";
  controller_->InviteRoom();  // nobody to invite: nothing goes out
  PlayerData::_TempIdWhoInvited = friendPeer.id;
  controller_->InviteRoom();
  Pump();
  ASSERT_EQ(friendPeer.received.size(), 1u);
  // The sender comes from the chat service and userId from the record. They have to agree, since a
  // receiving game drops an invitation that names another sender.
  const auto& [sender, data] = friendPeer.received[0];
  EXPECT_EQ(sender, playerId_);
  EXPECT_EQ(data.msgType, "0");
  EXPECT_EQ(data.userId, playerId_);
  EXPECT_EQ(data.room, "Room" + playerId_);
  EXPECT_EQ(data.difficulty, 1);
}

TEST_F(ChatTest, ReconnectsThroughItsOneClientWithBackOff) {
  hosted::ChatClient* client = controller_->chatClient();
  playerCredentials_->Set(playerId_, "expired");  // every attempt now fails
  engine::LogCapture log;
  client->Disconnect(hosted::ChatDisconnectCause::ConnectionLost);
  std::vector<double> attempts;
  const double start = Engine().Time().unscaledTime();
  for (int i = 0; i < 700; ++i) {  // 70 s
    const size_t before = log.Count("[ChatController] Connect Chat...");
    // Sent after half a second, ahead of the first attempt due at one second. It must not trigger
    // an attempt of its own, which would shorten a gap or raise the count.
    if (i == 5) controller_->SendChatMessage("123", Type::Invitation);  // waits its turn
    Pump(1, 0.1);
    if (log.Count("[ChatController] Connect Chat...") > before)
      attempts.push_back(Engine().Time().unscaledTime() - start);
  }
  EXPECT_EQ(controller_->chatClient(), client) << "the one client is reused";
  // The waits add up to 1 + 2 + 4 + 8 + 16 + 30 = 61 seconds, which fits into the 70 seconds run;
  // a seventh attempt would come only after another 30.
  ASSERT_EQ(attempts.size(), 6u);
  // The wait doubles up to 16 seconds and is then capped at 30, not 32.
  const double waits[] = {1, 2, 4, 8, 16, 30};
  // Each wait runs from the failure of the attempt before (a frame after it started).
  double previous = 0;
  for (size_t i = 0; i < attempts.size(); ++i) {
    // Attempts are noticed only at the end of a frame of a tenth of a second, which is why the
    // limits below leave some room.
    const double gap = attempts[i] - previous;
    EXPECT_GE(gap, waits[i] - 0.05) << "attempt " << i;
    EXPECT_LE(gap, waits[i] + 0.25) << "attempt " << i;
    previous = attempts[i];
  }

  // With a valid token again the next attempt connects and the back-off starts over.
  playerCredentials_->Set(playerId_, "");
  // Login works on the same credentials object the connection settings hold, so the controller
  // finds the new token without being told.
  playerBackend_ = Login(playerId_, playerCredentials_);
  // Longer than the longest wait of 30 seconds, so the next attempt falls inside it whatever part
  // of the wait has already passed.
  Wait(31);
  EXPECT_TRUE(client->CanChat());
  EXPECT_EQ(controller_->ChatStatus(), 5);
}

}  // namespace
}  // namespace chattest

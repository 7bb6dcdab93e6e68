/*
 * Drives the waiting screens of online play inside whole booted games, stepping a simulated clock
 * so that waits of many seconds pass without real delay. The Waiting fixture boots one game and
 * covers the scenes, the search, the bot state, refusals and recent names. WaitingChallenge runs
 * two games side by side and follows a challenge from the inviter's search panel to the invited
 * player's answer. Singletons such as PlayerData and WaitingRoom belong to the game being run, so
 * two-game tests touch them inside a.Run or b.Run. Scenes and popups need some frames after a
 * request before their objects can be looked up.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DuelWorld.h"
#include "cloud/Data.h"
#include "cloud/NetworkControllerChat.h"
#include "core/EventDispatcher.h"
#include "core/GameMessages.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "core/ToastUI.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "friends/InviteRoomPopup.h"
#include "match/ModeController.h"
#include "menus/UIController.h"
#include "online/RoomStateHost.h"
#include "online/SearchOpponent.h"
#include "online/WaitingComponents.h"
#include "online/WaitingRoom.h"
#include "online/WaitingScreens.h"
#include "services/AdOverlay.h"
#include "services/HostedServices.h"

namespace onlinetest {
namespace {

using Q = QuestionEnums::Type;
using S = SceneEnums::SceneID;

const std::string kNotAvailable = "Text_desc_invitation_invalid_notavailable";

// Gives an empty string both when there is no toast and when it has no text, so a check that a
// message is absent also passes before the first toast.
std::string ToastText() {
  ToastUI* toast = ToastUI::Instance();
  return toast && toast->GetText() ? toast->GetText()->text : std::string();
}

// Counts the "PlayerLeft" game messages: each ended wait for an invited player sends one.
struct PlayerLeftCount {
  int count = 0;
  // The listener captures this, so the object must stay where it was built. The count is declared
  // first and is therefore zero before the listener exists.
  int id = GameMessages::AddListener(RoomState::PLAYER_LEFT_EVENT, nullptr,
                                     [this](const GameMessage&) { ++count; });
  // Without this removal the listener would go on writing to a count that is gone.
  ~PlayerLeftCount() { GameMessages::RemoveListener(id); }
};

// The panel's cancel: it closes the panel.
void ClosePanel() {
  EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnCancel, nullptr);
}

// The message varies in its sender alone, so a stranger's refusal and the invited player's differ
// in nothing else.
Data RefusalFrom(const std::string& userId) {
  Data data;
  data.msgType = "2";
  data.userId = userId;
  return data;
}

// One booted game on the real-time service, on the waiting screens.
class Waiting : public testing::Test {
 protected:
  Waiting() {
    // Muted before the boot so that its output is covered too. Setting the variable to any value,
    // even an empty one, keeps the log on.
    engine::Log::SetEnabled(std::getenv("ARENA_TEST_LOG") != nullptr);
    game = std::make_unique<BootedSide>(world, 404, "Dana", 1000);
  }
  ~Waiting() override {
    // The game is taken down explicitly here, while the log is still muted and the world it was
    // built on still exists. The log is then turned back on for whatever test follows.
    game.reset();
    engine::Log::SetEnabled(true);
  }
  void Run(double seconds) {
    // The small tolerance keeps rounding in the summed time from adding one frame too many.
    for (double t = 0; t < seconds - 1e-9; t += BootedSide::kFrame) {
      // The clock moves before the step, so timers that fall due in this frame see the new time.
      // The cast drops any fraction of a millisecond.
      world.clock.Advance(static_cast<std::int64_t>(BootedSide::kFrame * 1000));
      game->Side().Step(BootedSide::kFrame);
    }
  }
  WaitingRoom* OpenWaitingRoom() {
    // The scene needs frames to come up, hence the run before the instance is read. The result is
    // null if it did not, which callers assert.
    game->Engine().Scenes().LoadScene(WaitingScreens::kWaitingRoomScene);
    Run(0.3);
    return WaitingRoom::Instance();
  }
  WaitingInviteAccept* InviteAccept() {
    // The argument includes inactive objects: the tests fetch this one while it is hidden in order
    // to switch it on.
    return game->Engine().FindObjectOfType<WaitingInviteAccept>(true);
  }
  bool InviteAcceptShown() {
    WaitingInviteAccept* wait = InviteAccept();
    return wait && wait->gameObject().activeInHierarchy();
  }
  hosted::realtime::RealtimeClient& Client() { return game->Side().Client(); }

  // Declared before the game, which is built on it, so it is constructed first and destroyed last.
  ServiceWorld world;
  std::unique_ptr<BootedSide> game;
};

TEST_F(Waiting, TheWaitingScreensAreScenesWithTheirCaptions) {
  WaitingRoom* room = OpenWaitingRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(ModeController::Instance().CurrentMode, ModeEnums::Type::Online);
  EXPECT_EQ(room->debugRoomState(), "Normal Room");
  engine::TestDriver driver(game->Engine());
  EXPECT_EQ(driver.ReadText("Id"), std::to_string(PlayerData::UniqueId()));
  EXPECT_GE(driver.Find("Id")->GetComponent<engine::Text>()->fontSize, 20.0f) << "readable";
  EXPECT_EQ(driver.ReadText("StartAGame"),
            GameText::Translate("Text_desc_preparation_starting", true));
  EXPECT_FALSE(InviteAcceptShown());
  // The top banner comes with the waiting room and covers none of its controls.
  Run(1);
  auto* overlay = game->Engine().FindObjectOfType<AdOverlay>();
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->BannerVisible());
  const engine::GameObject* strip = driver.Find("AdCanvas/AdBanner");
  ASSERT_NE(strip, nullptr);
  // Y grows downwards, so a control clears the banner when its top edge is at or below this value.
  const float bannerBottom = strip->GetComponent<engine::RectTransform>()->ScreenRect().Bottom();
  for (const char* name :
       {"StartAGame", "MyIdCard", "PlayRandomButton", "InviteFriendButton", "CancelSearchButton"}) {
    const engine::RectF rect =
        driver.Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_GE(rect.y, bannerBottom) << name;
    EXPECT_LE(rect.Bottom(), 1280.0f) << name;
  }

  // Loading the other scene replaces the waiting room, so its instance must be gone and the banner
  // hidden with it.
  game->Engine().Scenes().LoadScene(WaitingScreens::kWaitingViewScene);
  Run(0.3);
  EXPECT_FALSE(overlay->BannerVisible());
  EXPECT_EQ(WaitingRoom::Instance(), nullptr);
  ASSERT_NE(WaitingView::Instance(), nullptr);
  EXPECT_EQ(WaitingView::Instance()->debugRoomState(), "Normal Room");
  EXPECT_NE(WaitingPopup::Show(), nullptr);
}

// The waiting room's cancel calls a running search off and goes back to the online lobby, so
// the room is never a dead end.
TEST_F(Waiting, TheCancelCallsTheSearchOffAndGoesBackToTheLobby) {
  ASSERT_NE(OpenWaitingRoom(), nullptr);
  engine::TestDriver driver(game->Engine(), BootedSide::kFrame);
  ASSERT_TRUE(driver.Click("PlayRandomButton"));
  Run(1);
  // Proves that a search is really running. Without it the later check for a closed connection
  // would pass even if the search had never started.
  ASSERT_TRUE(Client().IsConnected());
  ASSERT_TRUE(driver.Click("CancelSearchButton"));
  Run(1);
  EXPECT_FALSE(Client().IsConnected());
  EXPECT_TRUE(game->On(S::SceneOnlineSelect)) << game->Screen();
}

// Enabled with the bot kind, the screen holds a bot state and connects nothing until a
// disconnect reaches the state (it then plays the bot offline) or a random search starts.
TEST_F(Waiting, ABotStateIsHeldWithoutConnectingUntilADisconnectOrARandomSearch) {
  // Both passes use the same booted game. The second loads the waiting room again from the match
  // the first one reached, so it also shows that the offline connection does not linger.
  for (const bool disconnect : {true, false}) {
    SCOPED_TRACE(disconnect ? "a disconnect" : "a random search");
    WaitingRoom* room = OpenWaitingRoom();
    ASSERT_NE(room, nullptr);
    engine::GameObject& screen = room->gameObject();
    // The kind takes effect when the screen is enabled, so it is set while the screen is off.
    // Changing it on an active screen would leave the state made at loading in place.
    screen.SetActive(false);
    room->currentRoomType = RoomType::Bot;
    screen.SetActive(true);
    Run(3);
    ASSERT_NE(room->joinState(), nullptr);
    EXPECT_EQ(room->joinState()->Type(), RoomType::Bot);
    EXPECT_EQ(room->debugRoomState(), "Bot Room");
    EXPECT_FALSE(Client().IsConnected());
    EXPECT_EQ(game->Screen(), WaitingScreens::kWaitingRoomScene);

    if (disconnect) {
      // The callback is called directly because nothing is connected yet that could drop.
      room->host->OnDisconnected(hosted::realtime::DisconnectCause::ClientRequested);
      Run(0.5);
      // Offline play counts as connected too, so the offline flag is what tells the bot match from
      // a search on the service.
      EXPECT_TRUE(Client().IsConnected());
      EXPECT_TRUE(Client().OfflineMode());
      Run(8);
      // The question type is left open here, so either match scene is accepted.
      EXPECT_TRUE(game->On(S::SceneOnlineTrueFalse) || game->On(S::SceneOnlineMultipleChoice))
          << game->Screen();
      EXPECT_TRUE(ModeController::Instance().IsBot);
    } else {
      room->StartNormal();
      Run(1);
      EXPECT_EQ(room->debugRoomState(), "Normal Room");
      EXPECT_EQ(room->currentRoomType, RoomType::Normal);
      EXPECT_TRUE(Client().IsConnected());
      EXPECT_FALSE(Client().OfflineMode());
    }
  }
}

// The friend's refusal ends the wait once: one toast, the 20-second call cancelled; a refusal
// from anyone else changes nothing. Without an answer the wait ends after 20 seconds.
TEST_F(Waiting, TheInvitedPlayersRefusalEndsTheWaitOnceAndCancelsTheTimeOut) {
  ASSERT_NE(OpenWaitingRoom(), nullptr);
  // Names the player whose refusal counts, and is set before the wait is switched on. No challenge
  // is sent: the test emits the answers itself.
  PlayerData::_TempIdWhoInvited = "4242";
  PlayerLeftCount left;
  InviteAccept()->gameObject().SetActive(true);
  Run(1);
  ASSERT_TRUE(InviteAccept()->IsWaiting());

  NetworkControllerChat::OnRefuseChallengeMessage.Emit(RefusalFrom("7777"));
  EXPECT_TRUE(InviteAccept()->IsWaiting());
  EXPECT_EQ(left.count, 0);
  // The toast is compared as well as the count, since a stranger's refusal must not show the
  // message either.
  EXPECT_NE(ToastText(), GameText::Translate(kNotAvailable, true));

  NetworkControllerChat::OnRefuseChallengeMessage.Emit(RefusalFrom("4242"));
  EXPECT_EQ(left.count, 1);
  EXPECT_EQ(ToastText(), GameText::Translate(kNotAvailable, true));
  EXPECT_FALSE(InviteAccept()->IsWaiting());
  EXPECT_FALSE(InviteAcceptShown());
  // A repeated refusal finds no wait to end. The 25 seconds then outlast the 20-second limit, so a
  // timer left running would raise the count to 2.
  NetworkControllerChat::OnRefuseChallengeMessage.Emit(RefusalFrom("4242"));
  Run(25);
  EXPECT_EQ(left.count, 1) << "the toast and the hand-over come once";

  // No answer at all: the wait ends after its 20 seconds.
  InviteAccept()->gameObject().SetActive(true);
  // The count must hold at 19.5 seconds and rise by 20.5, which brackets the limit from both sides
  // and proves that the second wait starts its time afresh.
  Run(19.5);
  EXPECT_EQ(left.count, 1);
  Run(1);
  EXPECT_EQ(left.count, 2);
  EXPECT_FALSE(InviteAcceptShown());
}

TEST_F(Waiting, ThePanelShowsAButtonPerRecentNameThatFillsTheField) {
  // One name more than the view shows: the oldest, 111, drops out and the other three keep the
  // order in which they were added.
  for (const char* name : {"111", "222", "333", "444"}) PlayerData::AddRecentInvitedName(name);
  UIController* popups = UIController::Instance();
  ASSERT_NE(popups, nullptr);
  popups->ShowSearchOpponentPopup();
  Run(0.2);
  auto* view = game->Engine().FindObjectOfType<RecentInvitedNamesView>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->NameCount(), 3u);
  std::vector<engine::Button*> buttons;
  std::vector<std::string> texts;
  for (engine::GameObject* child : view->gameObject().children()) {
    buttons.push_back(child->GetComponent<engine::Button>());
    texts.push_back(child->Find("Text")->GetComponent<engine::Text>()->text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"222", "333", "444"}));

  ASSERT_NE(buttons[0], nullptr);
  // Emits the click directly, so the button's handler is tested without depending on where the
  // button lies.
  buttons[0]->onClick.Emit();
  auto* search = game->Engine().FindObjectOfType<SearchOpponent>();
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->inputName->text(), "222");
  EXPECT_EQ(search->SearchedName(), "222");

  // Closing the panel takes the buttons away; opening it again shows them once.
  ClosePanel();
  Run(0.5);
  EXPECT_EQ(view->NameCount(), 0u);
  popups->ShowSearchOpponentPopup();
  Run(0.2);
  EXPECT_EQ(view->NameCount(), 3u);
  // The children are counted as well as the names, because objects left from the first opening
  // could still hang under the view while its own count is right.
  Run(0.2);
  EXPECT_EQ(view->gameObject().children().size(), 3u);
}

// Two games on every hosted service, both on the waiting room.
class WaitingChallenge : public Duel {
 protected:
  WaitingChallenge() : Duel(true) {}

  void SetUp() override {
    // The scenes are loaded after both sign-ins, since a challenge needs the chat on both sides.
    ASSERT_TRUE(RunUntil(Ready, Ready, 20)) << "both games sign in and reach the chat";
    // Read inside b.Run, because PlayerData answers for the game being run.
    b.Run([&] { bobId = std::to_string(PlayerData::UniqueId()); });
    for (BootedSide* side : {alice.get(), bob.get()})
      (side == alice.get() ? a : b).Run([side] {
        side->Engine().Scenes().LoadScene(WaitingScreens::kWaitingRoomScene);
      });
    Run(0.5);
  }
  static bool Ready(BootedSide&) {
    // Tested from left to right, so a chat that does not exist yet, or has no client, counts as
    // not ready instead of being dereferenced.
    NetworkControllerChat* chat = NetworkControllerChat::Held();
    return chat && chat->chatClient() && chat->chatClient()->CanChat() &&
           HostedServices::Cloud().CurrentUser().has_value();
  }
  // Opens the search panel, types the id and presses Return in the field.
  static void SearchFromPanel(BootedSide& side, const std::string& id) {
    // Must be called inside that side's Run, as it uses the controller singleton. The two frames
    // let the panel appear before the click. A failed assertion leaves this helper alone and the
    // calling test carries on.
    UIController::Instance()->ShowSearchOpponentPopup();
    engine::TestDriver driver(side.Engine(), BootedSide::kFrame);
    driver.StepFrames(2);
    ASSERT_TRUE(driver.Click("NameField"));
    driver.Type(id);
    driver.PressKey("Return");
  }
  bool InvitationReachesBob() {
    // The inviter's condition holds at once, so the five seconds are spent waiting for the invited
    // player's popup.
    return RunUntil([](BootedSide&) { return true; },
                    [](BootedSide& s) { return s.PopupShown(InviteRoomPopup::kPopupName); }, 5);
  }

  std::string bobId;
};

TEST_F(WaitingChallenge, ASearchFromThePanelInvitesRecordsTheIdAndMeetsInTheInvitersMatch) {
  a.Run([&] {
    // A challenge received long ago must not decide the type of this one.
    PlayerData::InvitationQuestionType = Q::Chronometer;
    ModeController::Instance().SetCurrentQuestionType(Q::Boolean);
    SearchFromPanel(*alice, bobId);
  });
  ASSERT_TRUE(InvitationReachesBob());
  a.Run([&] {
    EXPECT_EQ(WaitingRoom::Instance()->debugRoomState(), "Private Room");
    EXPECT_EQ(PlayerData::_TempIdWhoInvited, bobId);
    EXPECT_EQ(PlayerData::RecentInvitedNames(), std::vector<std::string>{bobId});
    // The cast gives null for any other kind of state, so it also proves that the search turned
    // the normal room into a challenge.
    const auto* challenge = dynamic_cast<PrivateRoomState*>(WaitingRoom::Instance()->joinState());
    ASSERT_NE(challenge, nullptr);
    EXPECT_TRUE(challenge->IsChallengePending());
    auto* wait = alice->Engine().FindObjectOfType<WaitingInviteAccept>();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->IsWaiting());
    ClosePanel();
  });
  b.Run([&] {
    engine::TestDriver driver(bob->Engine(), BootedSide::kFrame);
    ASSERT_TRUE(driver.Click("AcceptButton"));
  });
  // Both play the inviter's question type: the invited player's arrival loads it once.
  ASSERT_TRUE(BothOn(S::SceneOnlineTrueFalse, 8));
  a.Run([&] { EXPECT_FALSE(ModeController::Instance().IsBot); });
}

// A second challenge while the first one waits for its answer is made cleanly: the first room
// is left, the new one is created, its invitation goes out and its own acceptance wait runs,
// so the second friend's acceptance brings both into the match.
TEST_F(WaitingChallenge, ASecondChallengeWhileOneWaitsLeavesTheFirstAndRunsItsOwn) {
  std::string firstRoom;
  // Needs a challenge state, an open challenge and a joined room together, since the room is
  // joined some time after the state is made.
  const auto pending = [](BootedSide&) {
    const auto* state = dynamic_cast<PrivateRoomState*>(WaitingRoom::Instance()->joinState());
    return state && state->IsChallengePending() && GameServices::Realtime().InRoom();
  };
  a.Run([&] {
    ModeController::Instance().SetCurrentQuestionType(Q::Boolean);
    // The name is given beforehand so that the first room can be recognised.
    PlayerData::_TempCreatedPrivateRoom = "RoomFirstChallenge";
    // The payload is wrapped as a std::string and not as a character pointer, because std::any
    // hands a value back under its exact type alone.
    EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnInviteRoom, nullptr,
                                          std::any(std::string("4242")));
  });
  ASSERT_TRUE(RunUntil(
      pending, [](BootedSide&) { return true; }, 5));
  a.Run([&] {
    firstRoom = GameServices::Realtime().CurrentRoom()->name;
    EXPECT_EQ(firstRoom, "RoomFirstChallenge");
    SearchFromPanel(*alice, bobId);
  });
  ASSERT_TRUE(InvitationReachesBob());
  a.Run([&] {
    ClosePanel();
    ASSERT_TRUE(pending(*alice));
    EXPECT_EQ(PlayerData::_TempIdWhoInvited, bobId);
    EXPECT_NE(GameServices::Realtime().CurrentRoom()->name, firstRoom);
    // Exactly one acceptance timer may be left. A surviving timer of the first challenge would end
    // the second wait too early.
    EXPECT_EQ(alice->Engine().Scheduler().Count(RoomState::COROUTINE_PLAYER_NOT_ACCEPT), 1);
  });
  b.Run([&] {
    engine::TestDriver driver(bob->Engine(), BootedSide::kFrame);
    ASSERT_TRUE(driver.Click("AcceptButton"));
  });
  ASSERT_TRUE(BothOn(S::SceneOnlineTrueFalse, 8));
}

TEST_F(WaitingChallenge, ARefusalShowsTheToastOnceAndEndsTheWait) {
  int left = 0;
  int listener = 0;
  a.Run([&] {
    listener = GameMessages::AddListener(RoomState::PLAYER_LEFT_EVENT, nullptr,
                                         [&left](const GameMessage&) { ++left; });
    SearchFromPanel(*alice, bobId);
  });
  ASSERT_TRUE(InvitationReachesBob());
  a.Run([&] { ClosePanel(); });
  b.Run([&] {
    engine::TestDriver driver(bob->Engine(), BootedSide::kFrame);
    ASSERT_TRUE(driver.Click("RefuseButton"));
  });
  // Waits for the message instead of a fixed time, because the refusal has to travel from one game
  // to the other.
  ASSERT_TRUE(RunUntil([&](BootedSide&) { return left > 0; }, [](BootedSide&) { return true; }, 3));
  a.Run([&] {
    EXPECT_EQ(ToastText(), GameText::Translate(kNotAvailable, true));
    EXPECT_FALSE(alice->Side().Client().IsConnected());
    // This lookup leaves out inactive objects, so null means hidden or destroyed.
    EXPECT_EQ(alice->Engine().FindObjectOfType<WaitingInviteAccept>(), nullptr)
        << "the wait is put away";
  });
  // Longer than the 20-second limit, so a time-out that was not cancelled would count a second
  // departure.
  Run(25);
  a.Run([&] {
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(alice->Screen() == WaitingScreens::kWaitingRoomScene);
    // Removed inside a.Run, where it was added, and before the local counter it refers to goes out
    // of scope.
    GameMessages::RemoveListener(listener);
  });
}

}  // namespace
}  // namespace onlinetest

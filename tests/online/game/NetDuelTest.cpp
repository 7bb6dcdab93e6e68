// Online duels over real TCP, each game behind a loopback proxy of the test's own that delays,
// swallows or cuts its traffic: what each side sees when a connection dies, falls silent or a
// search races another.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "NetDuelWorld.h"
#include "cloud/NetworkControllerChat.h"
#include "core/GameServices.h"
#include "engine/script/TestDriver.h"
#include "friends/InviteRoomPopup.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/InMatchPopups.h"
#include "online/OnlineSelectUI.h"
#include "online/RoomState.h"
#include "services/HostedServices.h"

namespace onlinetest {
namespace {

using namespace std::chrono_literals;
using S = SceneEnums::SceneID;
using Q = QuestionEnums::Type;
using M = ModeEnums::Type;

bool QuestionShown(BootedSide& side) {
  OnlineUI* hud = side.Hud();
  if (!hud) return false;
  for (const auto& ref : hud->ListResultView) {
    if (ref && ref->IsInteractable()) return true;
  }
  return false;
}

// How one side's network goes away in the middle of a match.
enum class Loss {
  Reset,    // the connections end at once (a cable pulled, a router rebooted): both ends see it
  Silence,  // packets are dropped and nobody says so: only the silence tells
};

struct LossCase {
  const char* name;
  Loss loss;
  bool masterCut;  // the cut side is the room's master (Alice) rather than the joiner (Bob)
  double noticedWithin;
};

class NetDuelLoss : public NetDuel, public testing::WithParamInterface<LossCase> {};

// The side whose network went is told of its own connection (the network-error popup), never
// that its opponent left, and its match ends as its own give-up. The side that stays sees its
// match end at once as a win by the opponent's abandonment, whatever the scores, with no
// question after the loss. A silent network is noticed within a few pings, on both sides.
TEST_P(NetDuelLoss, TheCutSideSeesItsOwnConnectionGoAndTheOtherWinsAtOnce) {
  const LossCase& c = GetParam();
  ASSERT_TRUE(listening);
  Boot();
  Meet(Q::Boolean, 15);
  ASSERT_TRUE(RunUntil(QuestionShown, QuestionShown, 10));
  // The cut side leads, so only the abandonment can make the other side the winner.
  SideThread& cutThread = c.masterCut ? a : b;
  SideThread& stayThread = c.masterCut ? b : a;
  std::unique_ptr<BootedSide>& cut = c.masterCut ? alice : bob;
  std::unique_ptr<BootedSide>& stays = c.masterCut ? bob : alice;
  cutThread.Run([&] { EXPECT_TRUE(cut->Answer(true)); });
  ASSERT_TRUE(RunUntil(
      [](BootedSide&) {
        return PlayerData::_TempScoreLocalPlayer + PlayerData::_TempScorePlayer2 >= 1;
      },
      [](BootedSide&) {
        return PlayerData::_TempScoreLocalPlayer + PlayerData::_TempScorePlayer2 >= 1;
      },
      5));
  stayThread.Run([&] { stays->Side().posts.clear(); });

  testsupport::TcpProxy& network = c.masterCut ? *aliceNet : *bobNet;
  if (c.loss == Loss::Reset) {
    network.Cut();
  } else {
    network.Blackhole();
  }
  const std::function<bool(BootedSide&)> cutSideTold = [](BootedSide& s) {
    return s.PopupShown(NetworkErrorPopup::kName);
  };
  const std::function<bool(BootedSide&)> otherSideDone = [](BootedSide& s) {
    return s.On(S::SceneGameOverOnline);
  };
  ASSERT_TRUE(RunUntil(c.masterCut ? cutSideTold : otherSideDone,
                       c.masterCut ? otherSideDone : cutSideTold, c.noticedWithin))
      << "both sides notice within " << c.noticedWithin << " s";
  Run(0.5);

  cutThread.Run([&] {
    EXPECT_TRUE(cut->PopupShown(NetworkErrorPopup::kName));
    EXPECT_FALSE(cut->PopupShown(OpponentDisconnectedPopup::kName));
    EXPECT_FALSE(cut->PopupShown(OpponentDisconnectedForeverPopup::kName));
    EXPECT_EQ(PlayerData::LoadDefeat(M::Online, Q::Boolean), 1);
    EXPECT_EQ(PlayerData::LoadVictory(M::Online, Q::Boolean), 0);
  });
  stayThread.Run([&] {
    // A reset is heard at once; a silence takes a few pings, and the match goes on until then.
    if (c.loss == Loss::Reset) {
      EXPECT_TRUE(stays->Side().PostsOf(EventID::OnCreateQuestion).empty())
          << "no question after the loss";
    }
    stays->Side().posts.clear();
    EXPECT_FALSE(stays->PopupShown(NetworkErrorPopup::kName));
    EXPECT_TRUE(stays->PopupShown(OpponentDisconnectedForeverPopup::kName));
    GameOverDialogOnline* dialog = stays->Result();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(HudText::Get(dialog->localGameOverTitle), "Victory");
    EXPECT_TRUE(dialog->opponentAbandonDesc->gameObject().activeSelf());
    EXPECT_LT(PlayerData::_TempScoreLocalPlayer, PlayerData::_TempScorePlayer2);
    EXPECT_EQ(PlayerData::LoadVictory(M::Online, Q::Boolean), 1);
  });
  Run(3);
  stayThread.Run([&] {
    EXPECT_TRUE(stays->Side().PostsOf(EventID::OnCreateQuestion).empty())
        << "no question after the end";
  });
}

INSTANTIATE_TEST_SUITE_P(Losses, NetDuelLoss,
                         testing::Values(LossCase{"MasterReset", Loss::Reset, true, 3},
                                         LossCase{"JoinerReset", Loss::Reset, false, 3},
                                         LossCase{"MasterSilent", Loss::Silence, true, 8},
                                         LossCase{"JoinerSilent", Loss::Silence, false, 8}),
                         [](const testing::TestParamInfo<LossCase>& param) {
                           return std::string(param.param.name);
                         });

// The winner quits a moment after the point that decides the match, before the end reaches
// anybody: both sides keep the result the scores give, and nobody's statistics count an
// abandonment.
TEST_F(NetDuel, AQuitRightAfterTheDecidingPointKeepsTheScoresResult) {
  ASSERT_TRUE(listening);
  aliceNet->SetDelay(150ms);
  bobNet->SetDelay(150ms);
  Boot();
  Meet(Q::Boolean, 15);
  int target = 0;
  a.Run([&] { target = ModeControllerExtension::GetNumberOfQuestion(nullptr); });
  ASSERT_GT(target, 0);
  const float last = static_cast<float>(target);
  ASSERT_TRUE(RunUntil(
      [last](BootedSide& s) {
        s.Answer(true);
        return PlayerData::_TempScoreLocalPlayer >= last;
      },
      [](BootedSide& s) {
        s.Answer(false);
        return true;
      },
      90));
  Run(0.3);
  // The window closes: the match's quit step, then the process is gone.
  a.Run([&] {
    EXPECT_TRUE(alice->On(S::SceneOnlineTrueFalse)) << "quit before the master's end";
    alice->Engine().Quit();
    EXPECT_EQ(PlayerData::LoadVictory(M::Online, Q::Boolean), 1);
    EXPECT_EQ(PlayerData::LoadDefeat(M::Online, Q::Boolean), 0);
    EXPECT_EQ(PlayerData::_TempAbandonActorNumber, 0);
    alice.reset();
  });
  ASSERT_TRUE(RunUntil([](BootedSide&) { return true; },
                       [](BootedSide& s) { return s.On(S::SceneGameOverOnline); }, 5));
  Run(0.5);
  b.Run([&] {
    GameOverDialogOnline* dialog = bob->Result();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(HudText::Get(dialog->localGameOverTitle), "Defeat");
    EXPECT_FALSE(dialog->opponentAbandonDesc->gameObject().activeSelf());
    EXPECT_EQ(PlayerData::_TempAbandonActorNumber, 0);
    EXPECT_EQ(PlayerData::_TempScorePlayer2, last);
    EXPECT_EQ(PlayerData::LoadDefeat(M::Online, Q::Boolean), 1);
    EXPECT_EQ(PlayerData::LoadVictory(M::Online, Q::Boolean), 0);
  });
}

// Two players press Play at the same moment: both random joins find no room and each makes
// its own; the younger room's player finds the older one and moves there, so the two meet in
// one match well before the bot would come.
TEST_F(NetDuel, TwoSearchesStartedAtOnceMeetInOneMatch) {
  ASSERT_TRUE(listening);
  aliceNet->SetDelay(200ms);
  bobNet->SetDelay(200ms);
  Boot();
  Run(0.5);
  a.Run([&] { alice->Search(Q::Chronometer); });
  b.Run([&] { bob->Search(Q::Chronometer); });
  const auto together = [](BootedSide&) {
    const auto* room = GameServices::Realtime().CurrentRoom();
    return room && room->PlayerCount() == 2;
  };
  ASSERT_TRUE(RunUntil(together, together, 7)) << "one room for both, well before the bot";
  std::string aliceRoom, bobRoom;
  a.Run([&] { aliceRoom = GameServices::Realtime().CurrentRoom()->name; });
  b.Run([&] { bobRoom = GameServices::Realtime().CurrentRoom()->name; });
  EXPECT_EQ(aliceRoom, bobRoom);
  ASSERT_TRUE(BothOn(S::SceneOnlineMultipleChoice, 6));
  for (SideThread* side : {&a, &b}) {
    side->Run([] { EXPECT_FALSE(ModeController::Instance().IsBot); });
  }
}

// A challenge by id sent while the player's sign-in is still on its way (a slow network, a
// fresh start): the lookup waits for the sign-in and then runs, and the invitation reaches
// the friend.
TEST_F(NetDuel, AChallengeByIdBeforeTheSignInRunsOnceSignedIn) {
  ASSERT_TRUE(listening);
  aliceNet->SetDelay(1000ms);
  Boot();
  const auto bobReady = [](BootedSide&) {
    NetworkControllerChat* chat = NetworkControllerChat::Held();
    return chat && chat->chatClient() && chat->chatClient()->CanChat() &&
           HostedServices::Cloud().CurrentUser().has_value();
  };
  ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.On(S::SceneStartMenu); }, bobReady, 15));
  std::string bobId;
  b.Run([&] { bobId = std::to_string(PlayerData::UniqueId()); });
  a.Run([&] {
    ASSERT_FALSE(HostedServices::Cloud().CurrentUser().has_value()) << "not signed in yet";
    engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
    ASSERT_TRUE(driver.Click("ModeButtonOnline"));
    driver.StepFrames(3);
    ASSERT_TRUE(alice->On(S::SceneOnlineSelect));
    ASSERT_TRUE(driver.Click("FriendIdField"));
    driver.Type(bobId);
    driver.PressKey("Return");
    driver.StepFrames(2);
    ASSERT_TRUE(driver.Click("InviteButton"));
    ASSERT_FALSE(HostedServices::Cloud().CurrentUser().has_value()) << "still not signed in";
  });
  ASSERT_TRUE(RunUntil([](BootedSide&) { return true; },
                       [](BootedSide& s) { return s.PopupShown(InviteRoomPopup::kPopupName); }, 25))
      << "the lookup ran once the sign-in came, and the challenge went out";
  a.Run([&] {
    EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Private);
    EXPECT_EQ(PlayerData::_TempIdWhoInvited, bobId);
  });
}

}  // namespace
}  // namespace onlinetest

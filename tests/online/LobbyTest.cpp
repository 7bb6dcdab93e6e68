#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DuelWorld.h"
#include "core/GameConfig.h"
#include "core/GameMessages.h"
#include "core/SceneEnums.h"
#include "engine/script/TestDriver.h"
#include "match/ModeController.h"
#include "online/OnlineSelectUI.h"
#include "online/RoomStateHost.h"

namespace onlinetest {
namespace {

using Q = QuestionEnums::Type;
using S = SceneEnums::SceneID;

// Two booted games that reach the online lobby from the start menu and use it by clicks.
class Lobby : public Duel {
 protected:
  // Taps the start menu's online entry; true when the lobby is shown.
  static bool EnterLobby(BootedSide& side) {
    engine::TestDriver driver(side.Engine(), BootedSide::kFrame);
    if (!side.On(S::SceneStartMenu)) return false;
    if (!driver.Click("ModeButtonOnline")) return false;
    driver.StepFrames(3);
    return side.On(S::SceneOnlineSelect) && OnlineSelectUI::Instance() != nullptr;
  }
  static bool Click(BootedSide& side, const char* name) {
    engine::TestDriver driver(side.Engine(), BootedSide::kFrame);
    const auto outcome = driver.Click(name);
    EXPECT_TRUE(outcome) << name << ": " << outcome.message;
    return static_cast<bool>(outcome);
  }
  static int Timers(BootedSide& side) {
    engine::Scheduler& s = side.Engine().Scheduler();
    return s.Count(RoomState::COROUTINE_BOT_TAG) + s.Count(RoomState::COROUTINE_GO_TO_SCENE) +
           s.Count(RoomState::COROUTINE_PLAYER_NOT_ACCEPT);
  }
};

TEST_F(Lobby, TheStartMenusOnlineEntryShowsTheLobbyWithThePlayersId) {
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    engine::TestDriver driver(alice->Engine());
    EXPECT_EQ(driver.ReadText("MyPlayerId"), std::to_string(PlayerData::UniqueId()));
    EXPECT_EQ(ModeController::Instance().CurrentMode, ModeEnums::Type::Online);
    EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Normal);
    EXPECT_EQ(OnlineSelectUI::Instance()->debugRoomState(), "Normal Room");
    EXPECT_FALSE(alice->Side().Client().IsConnected());
  });
}

// Nobody else searches: the bot takes over once the meeting time is up, with the question type
// in focus.
TEST_F(Lobby, ARandomSearchAloneEndsInABotMatch) {
  float meetBot = 0;
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    ASSERT_TRUE(Click(*alice, "NextEntry"));
    ASSERT_TRUE(Click(*alice, "PlayRandomButton"));
    meetBot = GameConfig::REMOTE_ONLINE_MEET_BOT_TIME();
  });
  Run(meetBot - 1);
  a.Run([&] {
    EXPECT_TRUE(alice->On(S::SceneOnlineSelect));
    EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Normal);
  });
  ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.On(S::SceneOnlineMultipleChoice); },
                       [](BootedSide&) { return true; }, 6));
  a.Run([&] { EXPECT_TRUE(ModeController::Instance().IsBot); });
}

TEST_F(Lobby, TwoRandomSearchesMeetInTheMatchScreen) {
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    ASSERT_TRUE(Click(*alice, "PlayRandomButton"));
  });
  Run(0.5);
  b.Run([&] {
    ASSERT_TRUE(EnterLobby(*bob));
    ASSERT_TRUE(Click(*bob, "PlayRandomButton"));
  });
  ASSERT_TRUE(BothOn(S::SceneOnlineTrueFalse, 8));
  a.Run([&] { EXPECT_FALSE(ModeController::Instance().IsBot); });
  b.Run([&] { EXPECT_FALSE(ModeController::Instance().IsBot); });
}

}  // namespace
}  // namespace onlinetest

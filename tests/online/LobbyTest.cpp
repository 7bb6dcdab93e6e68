#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DuelWorld.h"
#include "cloud/HostedServices.h"
#include "cloud/InviteRoomPopup.h"
#include "cloud/NetworkControllerChat.h"
#include "core/GameConfig.h"
#include "core/GameMessages.h"
#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "core/ToastUI.h"
#include "engine/script/TestDriver.h"
#include "match/ModeController.h"
#include "online/ConnectPlayerPopup.h"
#include "online/OnlineSelectUI.h"
#include "online/PlayWithFriendButton.h"
#include "online/RoomStateHost.h"

namespace onlinetest {
namespace {

using Q = QuestionEnums::Type;
using S = SceneEnums::SceneID;

// Two booted games that reach the online lobby from the start menu and use it by clicks.
class Lobby : public Duel {
 protected:
  explicit Lobby(bool messaging = false) : Duel(messaging) {}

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

// A search given up at each of its steps, from the popup's cancel or by leaving the lobby with
// Escape (twice: the popup's cancel, then the home button): nothing of it goes on afterwards,
// neither a connection nor a timer nor a match.
struct CancelCase {
  const char* name;
  // When to give up: seconds after the tap, or (negative) once the bot state has taken over.
  double after;
  // Whether the player also stays in the lobby (the popup's cancel) or leaves it (Escape).
  bool staysInLobby;
  const char* how;  // an object to click, or a key to press
};

class CancelledSearch : public Lobby, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledSearch, LeavesNothingRunning) {
  const CancelCase& c = GetParam();
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    ASSERT_TRUE(Click(*alice, "PlayRandomButton"));
  });
  if (c.after >= 0) {
    Run(c.after);
  } else {
    ASSERT_TRUE(
        RunUntil([](BootedSide&) { return OnlineSelectUI::currentRoomType() == RoomType::Bot; },
                 [](BootedSide&) { return true; }, 15));
  }
  a.Run([&] {
    ASSERT_TRUE(alice->On(S::SceneOnlineSelect));
    if (c.after > 1) {
      EXPECT_TRUE(alice->Side().Client().InRoom()) << "the search made its own room";
    }
    engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
    if (std::string(c.how) == "Escape") {
      // The first closes the popup (its cancel), the second leaves the lobby.
      driver.PressKey("Escape");
      driver.StepSeconds(0.5);
      driver.PressKey("Escape");
    } else {
      ASSERT_TRUE(Click(*alice, c.how));
    }
    driver.StepFrames(3);
  });
  Run(20);
  a.Run([&] {
    EXPECT_EQ(alice->On(S::SceneOnlineSelect), c.staysInLobby) << alice->Screen();
    EXPECT_FALSE(alice->On(S::SceneOnlineTrueFalse));
    EXPECT_FALSE(ModeController::Instance().IsBot);
    EXPECT_FALSE(alice->Side().Client().IsConnected());
    EXPECT_EQ(Timers(*alice), 0);
    if (c.staysInLobby) {
      EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Normal);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Lobby, CancelledSearch,
    testing::Values(CancelCase{"CancelWhileConnecting", 0.05, true, "BackButton"},
                    CancelCase{"CancelAloneInTheRoom", 2, true, "BackButton"},
                    CancelCase{"CancelAtTheBotHandOver", -1, true, "BackButton"},
                    CancelCase{"LeaveWhileConnecting", 0.05, false, "Escape"},
                    CancelCase{"LeaveAloneInTheRoom", 2, false, "Escape"},
                    CancelCase{"LeaveAtTheBotHandOver", -1, false, "Escape"}),
    [](const testing::TestParamInfo<CancelCase>& p) { return p.param.name; });

// Two games on every hosted service: each finds the other by id once both have signed in to the
// cloud and reached the chat service.
class Challenge : public Lobby {
 protected:
  Challenge() : Lobby(true) {}

  void SetUp() override {
    ASSERT_TRUE(RunUntil(Ready, Ready, 20)) << "both games sign in and reach the chat";
    b.Run([&] { bobId = std::to_string(PlayerData::UniqueId()); });
    a.Run([&] { ASSERT_TRUE(EnterLobby(*alice)); });
    b.Run([&] { ASSERT_TRUE(EnterLobby(*bob)); });
  }
  static bool Ready(BootedSide&) {
    NetworkControllerChat* chat = NetworkControllerChat::Held();
    return chat && chat->chatClient() && chat->chatClient()->CanChat() &&
           HostedServices::Cloud().CurrentUser().has_value();
  }
  // Types the id into the field, leaves it with Return and taps the invite button.
  static void Invite(BootedSide& side, const std::string& id) {
    engine::TestDriver driver(side.Engine(), BootedSide::kFrame);
    ASSERT_TRUE(driver.Click("FriendIdField"));
    driver.Type(id);
    driver.PressKey("Return");
    driver.StepSeconds(PlayWithFriendButton::kLiftSeconds);
    ASSERT_TRUE(driver.IsInteractable("InviteButton"));
    ASSERT_TRUE(driver.Click("InviteButton"));
  }
  static ConnectPlayerPopup::Look LookOf() {
    ConnectPlayerPopup* popup = ConnectPlayerPopup::Find();
    return popup ? popup->CurrentLook() : ConnectPlayerPopup::Look::None;
  }
  bool InvitationReachesBob() {
    return RunUntil([](BootedSide&) { return true; },
                    [](BootedSide& s) { return s.PopupShown(InviteRoomPopup::kPopupName); }, 5);
  }

  std::string bobId;
};

TEST_F(Challenge, AnAcceptedChallengeByIdPlaysTheInvitersQuestionType) {
  a.Run([&] {
    ASSERT_TRUE(Click(*alice, "NextEntry"));
    Invite(*alice, bobId);
  });
  ASSERT_TRUE(InvitationReachesBob());
  a.Run([&] {
    EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Private);
    EXPECT_EQ(LookOf(), ConnectPlayerPopup::Look::Searching);
  });
  b.Run([&] { ASSERT_TRUE(Click(*bob, "AcceptButton")); });
  ASSERT_TRUE(BothOn(S::SceneOnlineMultipleChoice, 8));
  a.Run([&] { EXPECT_FALSE(ModeController::Instance().IsBot); });
  b.Run([&] { EXPECT_FALSE(ModeController::Instance().IsBot); });
}

TEST_F(Challenge, ARefusedChallengeShowsTheFailureAndTheToast) {
  a.Run([&] { Invite(*alice, bobId); });
  ASSERT_TRUE(InvitationReachesBob());
  b.Run([&] { ASSERT_TRUE(Click(*bob, "RefuseButton")); });
  ASSERT_TRUE(RunUntil([](BootedSide&) { return LookOf() == ConnectPlayerPopup::Look::FailInvite; },
                       [](BootedSide&) { return true; }, 3));
  a.Run([&] {
    ToastUI* toast = ToastUI::Instance();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->GetText()->text,
              GameText::Translate("Text_desc_invitation_invalid_notavailable", true));
    EXPECT_FALSE(alice->Side().Client().IsConnected());
    EXPECT_EQ(Timers(*alice), 0);
  });
  Run(35);
  a.Run([&] { EXPECT_TRUE(alice->On(S::SceneOnlineSelect)); });
  b.Run([&] { EXPECT_TRUE(bob->On(S::SceneOnlineSelect)); });
}

// An id that no player holds, and the player's own id: nobody to challenge.
TEST_F(Challenge, AnUnknownIdOrTheOwnIdShowsNotFound) {
  std::string own;
  a.Run([&] { own = std::to_string(PlayerData::UniqueId()); });
  for (const std::string& id : {std::string("4242"), own}) {
    SCOPED_TRACE(id);
    a.Run([&] { Invite(*alice, id); });
    ASSERT_TRUE(
        RunUntil([](BootedSide&) { return LookOf() == ConnectPlayerPopup::Look::FailSearch; },
                 [](BootedSide&) { return true; }, 3));
    a.Run([&] {
      EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Normal);
      EXPECT_FALSE(alice->Side().Client().IsConnected());
      ASSERT_TRUE(Click(*alice, "BackButton"));
    });
    Run(0.5);
  }
  b.Run([&] { EXPECT_FALSE(bob->PopupShown(InviteRoomPopup::kPopupName)); });
}

}  // namespace
}  // namespace onlinetest

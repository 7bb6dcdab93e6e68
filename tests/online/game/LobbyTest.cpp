#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DuelWorld.h"
#include "cloud/Data.h"
#include "cloud/NetworkCloud.h"
#include "cloud/NetworkControllerChat.h"
#include "core/GameConfig.h"
#include "core/GameMessages.h"
#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "core/ToastUI.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "friends/InviteRoomPopup.h"
#include "match/ModeController.h"
#include "match_screens/InMatchPopups.h"
#include "menus/UIController.h"
#include "online/ConnectPlayerPopup.h"
#include "online/NetworkDialog.h"
#include "online/OnlineSelectUI.h"
#include "online/PlayWithFriendButton.h"
#include "online/RoomStateHost.h"
#include "online/WaitingScreens.h"
#include "services/AdOverlay.h"
#include "services/HostedServices.h"
#include "tests/support/TestPaths.h"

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

// Leaving the lobby and coming back: each listener once and the probe on again; a lobby that is
// switched off and on again holds a state of the last kind, not connected.
TEST_F(Lobby, ComingBackRegistersEachListenerOnceAndHoldsTheLastKindUnconnected) {
  a.Run([&] {
    const char* messages[] = {RoomState::WAIT_TOO_LONG_EVENT, RoomState::PLAYER_JOINED_EVENT,
                              RoomState::PLAYER_LEFT_EVENT, RoomStateHost::CANCEL_MATCHING_EVENT};
    std::vector<size_t> before;
    for (const char* m : messages) before.push_back(GameMessages::ListenerCount(m));
    EventDispatcher& bus = EventDispatcher::Instance();
    const size_t search = bus.ListenerCount(EventEnums::EventID::OnSearchComplete);
    const size_t accept = bus.ListenerCount(EventEnums::EventID::OnAcceptInvitation);
    const size_t refuse = NetworkControllerChat::OnRefuseChallengeMessage.Count();
    auto expectOnce = [&] {
      for (size_t i = 0; i < std::size(messages); ++i) {
        EXPECT_EQ(GameMessages::ListenerCount(messages[i]), before[i] + 1) << messages[i];
      }
      EXPECT_EQ(bus.ListenerCount(EventEnums::EventID::OnSearchComplete), search + 1);
      EXPECT_EQ(bus.ListenerCount(EventEnums::EventID::OnAcceptInvitation), accept + 1);
      // The lobby and its id field.
      EXPECT_EQ(NetworkControllerChat::OnRefuseChallengeMessage.Count(), refuse + 2);
      EXPECT_TRUE(alice->Side().Network().isCheckInternet);
      EXPECT_FALSE(alice->Side().Client().IsConnected());
    };

    for (int visit = 0; visit < 3; ++visit) {
      ASSERT_TRUE(EnterLobby(*alice));
      ASSERT_TRUE(Click(*alice, "PlayRandomButton"));
      ASSERT_TRUE(Click(*alice, "BackButton"));
      alice->Side().Step(0.5);
      ASSERT_TRUE(Click(*alice, "HomeButton"));
      alice->Side().Step(BootedSide::kFrame);
      ASSERT_TRUE(alice->On(S::SceneStartMenu));
      EXPECT_EQ(OnlineSelectUI::Instance(), nullptr);
      EXPECT_FALSE(alice->Side().Network().isCheckInternet);
    }
    ASSERT_TRUE(EnterLobby(*alice));
    expectOnce();
    EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Normal) << "a first run starts Normal";

    // The online-friends popup switches the lobby to a challenge this way.
    OnlineSelectUI* lobby = OnlineSelectUI::Instance();
    lobby->ChangeState(RoomType::Private);
    lobby->gameObject().SetActive(false);
    alice->Side().Step(BootedSide::kFrame);
    EXPECT_EQ(OnlineSelectUI::Instance(), nullptr);
    lobby->gameObject().SetActive(true);
    alice->Side().Step(BootedSide::kFrame);
    EXPECT_EQ(OnlineSelectUI::Instance(), lobby);
    expectOnce();
    EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Private);
    EXPECT_EQ(lobby->debugRoomState(), "Private Room");
  });
}

// A refusal that answers no challenge of this player (here: while it searches at random, with an
// old challenge's id still stored) ends nothing and shows nothing.
TEST_F(Lobby, ARefusalWhileSearchingAtRandomChangesNothing) {
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    ASSERT_TRUE(Click(*alice, "PlayRandomButton"));
  });
  Run(2);
  a.Run([&] {
    PlayerData::_TempIdWhoInvited = "777";
    Data refusal;
    refusal.msgType = "2";
    refusal.userId = "777";
    NetworkControllerChat::OnRefuseChallengeMessage.Emit(refusal);
    alice->Side().Step(BootedSide::kFrame);
    EXPECT_TRUE(alice->Side().Client().InRoom());
    EXPECT_EQ(ConnectPlayerPopup::Find()->CurrentLook(), ConnectPlayerPopup::Look::Searching);
    ToastUI* toast = ToastUI::Instance();
    EXPECT_TRUE(!toast || !toast->gameObject().activeInHierarchy() ||
                toast->GetText()->text.empty());
  });
  ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.On(S::SceneOnlineTrueFalse); },
                       [](BootedSide&) { return true; }, 12));
}

// The services stop answering while the lobby searches: the network error shows and no bot
// match follows.
TEST_F(Lobby, AServerTimeOutWhileSearchingShowsTheNetworkError) {
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    ASSERT_TRUE(Click(*alice, "PlayRandomButton"));
  });
  Run(2);
  world.host->Shutdown();
  Run(20);
  a.Run([&] {
    EXPECT_TRUE(alice->PopupShown(NetworkErrorPopup::kName));
    EXPECT_EQ(OnlineSelectUI::Instance()->debugCallback(), "OnDisconnected");
    EXPECT_FALSE(alice->On(S::SceneOnlineTrueFalse));
    EXPECT_FALSE(ModeController::Instance().IsBot);
    EXPECT_EQ(Timers(*alice), 0);
  });
}

// An invitation accepted in the lobby whose room is gone: the failed join reaches the state
// whether or not a connection popup is there, and the popup shows the failure when it is.
TEST_F(Lobby, AFailedJoinOfTheInvitersRoomReachesTheStateWithOrWithoutAPopup) {
  for (const bool withPopup : {false, true}) {
    SCOPED_TRACE(withPopup ? "with the popup" : "without a popup");
    a.Run([&] {
      if (alice->On(S::SceneOnlineSelect)) {
        ASSERT_TRUE(Click(*alice, "HomeButton"));
        alice->Side().Step(BootedSide::kFrame);
      }
      ASSERT_TRUE(EnterLobby(*alice));
      PlayerData::_TempPrivateRoomName = "RoomThatIsGone";
      if (withPopup) UIController::Instance()->ShowPrivateConnectPopup("RoomThatIsGone");
      EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnAcceptInvitation, nullptr, {});
      EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::ConnectPrivate);
    });
    engine::LogCapture log;
    ASSERT_TRUE(RunUntil(
        [](BootedSide&) {
          return OnlineSelectUI::Instance()->debugCallback() == "OnJoinRoomFailed";
        },
        [](BootedSide&) { return true; }, 3));
    EXPECT_TRUE(log.Contains("Join Room Failed: ")) << "the state's own log line";
    a.Run([&] {
      ConnectPlayerPopup* popup = ConnectPlayerPopup::Find();
      if (withPopup) {
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->CurrentLook(), ConnectPlayerPopup::Look::Fail);
        popup->Hide();
      } else {
        EXPECT_TRUE(popup == nullptr || !alice->PopupShown(ConnectPlayerPopup::kPopupName));
      }
      alice->Side().Client().Disconnect();
    });
    Run(0.5);
  }
}

// What the id lookup can answer, and when: the lobby starts a challenge only for a found id of
// someone else while the search is still open.
TEST_F(Lobby, SearchResultsStartAChallengeOnlyForAFoundIdWhileTheSearchIsOpen) {
  struct Case {
    const char* name;
    std::any payload;
    bool cancelFirst;
    RoomType state;
    ConnectPlayerPopup::Look look;
  };
  const std::vector<Case> cases = {
      {"not text", std::any(42), false, RoomType::Normal, ConnectPlayerPopup::Look::Searching},
      {"not found", std::any(std::string()), false, RoomType::Normal,
       ConnectPlayerPopup::Look::FailSearch},
      {"given up", std::any(std::string("5551234")), true, RoomType::Normal,
       ConnectPlayerPopup::Look::Searching},
      {"found", std::any(std::string("5551234")), false, RoomType::Private,
       ConnectPlayerPopup::Look::Searching},
  };
  a.Run([&] { ASSERT_TRUE(EnterLobby(*alice)); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.Run([&] {
      OnlineSelectUI* lobby = OnlineSelectUI::Instance();
      lobby->PlayRandom();
      alice->Side().Step(BootedSide::kFrame);
      if (c.cancelFirst) {
        ASSERT_TRUE(Click(*alice, "BackButton"));
      }
      EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnSearchComplete, nullptr,
                                            c.payload);
      EXPECT_EQ(OnlineSelectUI::currentRoomType(), c.state);
      EXPECT_EQ(ConnectPlayerPopup::Find()->CurrentLook(), c.look);
      if (c.state == RoomType::Private) {
        EXPECT_EQ(PlayerData::_TempIdWhoInvited, "5551234");
      }
      lobby->ChangeState(RoomType::Normal);
      alice->Side().Client().Disconnect();
      if (alice->PopupShown(ConnectPlayerPopup::kPopupName)) ConnectPlayerPopup::Find()->Hide();
    });
    Run(0.5);
  }
}

// A challenge by id that cannot be looked up at all (no sign-in comes: here there is no cloud
// service to sign in with) ends in the popup's failed look once the wait for the sign-in is
// over, rather than searching on until the popup gives up by itself.
TEST_F(Lobby, AChallengeByIdThatCannotBeLookedUpEndsInTheFailedLook) {
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
    ASSERT_TRUE(driver.Click("FriendIdField"));
    driver.Type("5551234");
    driver.PressKey("Return");
    driver.StepFrames(2);
    ASSERT_TRUE(driver.Click("InviteButton"));
    EXPECT_EQ(ConnectPlayerPopup::Find()->CurrentLook(), ConnectPlayerPopup::Look::Searching);
  });
  Run(NetworkCloud::kLookupSignInWait - 1);
  a.Run([&] {
    EXPECT_EQ(ConnectPlayerPopup::Find()->CurrentLook(), ConnectPlayerPopup::Look::Searching)
        << "the lookup waits for a sign-in";
  });
  Run(2);
  a.Run([&] {
    EXPECT_EQ(ConnectPlayerPopup::Find()->CurrentLook(), ConnectPlayerPopup::Look::FailInvite);
    EXPECT_EQ(OnlineSelectUI::currentRoomType(), RoomType::Normal) << "no challenge started";
  });
}

// Every challenge names a room of its own, so a friend accepting an older invitation cannot
// land in the room made for someone else.
TEST_F(Lobby, EachChallengeCreatesARoomOfItsOwn) {
  std::vector<std::string> rooms;
  for (const char* friendId : {"5550001", "5550002"}) {
    a.Run([&] {
      if (!alice->On(S::SceneOnlineSelect)) {
        ASSERT_TRUE(EnterLobby(*alice));
      }
      OnlineSelectUI::Instance()->PlayRandom();
      EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnSearchComplete, nullptr,
                                            std::any(std::string(friendId)));
    });
    ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.Side().Client().InRoom(); },
                         [](BootedSide&) { return true; }, 3));
    a.Run([&] {
      rooms.push_back(alice->Side().Client().CurrentRoom()->name);
      EXPECT_EQ(rooms.back(), PlayerData::_TempCreatedPrivateRoom);
      EXPECT_NE(rooms.back(), "Room" + std::to_string(PlayerData::UniqueId()));
      ASSERT_TRUE(Click(*alice, "BackButton"));
    });
    Run(0.5);
  }
  EXPECT_NE(rooms[0], rooms[1]);
}

// The id field: typing lifts the screen's contents; the caption and the icon stay where they
// are, and the invite button is usable while the field holds an id (at once, as it is typed);
// leaving the field with an id makes the button pulse.
TEST_F(Lobby, TheIdFieldLiftsTheContentsAndEnablesTheInviteOnlyWithAnId) {
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
    auto* field = alice->Engine().FindObjectOfType<PlayWithFriendButton>();
    ASSERT_NE(field, nullptr);
    engine::GameObject* panel = driver.Find("FriendPanel");
    engine::GameObject* icon = driver.Find("PlayIcon");
    const engine::Vec3 rest = panel->transform().localPosition;
    const engine::Vec3 left = driver.Find("StartPos")->transform().localPosition;
    const engine::Vec3 right = driver.Find("EndPos")->transform().localPosition;
    auto settle = [&] { driver.StepSeconds(PlayWithFriendButton::kLiftSeconds + 0.1); };
    EXPECT_FALSE(driver.IsInteractable("InviteButton"));
    // The desktop layout lifts nothing (no on-screen keyboard); a layout that lists the panel
    // sees it lifted while typing and put back afterwards.
    EXPECT_TRUE(field->objectNeedToMoveWhileKeyboard.empty());
    field->objectNeedToMoveWhileKeyboard.emplace_back(panel);

    EXPECT_NE(left, right);
    ASSERT_TRUE(driver.Click("FriendIdField"));
    settle();
    EXPECT_EQ(panel->transform().localPosition, rest + field->endMovePos);
    EXPECT_EQ(icon->transform().localPosition, left) << "the icon keeps off the placeholder";
    EXPECT_EQ(field->playWithFriendTitle->Alpha(), 1) << "the caption stays";
    EXPECT_TRUE(driver.IsActive("TextArea"));
    EXPECT_FALSE(driver.IsInteractable("InviteButton"));

    driver.PressKey("Escape");  // leaves the field empty
    settle();
    EXPECT_EQ(panel->transform().localPosition, rest);
    EXPECT_EQ(icon->transform().localPosition, left);
    EXPECT_EQ(field->playWithFriendTitle->Alpha(), 1);
    EXPECT_FALSE(driver.IsActive("TextArea"));
    EXPECT_FALSE(driver.IsInteractable("InviteButton"));
    EXPECT_FALSE(field->IsPulsing());
    EXPECT_TRUE(alice->On(S::SceneOnlineSelect)) << "Escape in the field only leaves the field";

    ASSERT_TRUE(driver.Click("FriendIdField"));
    driver.Type("12a3");
    EXPECT_TRUE(driver.IsInteractable("InviteButton")) << "usable as soon as an id is typed";
    // The typed id shows beside the icon, not under it.
    engine::UiSystem::Of(alice->Engine()).UpdateLayout();
    const engine::RectF typed =
        field->inputField->textComponent->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::RectF iconRect = icon->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_TRUE(typed.Intersect(iconRect).Empty());
    EXPECT_EQ(field->playWithFriendTitle->Alpha(), 1);
    driver.PressKey("Return");
    settle();
    EXPECT_EQ(field->TempName, "123") << "digits only";
    EXPECT_EQ(panel->transform().localPosition, rest);
    EXPECT_EQ(icon->transform().localPosition, left);
    EXPECT_TRUE(driver.IsInteractable("InviteButton"));
    EXPECT_TRUE(field->IsPulsing());
    driver.StepSeconds(PlayWithFriendButton::kPulseSeconds * 3);
    EXPECT_TRUE(field->IsPulsing()) << "the pulse goes on";

    ASSERT_TRUE(driver.Click("FriendIdField"));
    EXPECT_FALSE(field->IsPulsing());
    EXPECT_TRUE(driver.IsInteractable("InviteButton")) << "the id is still there";
    EXPECT_EQ(field->inviteButton->gameObject().transform().localScale, (engine::Vec3{1, 1, 1}));
    for (int i = 0; i < 3; ++i) driver.PressKey("Backspace");
    EXPECT_FALSE(driver.IsInteractable("InviteButton")) << "nothing to send once it is erased";
  });
}

// The lobby's top banner: the contents shrink below it, so no control lies under it, and the
// banner goes when the player leaves (the next screens have no room for it).
TEST_F(Lobby, TheTopBannerCoversNoControlAndLeavesWithTheLobby) {
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    alice->Side().Step(1.0);
    auto* overlay = alice->Engine().FindObjectOfType<AdOverlay>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->BannerVisible());
    engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
    const engine::GameObject* strip = driver.Find("AdCanvas/AdBanner");
    ASSERT_NE(strip, nullptr);
    const float bannerBottom = strip->GetComponent<engine::RectTransform>()->ScreenRect().Bottom();
    ASSERT_GT(bannerBottom, 0);
    for (const char* name : {"HomeButton", "ModeTitle", "PrevEntry", "PlayRandomButton",
                             "FriendIdField", "InviteButton"}) {
      const engine::RectF rect =
          driver.Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
      EXPECT_GE(rect.y, bannerBottom) << name;
      EXPECT_LE(rect.Bottom(), 1280.0f) << name;
    }
    ASSERT_TRUE(driver.Click("HomeButton"));
    alice->Side().Step(0.5);
    EXPECT_FALSE(overlay->BannerVisible());
    // Back again: the banner shown once more still leaves room for the controls.
    ASSERT_TRUE(EnterLobby(*alice));
    alice->Side().Step(1.0);
    ASSERT_TRUE(overlay->BannerVisible());
    for (const char* name : {"HomeButton", "ModeTitle"}) {
      const engine::RectF rect =
          driver.Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
      EXPECT_GE(rect.y, bannerBottom) << name << " on the second visit";
    }
  });
}

// The lobby as the player first sees it, saved for a look beside the menus' pictures.
TEST_F(Lobby, RendersTheLobby) {
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    alice->Side().Step(0.5);
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(alice->Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(renderer->Screenshot(dir / "lobby.png"));
  });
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
  // Types the id into the field and taps the invite button straight away, as a desktop player
  // does (the tap itself leaves the field).
  static void Invite(BootedSide& side, const std::string& id) {
    engine::TestDriver driver(side.Engine(), BootedSide::kFrame);
    ASSERT_TRUE(driver.Click("FriendIdField"));
    driver.Type(id);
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

// The lobby's other ways to meet an opponent, by taps: the dialog lists its four buttons once
// however often it is opened, closes on its cancel, and each entry reaches its screen; the
// quick match starts its search at once and shows its stages, and its cancel goes home.
TEST_F(Lobby, TheOtherWaysToPlayReachTheirScreens) {
  a.Run([&] {
    ASSERT_TRUE(EnterLobby(*alice));
    engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
    for (int opened = 0; opened < 2; ++opened) {
      ASSERT_TRUE(Click(*alice, "MoreWaysButton"));
      driver.StepFrames(3);
      engine::GameObject* list = driver.Find("SubModeDialog/Card/List");
      ASSERT_NE(list, nullptr);
      std::string names;
      for (engine::GameObject* child : list->children())
        if (!child->IsBeingDestroyed()) names += child->name() + " ";
      EXPECT_EQ(names, "QuickSearchButton WaitingRoomButton VersusRoomButton CloseButton ");
      EXPECT_EQ(driver.ReadText("SubModeDialog/Card/List/CloseButton"), "Cancel");
      ASSERT_TRUE(Click(*alice, "SubModeDialog/Card/List/CloseButton"));
      driver.StepFrames(2);
      EXPECT_FALSE(driver.IsActive("SubModeDialog"));
    }
  });
  struct Entry {
    const char* button;
    const char* scene;
  };
  for (const Entry& entry : {Entry{"WaitingRoomButton", WaitingScreens::kWaitingRoomScene},
                             Entry{"VersusRoomButton", "PreparationRoom"},
                             Entry{"QuickSearchButton", WaitingScreens::kWaitingViewScene}}) {
    SCOPED_TRACE(entry.button);
    a.Run([&] {
      if (!alice->On(S::SceneOnlineSelect)) {
        alice->Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneStartMenu));
        alice->Side().Step(BootedSide::kFrame);
        ASSERT_TRUE(EnterLobby(*alice));
      }
      ASSERT_TRUE(Click(*alice, "MoreWaysButton"));
      engine::TestDriver(alice->Engine(), BootedSide::kFrame).StepFrames(3);
      ASSERT_TRUE(Click(*alice, entry.button));
    });
    Run(1);
    a.Run([&] { EXPECT_EQ(alice->Screen(), entry.scene); });
  }
  a.Run([&] {
    engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
    EXPECT_TRUE(alice->Side().Client().IsConnected()) << "the quick match searches at once";
    EXPECT_EQ(driver.ReadText("NetworkDialog/Status"), NetworkDialog::kWaiting);
    EXPECT_EQ(driver.ReadText("NetworkDialog/DisconnectButton"), "Cancel");
    ASSERT_TRUE(Click(*alice, "NetworkDialog/DisconnectButton"));
  });
  Run(0.5);
  a.Run([&] {
    EXPECT_TRUE(alice->On(S::SceneStartMenu));
    EXPECT_FALSE(alice->Side().Client().IsConnected());
  });
}

}  // namespace
}  // namespace onlinetest

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DuelWorld.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/RemoteConfigDefaults.h"
#include "core/SceneEnums.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "match/ModeController.h"
#include "match_screens/InMatchPopups.h"
#include "menus/UIController.h"
#include "online/NetworkController.h"
#include "online/PreparationController.h"
#include "online/PreparationDialog.h"
#include "online/PreparationRoomScreen.h"
#include "services/AdOverlay.h"
#include "tests/support/TestPaths.h"

namespace onlinetest {
namespace {

using Q = QuestionEnums::Type;
using S = SceneEnums::SceneID;
using PreparationEnums::State;
using PrivacyEnums::PrivacyState;

// Remote settings of a test: the bot-first flag, the rest at their defaults.
class BotFirst : public IRemoteConfigValues {
 public:
  explicit BotFirst(bool on) : on_(on) {}
  std::optional<double> GetNumber(std::string_view) const override { return std::nullopt; }
  std::optional<std::string> GetString(std::string_view) const override { return std::nullopt; }
  std::optional<bool> GetBool(std::string_view key) const override {
    if (key == "ONLINE_IS_BOT_FIRST") return on_;
    return std::nullopt;
  }

 private:
  bool on_;
};

// Two booted games that open the preparation room in the online mode.
class PreparationRoom : public Duel {
 protected:
  // Switches on exactly these operations (ids 0 to 3).
  static void SetOperations(const std::vector<int>& ids) {
    for (const OperationEntity& entity : ModeController::Instance().CurrentOperations) {
      const int id = static_cast<int>(entity.operation);
      entity.SetIsActivate(std::find(ids.begin(), ids.end(), id) != ids.end());
    }
  }
  // Opens the room with all four operations on, unless the test chose others.
  static void Enter(BootedSide& side, Q type = Q::Boolean) {
    ModeController& modes = ModeController::Instance();
    if (!operationsChosen_) SetOperations({0, 1, 2, 3});
    modes.CurrentMode = ModeEnums::Type::Online;
    modes.SetCurrentQuestionType(type);
    side.Engine().Scenes().LoadScene(PreparationRoomScreen::kSceneName);
    side.Side().Step(BootedSide::kFrame);
  }
  static inline thread_local bool operationsChosen_ = false;
  static PreparationDialog* Dialog(BootedSide& side) {
    return side.Engine().FindObjectOfType<PreparationDialog>();
  }
  static PreparationController* Controller(BootedSide& side) {
    return side.Engine().FindObjectOfType<PreparationController>();
  }
  static std::string Read(BootedSide& side, const char* path) {
    engine::TestDriver driver(side.Engine());
    return driver.ReadText(path).value_or("<none>");
  }
  static bool Shown(BootedSide& side, const char* path) {
    engine::TestDriver driver(side.Engine());
    const engine::GameObject* object = driver.Find(path);
    return object && object->activeInHierarchy();
  }
  static const rt::Room* RoomOf(BootedSide& side) { return side.Side().Client().CurrentRoom(); }
  // Only Alice's game runs (Bob's waits on the start menu).
  void RunAlice(double seconds) {
    for (double t = 0; t < seconds; t += BootedSide::kFrame) {
      world.clock.Advance(static_cast<std::int64_t>(BootedSide::kFrame * 1000));
      a.Run([this] { alice->Side().Step(BootedSide::kFrame); });
    }
  }
  // A bare client that opens a room of this scheme with these player properties.
  std::unique_ptr<Peer> PeerRoom(const std::string& nick, const rt::PlayerProperties& props,
                                 const std::string& operations = "0123") {
    auto peer = std::make_unique<Peer>(world, nick);
    // The room connects in the service's default region (no fixed region is set remotely).
    peer->client.Settings().fixedRegion.clear();
    peer->client.SetLocalPlayerProperties(props);
    EXPECT_TRUE(peer->client.ConnectUsingSettings());
    for (int i = 0; i < 10 && !peer->client.IsConnectedAndReady(); ++i) ServicePeer(*peer);
    rt::RoomOptions options;
    options.maxPlayers = 2;
    options.publishUserId = true;
    options.customRoomProperties = {{"C0", operations}, {"C1", "0"}, {"C2", "0"}, {"C3", "1"}};
    options.customRoomPropertiesForLobby = {"C0", "C1", "C2", "C3"};
    EXPECT_TRUE(
        peer->client.CreateRoom("Room" + nick, options, PreparationController::GetTypedLobby()));
    for (int i = 0; i < 10 && !peer->client.InRoom(); ++i) ServicePeer(*peer);
    EXPECT_TRUE(peer->client.InRoom());
    return peer;
  }
  void ServicePeer(Peer& peer) {
    world.clock.Advance(10);
    peer.client.Service();
  }
};

// The room properties a player of mode Online, difficulty 0, true-or-false questions and all
// four operations publishes, and the filter that finds exactly them.
TEST_F(PreparationRoom, AloneThePlayerWaitsInARoomOfTheirOwnThenMeetsTheBot) {
  float meetBot = 0;
  float goInGame = 0;
  a.Run([&] {
    Enter(*alice);
    meetBot = GameConfig::REMOTE_ONLINE_MEET_BOT_TIME();
    goInGame = GameConfig::REMOTE_ONLINE_GOTOINGAME_TIME();
    EXPECT_EQ(PreparationController::LobbyFilter(),
              R"(C0 = "0123" AND C1 = "0" AND C2 = "0" AND C3 = "1")");
  });
  RunAlice(2);
  a.Run([&] {
    EXPECT_EQ(Controller(*alice)->ConnectState, State::InOwnRoom);
    EXPECT_EQ(PreparationDialog::State(), State::InOwnRoom);
    const rt::Room* room = RoomOf(*alice);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name, "Room" + std::to_string(PlayerData::UniqueId()));
    EXPECT_EQ(PlayerData::_TempCreatedPrivateRoom, room->name);
    EXPECT_TRUE(room->isVisible);
    EXPECT_EQ(room->maxPlayers, 2);
    EXPECT_EQ(room->playerTtl, 1000);
    EXPECT_EQ(*room->GetText("C0"), "0123");
    EXPECT_EQ(*room->GetText("C3"), "1");
    const rt::PlayerProperties& own = alice->Side().Client().LocalPlayer().customProperties;
    EXPECT_EQ(own.at("victory"), "0");
    EXPECT_EQ(own.at("defaultAvatar"), PlayerData::LoadAvatarName());
    EXPECT_EQ(Read(*alice, "NetworkStatus"), "Waiting for an opponent...");
    EXPECT_EQ(Read(*alice, "Player/Name"), "Alice");
    EXPECT_FALSE(Shown(*alice, "Opponent"));
    EXPECT_TRUE(Shown(*alice, "SearchButton"));
  });
  RunAlice(meetBot);
  a.Run([&] {
    // The bot plays in an offline room; the panel shows it with a made-up record.
    EXPECT_TRUE(ModeController::Instance().IsBot);
    EXPECT_TRUE(alice->Side().Client().OfflineMode());
    EXPECT_EQ(NetworkController::PrivacyStateMachine().CurrentState, PrivacyState::Bot);
    EXPECT_TRUE(Shown(*alice, "Opponent"));
    EXPECT_FALSE(Shown(*alice, "SearchButton"));
    EXPECT_EQ(Read(*alice, "Opponent/Name"), PlayerData::_TempOpponentName);
    EXPECT_EQ(Read(*alice, "NetworkStatus"), "Opponent found! The match is starting...");
    ASSERT_NE(PlayerData::_TempOpponentAvatar, nullptr);
  });
  RunAlice(goInGame + 1);
  a.Run([&] {
    EXPECT_TRUE(alice->On(S::SceneOnlineTrueFalse));
    // Leaving the room gives the privacy back to Normal.
    EXPECT_EQ(NetworkController::PrivacyStateMachine().CurrentState, PrivacyState::Normal);
  });
}

// The computer opponent's record is drawn from 0 to 300, both ends included.
TEST_F(PreparationRoom, TheBotsRecordStaysWithinItsRange) {
  a.Run([&] {
    for (int i = 0; i < 40; ++i) {
      Enter(*alice);
      alice->Side().Step(BootedSide::kFrame);
      ModeController::Instance().IsBot = true;
      Dialog(*alice)->OnJoinedRoom();
      for (const char* path : {"Opponent/Victories", "Opponent/Defeats"}) {
        const std::string text = Read(*alice, path);
        const auto colon = text.find(": ");
        ASSERT_NE(colon, std::string::npos) << text;
        const int value = std::stoi(text.substr(colon + 2));
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 300);
      }
    }
  });
}

TEST_F(PreparationRoom, TwoPlayersMeetSeeEachOthersRecordAndPlay) {
  a.Run([&] {
    PlayerData::AddThenSaveVictory(ModeEnums::Type::Online, Q::Boolean, 12);
    PlayerData::AddThenSaveDefeat(ModeEnums::Type::Online, Q::Boolean, 3);
    Enter(*alice);
  });
  Run(1);
  b.Run([&] { Enter(*bob); });
  ASSERT_TRUE(RunUntil([](BootedSide& s) { return Shown(s, "Opponent"); },
                       [](BootedSide& s) { return Shown(s, "Opponent"); }, 3));
  a.Run([&] {
    EXPECT_EQ(Read(*alice, "Opponent/Name"), "Bob");
    EXPECT_EQ(Read(*alice, "Opponent/Victories"), "Victories: 0");
    EXPECT_EQ(Controller(*alice)->ConnectState, State::InOwnRoom);
  });
  b.Run([&] {
    EXPECT_EQ(Read(*bob, "Opponent/Name"), "Alice");
    EXPECT_EQ(Read(*bob, "Opponent/Victories"), "Victories: 12");
    EXPECT_EQ(Read(*bob, "Opponent/Defeats"), "Defeats: 3");
    EXPECT_EQ(Controller(*bob)->ConnectState, State::EnterSomeOneRoom);
    EXPECT_EQ(PlayerData::_TempOpponentName, "Alice");
    EXPECT_EQ(PlayerData::_TempQuestionType, "0");
  });
  ASSERT_TRUE(BothOn(S::SceneOnlineTrueFalse, 5));
  a.Run([&] { EXPECT_FALSE(ModeController::Instance().IsBot); });
  b.Run([&] { EXPECT_FALSE(ModeController::Instance().IsBot); });
}

// Only players of the same operations meet: "012" never joins a room of "0123".
TEST_F(PreparationRoom, DifferentOperationsNeverMeet) {
  a.Run([&] { Enter(*alice); });
  Run(1);
  b.Run([&] {
    SetOperations({0, 1, 2});
    operationsChosen_ = true;
    Enter(*bob);
    operationsChosen_ = false;
    EXPECT_EQ(PreparationController::OperationsText(), "012");
  });
  Run(3);
  a.Run([&] {
    EXPECT_EQ(Controller(*alice)->ConnectState, State::InOwnRoom);
    EXPECT_EQ(RoomOf(*alice)->PlayerCount(), 1);
  });
  b.Run([&] {
    EXPECT_EQ(Controller(*bob)->ConnectState, State::InOwnRoom);
    EXPECT_EQ(*RoomOf(*bob)->GetText("C0"), "012");
  });
}

// With the bot-first flag, a player with no online rating yet skips the room of their own for
// the offline room, unless the room is private.
TEST_F(PreparationRoom, BotFirstSendsAPlayerWithoutRatingToTheOfflineRoom) {
  struct Case {
    bool botFirst;
    PrivacyState privacy;
    bool offline;
  };
  const std::vector<Case> cases = {
      {true, PrivacyState::Normal, true},
      {false, PrivacyState::Normal, false},
      {true, PrivacyState::Private, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.botFirst << " " << static_cast<int>(c.privacy));
    a.Run([&] {
      GameServices::SetRemoteValues(std::make_shared<BotFirst>(c.botFirst));
      EXPECT_EQ(PlayerData::LoadOnlineElo(Q::Boolean), 0.0f);
      Enter(*alice);
      if (c.privacy != PrivacyState::Normal) {
        EventDispatcherExtension::PostEvent(Controller(*alice), EventID::OnRoomPrivacyChanged,
                                            nullptr, std::any(c.privacy));
      }
    });
    RunAlice(2);
    a.Run([&] {
      const rt::Room* room = RoomOf(*alice);
      ASSERT_NE(room, nullptr);
      EXPECT_EQ(room->name == "RoomOffline", c.offline) << room->name;
      EXPECT_EQ(room->isVisible, c.privacy == PrivacyState::Normal && !c.offline);
      EXPECT_EQ(Controller(*alice)->ConnectState, State::InOwnRoom);
      // Nobody comes: the bot is not switched on before the meeting time.
      EXPECT_FALSE(ModeController::Instance().IsBot);
      alice->Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneStartMenu));
      alice->Side().Step(BootedSide::kFrame);
      alice->Side().Client().Disconnect();
    });
    RunAlice(0.5);
  }
}

// What the opponent's game sends is shown only in its safe form: a nickname as plain text, a
// record only when it is a whole number, an avatar only by a drawing's name.
TEST_F(PreparationRoom, TheOpponentsPropertiesAreShownOnlyInTheirSafeForm) {
  struct Case {
    std::string nick;
    rt::PlayerProperties props;
    std::string victories, defeats;
    bool defaultAvatar;
  };
  const std::vector<Case> cases = {
      {"Eve",
       {{"victory", "42"}, {"defeat", "7"}, {"defaultAvatar", "child_female"}},
       "Victories: 42",
       "Defeats: 7",
       false},
      {"<b>Mallory</b>",
       {{"victory", "12abc"}, {"defeat", "-5"}, {"defaultAvatar", "../../secret"}},
       "Victories: 0",
       "Defeats: 0",
       true},
      {"Trent", {{"victory", "99999999999999"}}, "Victories: 0", "Defeats: 0", true},
      {"Zed", {{"avatarUrl", "../not-an-id"}}, "Victories: 0", "Defeats: 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nick);
    std::unique_ptr<Peer> peer = PeerRoom(c.nick, c.props);
    a.Run([&] { Enter(*alice); });
    RunAlice(1.5);
    for (int i = 0; i < 5; ++i) ServicePeer(*peer);
    a.Run([&] {
      ASSERT_EQ(Controller(*alice)->ConnectState, State::EnterSomeOneRoom);
      EXPECT_EQ(Read(*alice, "Opponent/Name"), c.nick);
      engine::TestDriver driver(alice->Engine());
      EXPECT_FALSE(driver.Find("Opponent/Name")->GetComponent<engine::Text>()->richText);
      EXPECT_EQ(Read(*alice, "Opponent/Victories"), c.victories);
      EXPECT_EQ(Read(*alice, "Opponent/Defeats"), c.defeats);
      ASSERT_NE(PlayerData::_TempOpponentAvatar, nullptr);
      EXPECT_EQ(*PlayerData::_TempOpponentAvatar == PlayerData::DefaultAvatar(), c.defaultAvatar);
      alice->Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneStartMenu));
      alice->Side().Step(BootedSide::kFrame);
      alice->Side().Client().Disconnect();
    });
    peer->client.Disconnect();
    RunAlice(0.5);
  }
}

// A lost connection shows the network error and stops only the room's own timers.
TEST_F(PreparationRoom, ALostConnectionShowsTheNetworkErrorAndStopsOnlyTheRoomsTimers) {
  a.Run([&] { Enter(*alice); });
  RunAlice(2);
  a.Run([&] {
    ASSERT_EQ(Controller(*alice)->ConnectState, State::InOwnRoom);
    EXPECT_EQ(alice->Engine().Scheduler().Count(PreparationController::COROUTINE_BOT_TAG), 1);
    alice->Engine().Scheduler().Delay(
        100, [] {}, "SOMEONE_ELSES_TIMER");
  });
  world.host->Shutdown();
  RunAlice(20);
  a.Run([&] {
    EXPECT_TRUE(alice->PopupShown(NetworkErrorPopup::kName));
    engine::Scheduler& s = alice->Engine().Scheduler();
    EXPECT_EQ(s.Count(PreparationController::COROUTINE_BOT_TAG), 0);
    EXPECT_EQ(s.Count("SOMEONE_ELSES_TIMER"), 1);
    EXPECT_FALSE(ModeController::Instance().IsBot);
    EXPECT_FALSE(alice->On(S::SceneOnlineTrueFalse));
    // No disconnect callback comes for a client that is already disconnected: a change of
    // privacy connects again at once.
    ASSERT_EQ(alice->Side().Client().State(), rt::ClientState::Disconnected);
    Controller(*alice)->BehaveState(PrivacyState::Private);
    EXPECT_NE(alice->Side().Client().State(), rt::ClientState::Disconnected);
  });
}

// A computer match leaves the client in offline mode; the room still searches online.
TEST_F(PreparationRoom, AClientLeftOfflineByAComputerMatchSearchesOnlineAgain) {
  a.Run([&] {
    alice->Side().Client().SetOfflineMode(true);
    Enter(*alice);
  });
  RunAlice(1.5);
  a.Run([&] {
    EXPECT_FALSE(alice->Side().Client().OfflineMode());
    ASSERT_NE(RoomOf(*alice), nullptr);
    EXPECT_EQ(RoomOf(*alice)->name, PreparationController::OwnRoomName());
  });
}

// The room as the player first sees it, waiting, saved for a look beside the lobby's picture.
TEST_F(PreparationRoom, RendersTheRoom) {
  a.Run([&] { Enter(*alice); });
  RunAlice(1);
  a.Run([&] {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(alice->Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(renderer->Screenshot(dir / "preparation-room.png"));
    alice->Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneStartMenu));
    alice->Side().Step(BootedSide::kFrame);
    alice->Side().Client().Disconnect();
  });
  RunAlice(0.5);
  // And once an opponent is found.
  std::unique_ptr<Peer> eve =
      PeerRoom("Eve", {{"victory", "42"}, {"defeat", "17"}, {"defaultAvatar", "child_female"}});
  a.Run([&] { Enter(*alice); });
  RunAlice(1);
  a.Run([&] {
    ASSERT_TRUE(Shown(*alice, "Opponent"));
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(alice->Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "screens";
    ASSERT_TRUE(renderer->Screenshot(dir / "preparation-room-versus.png"));
  });
}

}  // namespace
}  // namespace onlinetest

namespace onlinetest {
namespace {

// A friend's room that is not there: each failed join says so and is tried again after a
// growing pause, and after the last try the network error tells the player instead of an
// endless loop of joins.
TEST_F(PreparationRoom, AFailedJoinByNameIsRetriedAfterGrowingPausesThenGivenUp) {
  a.Run([&] {
    PlayerData::_TempPrivateRoomName = "RoomNobody";
    Enter(*alice);
    EventDispatcherExtension::PostEvent(Controller(*alice), EventID::OnRoomPrivacyChanged, nullptr,
                                        std::any(PrivacyState::JoinPrivateRoom));
  });
  RunAlice(0.9);
  a.Run([&] {
    EXPECT_TRUE(alice->PopupShown(OpponentDisconnectedForeverPopup::kName));
    EXPECT_EQ(Controller(*alice)->RetriesUsed(), 1);
    EXPECT_FALSE(alice->PopupShown(NetworkErrorPopup::kName));
  });
  // 1 + 2 + 4 + 8 + 16 + 30 seconds of pauses.
  RunAlice(62);
  a.Run([&] {
    EXPECT_EQ(Controller(*alice)->RetriesUsed(), PreparationController::kMaxRetries);
    EXPECT_EQ(alice->Engine().Scheduler().Count(PreparationController::COROUTINE_RETRY_TAG), 0);
    EXPECT_TRUE(alice->PopupShown(NetworkErrorPopup::kName));
    EXPECT_EQ(RoomOf(*alice), nullptr);
  });
}

// The opponent leaves before the match: the panel waits again, and the next room found shows
// its owner (the room this player stood in before does not count any more).
TEST_F(PreparationRoom, AnOpponentWhoLeavesIsForgottenAndTheNextRoomShowsItsOwner) {
  std::string aliceRoom;
  a.Run([&] {
    Enter(*alice);
    aliceRoom = PreparationController::OwnRoomName();
  });
  RunAlice(1.5);
  Peer eve(world, "Eve");
  eve.client.Settings().fixedRegion.clear();
  ASSERT_TRUE(eve.client.ConnectUsingSettings());
  for (int i = 0; i < 10 && !eve.client.IsConnectedAndReady(); ++i) ServicePeer(eve);
  ASSERT_TRUE(eve.client.JoinRoom(aliceRoom));
  for (int i = 0; i < 10 && !eve.client.InRoom(); ++i) ServicePeer(eve);
  RunAlice(0.5);
  a.Run([&] {
    EXPECT_EQ(Read(*alice, "Opponent/Name"), "Eve");
    EXPECT_FALSE(Shown(*alice, "SearchButton"));
    EXPECT_EQ(alice->Engine().Scheduler().Count(PreparationController::COROUTINE_GO_TO_SCENE), 1);
  });
  std::unique_ptr<Peer> faye = PeerRoom("Faye", {{"victory", "5"}});
  eve.client.Disconnect();
  RunAlice(2);
  for (int i = 0; i < 5; ++i) ServicePeer(*faye);
  a.Run([&] {
    EXPECT_EQ(Controller(*alice)->ConnectState, State::EnterSomeOneRoom);
    ASSERT_NE(RoomOf(*alice), nullptr);
    EXPECT_EQ(RoomOf(*alice)->name, "RoomFaye");
    EXPECT_TRUE(Shown(*alice, "Opponent"));
    EXPECT_EQ(Read(*alice, "Opponent/Name"), "Faye");
    EXPECT_EQ(Read(*alice, "Opponent/Victories"), "Victories: 5");
    EXPECT_FALSE(alice->On(S::SceneOnlineTrueFalse));
  });
}

// The search button opens the popup host's search panel, which makes the room private: the
// player's room is made again, hidden from random joins.
TEST_F(PreparationRoom, TheSearchButtonMakesTheRoomPrivate) {
  a.Run([&] { Enter(*alice); });
  RunAlice(1.5);
  a.Run([&] {
    ASSERT_TRUE(RoomOf(*alice) && RoomOf(*alice)->isVisible);
    engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
    ASSERT_TRUE(driver.Click("SearchButton"));
    EXPECT_TRUE(UIController::Instance()->CheckActivePopup(UIEnums::Popup::SearchOpponent));
  });
  RunAlice(1.5);
  a.Run([&] {
    EXPECT_EQ(NetworkController::PrivacyStateMachine().CurrentState, PrivacyState::Private);
    const rt::Room* room = RoomOf(*alice);
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->isVisible);
    // A hidden room is not named after the public player id, so nobody can guess it.
    EXPECT_NE(room->name, PreparationController::OwnRoomName());
    EXPECT_EQ(room->name, PlayerData::_TempCreatedPrivateRoom);
    EXPECT_EQ(room->name.size(), std::string("Room").size() + 20);
    // A private room waits for the friend: no bot is sent in.
    EXPECT_EQ(alice->Engine().Scheduler().Count(PreparationController::COROUTINE_BOT_TAG), 0);
  });
}

// A top banner covers none of the room's controls, and goes when the room does; a banner
// loaded already when the room opens again is made room for as well.
TEST_F(PreparationRoom, TheTopBannerCoversNoControlAndLeavesWithTheRoom) {
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    a.Run([&] {
      Enter(*alice);
      alice->Side().Step(1.0);
      auto* overlay = alice->Engine().FindObjectOfType<AdOverlay>();
      ASSERT_NE(overlay, nullptr);
      ASSERT_TRUE(overlay->BannerVisible());
      engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
      const engine::GameObject* strip = driver.Find("AdCanvas/AdBanner");
      ASSERT_NE(strip, nullptr);
      const float bannerBottom =
          strip->GetComponent<engine::RectTransform>()->ScreenRect().Bottom();
      ASSERT_GT(bannerBottom, 0);
      for (const char* name : {"HomeButton", "Player", "SearchButton", "NetworkStatus"}) {
        const engine::RectF rect =
            driver.Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_GE(rect.y, bannerBottom) << name;
        EXPECT_LE(rect.Bottom(), 1280.0f) << name;
      }
      ASSERT_TRUE(driver.Click("HomeButton"));
      alice->Side().Step(0.5);
      EXPECT_TRUE(alice->On(S::SceneStartMenu));
      EXPECT_FALSE(overlay->BannerVisible());
    });
  }
}

}  // namespace
}  // namespace onlinetest

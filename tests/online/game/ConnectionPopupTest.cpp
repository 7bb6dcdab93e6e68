#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "boot/GameBoot.h"
#include "cloud/NetworkControllerChat.h"
#include "core/GameMessages.h"
#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputRouter.h"
#include "engine/popup/Popups.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "friends/InviteRoomPopup.h"
#include "hosted/chat/ChatClient.h"
#include "hosted/service/MessageServices.h"
#include "match/ModeAssets.h"
#include "match/ModeController.h"
#include "menus/UIController.h"
#include "online/ConnectPlayerPopup.h"
#include "online/PrivateRoomConnection.h"
#include "online/RoomStateHost.h"
#include "tests/core/CoreFixture.h"
#include "tests/online/game/DuelWorld.h"
#include "tests/support/TestPaths.h"
#include "uikit/SkeletonGraphic.h"

namespace {

using S = SceneEnums::SceneID;

// A booted game with the connection popup as the game registers it.
class ConnectionPopupTest : public coretest::CoreTest {
 protected:
  ConnectionPopupTest() { GameBoot::RegisterGame(Engine()); }
  ~ConnectionPopupTest() override { ModeAssets::ClearCache(); }

  void Boot() {
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Frames(3);
  }
  ConnectPlayerPopup* Open() {
    UIController* host = UIController::Instance();
    EXPECT_NE(host, nullptr);
    ConnectPlayerPopup* popup = host ? host->ShowConnectPlayerPopup() : nullptr;
    Frames(20);  // past the show animation
    return popup;
  }
  engine::GameObject* Part(ConnectPlayerPopup& popup, const std::string& name) {
    return popup.gameObject().Find("Card/" + name);
  }
  bool Shown() { return engine::Popups::Of(Engine()).IsVisible(ConnectPlayerPopup::kPopupName); }
  std::string Scene() { return Engine().Scenes().ActiveSceneName(); }
  void Tap(engine::GameObject* object) {
    ASSERT_NE(object, nullptr);
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::RectF r = object->GetComponent<engine::RectTransform>()->ScreenRect();
    for (auto type : {engine::InputEventType::PointerDown, engine::InputEventType::PointerUp}) {
      engine::InputEvent e;
      e.type = type;
      e.button = 1;
      e.pressed = type == engine::InputEventType::PointerDown;
      e.position = {r.x + r.w / 2, r.y + r.h / 2};
      engine::UiSystem::Of(Engine()).Input().Inject(e);
      Frame();
    }
    Frames(3);
  }
  void Save(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(renderer->Screenshot(dir / name));
  }
};

TEST_F(ConnectionPopupTest, TheGameRegistersBothChallengePopups) {
  Boot();
  engine::Popups& popups = engine::Popups::Of(Engine());
  EXPECT_TRUE(popups.IsRegistered("InviteRoom"));
  ConnectPlayerPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(popup->gameObject().name(), "Connection");
  for (const char* name : {"Status", "Loading", "BackButton", "Brain"}) {
    EXPECT_NE(Part(*popup, name), nullptr) << name;
  }
  EXPECT_EQ(ConnectPlayerPopup::Find(), popup);
}

// Every look, played one after another on one opening: the mascot's animation, the indicator,
// the status line and the cancel control.
TEST_F(ConnectionPopupTest, LooksSetTheMascotIndicatorStatusAndCancel) {
  Boot();
  ConnectPlayerPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  struct Case {
    void (ConnectPlayerPopup::*play)();
    ConnectPlayerPopup::Look look;
    const char* animation;
    bool loop;
    bool loadingShown;
    const char* term;
    float cancelAlpha;
  };
  using L = ConnectPlayerPopup::Look;
  const Case cases[] = {
      {&ConnectPlayerPopup::PlaySearching, L::Searching, "search_1", true, true,
       "Text_desc_pleasewait", 1},
      {&ConnectPlayerPopup::PlaySuccess, L::Success, "search_2", false, true,
       "Text_desc_preparation_starting", 0},
      {&ConnectPlayerPopup::PlayFail, L::Fail, "search_3", false, false,
       "Text_desc_popup_opponentdisconnected", 0},
      {&ConnectPlayerPopup::PlayFailInvite, L::FailInvite, "search_3", false, false,
       "Text_desc_invitation_invalid_notavailable", 0},
      {&ConnectPlayerPopup::PlayFailSearch, L::FailSearch, "search_3", false, false,
       "Text_desc_invitation_invalid_notfound", 0},
  };
  auto* brain = Part(*popup, "Brain")->GetComponent<SkeletonGraphic>();
  auto* status = Part(*popup, "Status")->GetComponent<engine::Text>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    (popup->*c.play)();
    EXPECT_EQ(popup->CurrentLook(), c.look);
    ASSERT_NE(brain->Track(0), nullptr);
    EXPECT_EQ(brain->Track(0)->animation, c.animation);
    EXPECT_EQ(brain->Track(0)->loop, c.loop);
    EXPECT_EQ(Part(*popup, "Loading")->activeSelf(), c.loadingShown);
    EXPECT_EQ(popup->StatusTerm(), c.term);
    EXPECT_EQ(status->text, GameText::Translate(c.term, true));
    EXPECT_EQ(Part(*popup, "BackButton")->GetComponent<engine::CanvasGroup>()->alpha,
              c.cancelAlpha);
  }
  // The next opening starts afresh: indicator turning, cancel control in sight, searching.
  popup->Hide();
  Frames(20);
  EXPECT_FALSE(Shown());
  popup->Show();
  Frames(20);
  EXPECT_TRUE(Part(*popup, "Loading")->activeSelf());
  EXPECT_EQ(Part(*popup, "BackButton")->GetComponent<engine::CanvasGroup>()->alpha, 1);
  EXPECT_EQ(popup->CurrentLook(), L::Searching);
}

// The cancel button stops the matchmaking and closes the popup; it leaves for the start menu
// from every screen but the lobby, the friends and the leaderboard screens, which stay.
TEST_F(ConnectionPopupTest, CancelStopsTheSearchAndLeavesForTheStartMenuOrStays) {
  Boot();
  const std::pair<S, S> cases[] = {
      {S::SceneTrainingSelect, S::SceneStartMenu},
      {S::SceneOnlineSelect, S::SceneOnlineSelect},
      {S::SceneFriend, S::SceneFriend},
      {S::SceneLeaderboard, S::SceneLeaderboard},
  };
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(SceneEnums::GetSceneString(from));
    Engine().Scenes().LoadScene(SceneEnums::GetSceneString(from));
    Frames(3);
    int cancels = 0;
    const int listener = GameMessages::AddListener(RoomStateHost::CANCEL_MATCHING_EVENT, nullptr,
                                                   [&](const GameMessage&) { ++cancels; });
    ConnectPlayerPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    Tap(Part(*popup, "BackButton"));
    Frames(20);
    GameMessages::RemoveListener(listener);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(Scene(), SceneEnums::GetSceneString(to));
    EXPECT_FALSE(Shown());
  }
}

TEST_F(ConnectionPopupTest, AScreenLoadClosesThePopupAndEndsItsGiveUp) {
  Boot();
  ConnectPlayerPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneTrainingSelect));
  Frames(3);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(ConnectPlayerPopup::Find(), nullptr);
}

// Saves the popup as a player sees it over the start menu, searching, found and failed.
TEST_F(ConnectionPopupTest, RendersTheConnectionLooks) {
  PlayerData::SaveDifficulty(1);  // past the first start's difficulty panel
  Boot();
  ConnectPlayerPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->PlaySearching();
  Frames(10);
  Save("connection-searching.png");
  popup->PlayFailInvite();
  Frames(30);
  Save("connection-fail-invite.png");
  popup->PlaySuccess();
  Frames(30);
  Save("connection-success.png");
}

}  // namespace

namespace onlinetest {
namespace {

// A room service that also hosts the back-end, chat and cloud services, so two booted games
// log in, chat and meet in a room through it.
struct ChallengeWorld : ServiceWorld {
  ChallengeWorld() {
    hosted::MessageServiceSettings settings;
    settings.startPushEndpoint = false;
    hosted::RegisterMessageServices(*host, {}, settings);
  }
};

// A scene of the test hosting the room states: once running it challenges the player whose
// id is given, as the lobby's challenge by id does.
void RegisterChallengeScene(engine::Engine& e, std::function<std::string()> invitedId) {
  e.Scenes().Register("Challenge", [invitedId](engine::Engine& engine) {
    auto* host = engine.CreateObject("Challenge")->AddComponent<RoomStateHost>();
    struct Starter : engine::Component {
      engine::Ref<RoomStateHost> host;
      std::function<std::string()> invited;
      void Start() override {
        if (RoomStateHost* h = host.get()) h->StartChallenge(invited());
      }
    };
    auto* starter = engine.CreateObject("ChallengeStarter")->AddComponent<Starter>();
    starter->host = host;
    starter->invited = invitedId;
  });
}

// Alice challenges Bob, who is on the start menu; both games booted as the executable boots.
class ChallengeDuel : public testing::Test {
 protected:
  ChallengeDuel() {
    engine::Log::SetEnabled(std::getenv("ARENA_TEST_LOG") != nullptr);
    a.Run([this] { alice = std::make_unique<BootedSide>(world, 101, "Alice", 1200); });
    b.Run([this] {
      bob = std::make_unique<BootedSide>(world, 202, "Bob", 900);
      bobId = std::to_string(PlayerData::UniqueId());
    });
    a.Run([this] { RegisterChallengeScene(alice->Engine(), [this] { return bobId; }); });
  }
  ~ChallengeDuel() override {
    a.Run([this] { alice.reset(); });
    b.Run([this] { bob.reset(); });
    engine::Log::SetEnabled(true);
  }

  void Frame() {
    world.clock.Advance(static_cast<std::int64_t>(BootedSide::kFrame * 1000));
    a.Run([this] { alice->Side().Step(BootedSide::kFrame); });
    b.Run([this] { bob->Side().Step(BootedSide::kFrame); });
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += BootedSide::kFrame) Frame();
  }
  bool RunUntil(const std::function<bool(BootedSide&)>& onAlice,
                const std::function<bool(BootedSide&)>& onBob, double limitSeconds) {
    for (double t = 0; t < limitSeconds; t += BootedSide::kFrame) {
      bool done = true;
      a.Run([&] { done = done && onAlice(*alice); });
      b.Run([&] { done = done && onBob(*bob); });
      if (done) return true;
      Frame();
    }
    return false;
  }
  static bool Chatting(BootedSide&) {
    NetworkControllerChat* chat = NetworkControllerChat::Held();
    return chat && chat->chatClient() && chat->chatClient()->CanChat();
  }
  static bool Any(BootedSide&) { return true; }

  // Both online in chat; Alice, set to the timed questions, challenges Bob, whose stored type
  // stays true-or-false, and Bob sees the invitation.
  void Challenge() {
    ASSERT_TRUE(RunUntil(Chatting, Chatting, 10));
    Run(3.5);  // past the pacing of invitations that starts with the game
    a.Run([this] {
      ModeController::Instance().ChangeCurrentQuestionType(QuestionEnums::Type::Chronometer);
      alice->Engine().Scenes().LoadScene("Challenge");
    });
    b.Run(
        [] { ModeController::Instance().ChangeCurrentQuestionType(QuestionEnums::Type::Boolean); });
    ASSERT_TRUE(RunUntil(
        Any, [](BootedSide& s) { return s.PopupShown("InviteRoom"); }, 5));
    b.Run([this] { EXPECT_TRUE(bob->On(SceneEnums::SceneID::SceneStartMenu)); });
  }
  void Accept() {
    b.Run([this] {
      auto* invitation = bob->Engine().FindObjectOfType<InviteRoomPopup>();
      ASSERT_NE(invitation, nullptr);
      invitation->Accept();
    });
  }

  ChallengeWorld world;
  SideThread a, b;
  std::unique_ptr<BootedSide> alice, bob;
  std::string bobId;
};

TEST_F(ChallengeDuel, AcceptingOnTheStartMenuJoinsTheInviterAndBothPlayTheInvitationsType) {
  Challenge();
  Accept();
  b.Run([this] {
    EXPECT_NE(PrivateRoomConnection::Find(), nullptr);
    EXPECT_TRUE(bob->PopupShown(ConnectPlayerPopup::kPopupName));
    ASSERT_NE(ConnectPlayerPopup::Find(), nullptr);
    EXPECT_EQ(ConnectPlayerPopup::Find()->CurrentLook(), ConnectPlayerPopup::Look::Searching);
  });
  ASSERT_TRUE(RunUntil(
      [](BootedSide& s) { return s.On(SceneEnums::SceneID::SceneOnlineMultipleChoice); },
      [](BootedSide& s) { return s.On(SceneEnums::SceneID::SceneOnlineMultipleChoice); }, 10));
  b.Run([this] {
    EXPECT_EQ(PrivateRoomConnection::Find(), nullptr);
    EXPECT_FALSE(bob->PopupShown(ConnectPlayerPopup::kPopupName));
    ASSERT_TRUE(GameServices::Realtime().InRoom());
    EXPECT_EQ(GameServices::Realtime().CurrentRoom()->name, PlayerData::_TempPrivateRoomName);
  });
}

// Cancelled before the join got through: back on the start menu with no connection left, and
// the inviter's room never sees the player come.
TEST_F(ChallengeDuel, CancellingTheJoinGoesHomeAndLeavesNoConnection) {
  Challenge();
  Accept();
  b.Run([] {
    ConnectPlayerPopup* popup = ConnectPlayerPopup::Find();
    ASSERT_NE(popup, nullptr);
    auto* back = popup->gameObject().Find("Card/BackButton")->GetComponent<engine::Button>();
    back->onClick.Emit();
  });
  Run(4);
  b.Run([this] {
    EXPECT_TRUE(bob->On(SceneEnums::SceneID::SceneStartMenu));
    EXPECT_EQ(PrivateRoomConnection::Find(), nullptr);
    EXPECT_FALSE(bob->PopupShown(ConnectPlayerPopup::kPopupName));
    EXPECT_EQ(GameServices::Realtime().State(), hosted::realtime::ClientState::Disconnected);
  });
  a.Run([this] {
    EXPECT_EQ(alice->Screen(), "Challenge");
    ASSERT_TRUE(GameServices::Realtime().InRoom());
    EXPECT_EQ(GameServices::Realtime().CurrentRoom()->PlayerCount(), 1);
  });
}

// One booted game on the start menu, on a room service that is up, or down (a host with no
// room service: every connection is refused at once).
class SoloGame : public testing::Test {
 protected:
  void Boot(bool serviceUp) {
    engine::Log::SetEnabled(std::getenv("ARENA_TEST_LOG") != nullptr);
    if (!serviceUp) {
      auto empty = std::make_shared<hosted::net::ServiceHost>(world.clock.Fn());
      world.transport = std::make_shared<hosted::net::InProcessTransport>(empty, world.clock.Fn());
    }
    game = std::make_unique<BootedSide>(world, 303, "Cleo", 1000);
  }
  ~SoloGame() override {
    game.reset();
    engine::Log::SetEnabled(true);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += BootedSide::kFrame) {
      world.clock.Advance(static_cast<std::int64_t>(BootedSide::kFrame * 1000));
      game->Side().Step(BootedSide::kFrame);
    }
  }
  ConnectPlayerPopup::Look Look() {
    ConnectPlayerPopup* popup = ConnectPlayerPopup::Find();
    return popup ? popup->CurrentLook() : ConnectPlayerPopup::Look::None;
  }
  void AcceptInvitationTo(const std::string& room) {
    PlayerData::_TempPrivateRoomName = room;
    PlayerData::InvitationQuestionType = QuestionEnums::Type::Boolean;
    UIController* host = UIController::Instance();
    ASSERT_NE(host, nullptr);
    host->ShowPrivateConnectPopup(room);
  }

  ServiceWorld world;
  std::unique_ptr<BootedSide> game;
};

// Left open, the popup gives up after 60 seconds with the invitation-failed look, although no
// invitation went out; it drops no connection.
TEST_F(SoloGame, ThePopupGivesUpAfterSixtySecondsOpen) {
  Boot(true);
  UIController::Instance()->ShowConnectPlayerPopup()->PlaySearching();
  Run(59.5);
  EXPECT_EQ(Look(), ConnectPlayerPopup::Look::Searching);
  Run(1);
  EXPECT_EQ(Look(), ConnectPlayerPopup::Look::FailInvite);
  EXPECT_TRUE(game->PopupShown(ConnectPlayerPopup::kPopupName));
  EXPECT_TRUE(game->Side().PostsOf(EventID::OnInviteRoom).empty());
}

// The inviter's room is gone: the opponent-gone look, the connection to the master server
// kept, and the join not tried again.
TEST_F(SoloGame, AFailedJoinShowsTheFailureAndIsNotRetried) {
  Boot(true);
  engine::LogCapture log;
  AcceptInvitationTo("RoomNobody");
  Run(2);
  EXPECT_EQ(Look(), ConnectPlayerPopup::Look::Fail);
  Run(20);
  EXPECT_EQ(Look(), ConnectPlayerPopup::Look::Fail);
  EXPECT_EQ(log.Count("Join Private Room: RoomNobody"), 1u);
  EXPECT_EQ(log.Count("Private Room Connect"), 1u);
  EXPECT_EQ(GameServices::Realtime().State(), rt::ClientState::ConnectedToMaster);
  EXPECT_TRUE(game->On(SceneEnums::SceneID::SceneStartMenu));
  ASSERT_NE(PrivateRoomConnection::Find(), nullptr);
}

// With the service down each lost connection waits longer before the next attempt (1 s, then
// twice as long each time, at most 30 s); after the last attempt the popup shows the failure
// and nothing connects any more.
TEST_F(SoloGame, ALostConnectionBacksOffAndGivesUp) {
  Boot(false);
  engine::LogCapture log;
  AcceptInvitationTo("RoomAnywhere");
  // The game time of every attempt, over two minutes.
  std::vector<double> attempts{0};
  for (double t = 0; t < 120; t += BootedSide::kFrame) {
    Run(BootedSide::kFrame);
    if (log.Count("Private Room Connect") > attempts.size()) attempts.push_back(t);
  }
  const double waits[] = {1, 2, 4, 8, 16, 30};
  ASSERT_EQ(attempts.size(), std::size(waits) + 1);
  for (size_t i = 0; i < std::size(waits); ++i) {
    EXPECT_NEAR(attempts[i + 1] - attempts[i], waits[i], 0.2) << "wait " << i;
  }
  EXPECT_EQ(Look(), ConnectPlayerPopup::Look::Fail);
  ASSERT_NE(PrivateRoomConnection::Find(), nullptr);
  EXPECT_EQ(PrivateRoomConnection::Find()->RetriesUsed(), PrivateRoomConnection::kMaxRetries);
}

}  // namespace
}  // namespace onlinetest

namespace {

// The incoming challenge as a player sees it over the start menu.
TEST_F(ConnectionPopupTest, RendersTheIncomingChallenge) {
  PlayerData::SaveDifficulty(1);  // past the first start's difficulty panel
  Boot();
  UIController* host = UIController::Instance();
  ASSERT_NE(host, nullptr);
  host->ShowInvitation("Mira", "Room424242");
  Frames(40);
  ASSERT_TRUE(engine::Popups::Of(Engine()).IsVisible("InviteRoom"));
  Save("invite-room.png");
}

}  // namespace

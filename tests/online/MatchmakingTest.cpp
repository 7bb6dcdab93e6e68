#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OnlineWorld.h"
#include "core/GameMessages.h"
#include "core/SceneEnums.h"
#include "match/ModeController.h"
#include "online/RoomStateHost.h"

namespace onlinetest {
namespace {

using QType = QuestionEnums::Type;
using S = SceneEnums::SceneID;

constexpr double kFrame = 0.05;

// One game with a lobby that hosts the room states, screens that only say their names, and
// bare clients standing for the other devices.
class Matchmaking : public testing::Test {
 protected:
  Matchmaking() {
    engine::Log::SetEnabled(std::getenv("ARENA_TEST_LOG") != nullptr);
    game = std::make_unique<GameSide>(world, 11, "Alice");
    engine::Engine& e = game->Engine();
    for (int id = 0; id < SceneEnums::kSceneSlots; ++id) {
      const auto scene = static_cast<S>(id);
      if (!SceneEnums::HasScene(scene)) continue;
      const std::string name = SceneEnums::GetSceneString(scene);
      e.Scenes().Register(name, [name](engine::Engine& engine) { engine.CreateObject(name); });
    }
    e.Scenes().Register("Lobby", [this](engine::Engine& engine) {
      RoomStateHost* h = engine.CreateObject("Lobby")->AddComponent<RoomStateHost>();
      h->looks.playSearching = [this] { ++searching; };
      h->looks.playSuccess = [this] { ++success; };
      h->looks.playFail = [this] { ++failed; };
      h->looks.playFailInvite = [this] { ++failedInvite; };
      host = h;
    });
    waitTooLong = GameMessages::AddListener(RoomState::WAIT_TOO_LONG_EVENT, nullptr,
                                            [this](const GameMessage&) { ++waitedTooLong; });
    playerLeft = GameMessages::AddListener(RoomState::PLAYER_LEFT_EVENT, nullptr,
                                           [this](const GameMessage&) { ++leftMessages; });
    PlayerData::SaveDifficulty(0);
    ModeController::Instance().ChangeCurrentQuestionType(QType::Boolean);
    e.Scenes().LoadScene("Lobby");
    Frame();
    Frame();
  }
  ~Matchmaking() override {
    peers.clear();
    game.reset();
    engine::Log::SetEnabled(true);
  }

  Peer& AddPeer(const std::string& nick, const std::string& userId = "") {
    peers.push_back(std::make_unique<Peer>(world, nick));
    if (!userId.empty()) peers.back()->client.SetUserId(userId);
    return *peers.back();
  }
  void Frame(double dt = kFrame) {
    world.clock.Advance(static_cast<std::int64_t>(dt * 1000 + 0.5));
    game->Step(dt);
    for (auto& p : peers) p->client.Service();
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) Frame();
  }
  void Search() {
    host->PlayRandom();
    host->StartNormal();
    Run(0.5);
  }
  void ConnectPeer(Peer& p) {
    if (p.client.IsConnected()) return;
    ASSERT_TRUE(p.client.ConnectUsingSettings());
    Run(0.3);
  }
  // A room as another device's random search makes it.
  void PeerCreatesRoom(Peer& p, const std::string& ops, int difficulty, const char* type) {
    ConnectPeer(p);
    rt::RoomOptions o;
    o.maxPlayers = 2;
    o.publishUserId = true;
    o.customRoomProperties = {{"C0", ops},
                              {"C1", std::to_string(difficulty)},
                              {"C2", std::string(type)},
                              {"QuestionType", std::string(type) == "Boolean" ? 0 : 1}};
    o.customRoomPropertiesForLobby = {"C1", "C2"};
    ASSERT_TRUE(p.client.CreateRoom("RoomOf" + p.client.NickName(), o, RoomState::GetTypedLobby()));
    p.client.SetAutomaticallySyncScene(true);
    Run(0.3);
  }
  bool PeerJoinsRandom(Peer& p, const std::string& filter) {
    ConnectPeer(p);
    p.client.JoinRandomRoom(filter, 2, rt::MatchmakingMode::FillRoom, RoomState::GetTypedLobby());
    Run(0.3);
    return p.client.InRoom();
  }
  std::string Screen() { return game->Engine().Scenes().ActiveSceneName(); }
  int Timers(const char* tag) { return game->Engine().Scheduler().Count(tag); }
  rt::RealtimeClient& Client() { return game->Client(); }

  ServiceWorld world;
  std::unique_ptr<GameSide> game;
  std::vector<std::unique_ptr<Peer>> peers;
  RoomStateHost* host = nullptr;
  int searching = 0, success = 0, failed = 0, failedInvite = 0;
  int waitedTooLong = 0, leftMessages = 0;
  int waitTooLong = 0, playerLeft = 0;
};

#define kOnlineTrueFalse SceneEnums::GetSceneString(S::SceneOnlineTrueFalse)
#define kOnlineChoice SceneEnums::GetSceneString(S::SceneOnlineMultipleChoice)

// The lobby filter reads the stored difficulty and the question type by name; a room made by
// this player carries both, the operations and the type's number.
TEST_F(Matchmaking, TheFilterAndTheRoomCarryDifficultyAndQuestionType) {
  PlayerData::SaveDifficulty(2);
  ModeController::Instance().ChangeCurrentQuestionType(QType::Chronometer);
  EXPECT_EQ(RoomState::LobbyFilter(), "C1 = \"2\" AND C2 = \"Chronometer\"");
  Search();
  ASSERT_TRUE(Client().InRoom());
  const rt::Room& room = *Client().CurrentRoom();
  EXPECT_EQ(room.name.rfind("Room", 0), 0u);
  EXPECT_EQ(room.name.size(), 24u);
  EXPECT_EQ(room.maxPlayers, 2);
  EXPECT_TRUE(room.isVisible);
  EXPECT_TRUE(room.publishUserId);
  EXPECT_EQ(*room.GetText("C0"), RoomState::ConvertOperationsToSQLFilter());
  EXPECT_EQ(*room.GetText("C1"), "2");
  EXPECT_EQ(*room.GetText("C2"), "Chronometer");
  EXPECT_EQ(*room.GetInt("QuestionType"), 1);
  EXPECT_EQ(room.propertiesListedInLobby, (std::vector<std::string>{"C1", "C2"}));

  Peer& other = AddPeer("Other");
  EXPECT_FALSE(PeerJoinsRandom(other, "C1 = \"1\" AND C2 = \"Chronometer\""));
  EXPECT_FALSE(PeerJoinsRandom(other, "C1 = \"2\" AND C2 = \"Boolean\""));
  EXPECT_TRUE(PeerJoinsRandom(other, "C1 = \"2\" AND C2 = \"Chronometer\""));
}

// Operation lists do not matter: a joiner takes the master's name, stops its bot wait and
// follows the master's screen load.
TEST_F(Matchmaking, AJoinerMeetsTheMasterAndFollowsItsScreen) {
  Peer& bob = AddPeer("Bob");
  PeerCreatesRoom(bob, "03", 0, "Boolean");
  Search();
  ASSERT_TRUE(Client().InRoom());
  EXPECT_EQ(Client().CurrentRoom()->name, "RoomOfBob");
  EXPECT_FALSE(Client().IsMasterClient());
  EXPECT_EQ(PlayerData::_TempOpponentName, "Bob");
  EXPECT_EQ(Timers(RoomState::COROUTINE_BOT_TAG), 0);
  EXPECT_EQ(Timers(RoomState::COROUTINE_GO_TO_SCENE), 0);  // only the master goes in game
  EXPECT_EQ(success, 1);
  EXPECT_TRUE(Client().AutomaticallySyncScene());
  bob.client.LoadLevel(kOnlineTrueFalse);
  Run(0.3);
  EXPECT_EQ(Screen(), kOnlineTrueFalse);
  Run(12);
  EXPECT_EQ(waitedTooLong, 0);
}

// The master loads the match screen the go-in-game wait after the second player came, and the
// bot never comes.
TEST_F(Matchmaking, TheMasterGoesInGameAfterTheWait) {
  ModeController::Instance().ChangeCurrentQuestionType(QType::Chronometer);
  Search();
  ASSERT_TRUE(Client().IsMasterClient());
  Peer& bob = AddPeer("Bob");
  ASSERT_TRUE(PeerJoinsRandom(bob, RoomState::LobbyFilter()));
  EXPECT_EQ(PlayerData::_TempOpponentName, "Bob");
  EXPECT_EQ(Timers(RoomState::COROUTINE_BOT_TAG), 0);
  Run(2.4);
  EXPECT_EQ(Screen(), "Lobby");
  Run(0.6);
  EXPECT_EQ(Screen(), kOnlineChoice);
  EXPECT_FALSE(ModeController::Instance().IsBot);
  Run(12);
  EXPECT_EQ(waitedTooLong, 0);
}

// Nobody within 10 seconds: "WaitTooLong" once, the bot state connects offline, gives the bot
// a name and loads the screen chosen when the search began.
TEST_F(Matchmaking, TheBotTakesOverAfterTenSeconds) {
  Search();
  Run(9.3);
  EXPECT_EQ(waitedTooLong, 0);
  Run(0.4);
  EXPECT_EQ(waitedTooLong, 1);
  EXPECT_EQ(host->joinState()->Type(), RoomType::Bot);
  Run(0.3);
  EXPECT_TRUE(Client().OfflineMode());
  ASSERT_TRUE(Client().InRoom());
  EXPECT_EQ(Client().CurrentRoom()->name, "RoomOffline");
  EXPECT_FALSE(PlayerData::_TempOpponentName.empty());
  EXPECT_NE(PlayerData::_TempOpponentName, "Alice");
  Run(3.5);
  EXPECT_EQ(Screen(), kOnlineTrueFalse);
  EXPECT_TRUE(ModeController::Instance().IsBot);
  EXPECT_EQ(waitedTooLong, 1);
}

// No bot match and no match screen after a cancel, a change of state, the lobby going away or
// a connection lost without asking.
struct Stop {
  const char* what;
  bool withOpponent;  // stopped in the go-in-game wait instead of the bot wait
  std::function<void(RoomStateHost&, ServiceWorld&)> stop;
};
const Stop kStops[] = {
    {"cancel in the bot wait", false,
     [](RoomStateHost&, ServiceWorld&) {
       GameMessages::Send(RoomStateHost::CANCEL_MATCHING_EVENT, nullptr);
     }},
    {"cancel in the go-in-game wait", true,
     [](RoomStateHost&, ServiceWorld&) {
       GameMessages::Send(RoomStateHost::CANCEL_MATCHING_EVENT, nullptr);
     }},
    {"a new state", false,
     [](RoomStateHost& h, ServiceWorld&) { h.ChangeState(RoomType::Normal); }},
    {"a new state in the go-in-game wait", true,
     [](RoomStateHost& h, ServiceWorld&) { h.ChangeState(RoomType::Private); }},
    {"the lobby disabled", false,
     [](RoomStateHost& h, ServiceWorld&) { h.gameObject().SetActive(false); }},
    {"the service gone", true, [](RoomStateHost&, ServiceWorld& w) { w.host->Shutdown(); }},
};

class StoppedSearch : public Matchmaking, public testing::WithParamInterface<int> {};

TEST_P(StoppedSearch, StartsNothingAfterwards) {
  const Stop& s = kStops[GetParam()];
  SCOPED_TRACE(s.what);
  Search();
  if (s.withOpponent) {
    Peer& bob = AddPeer("Bob");
    ASSERT_TRUE(PeerJoinsRandom(bob, RoomState::LobbyFilter()));
    ASSERT_EQ(Timers(RoomState::COROUTINE_GO_TO_SCENE), 1);
  }
  s.stop(*host, world);
  Run(15);
  EXPECT_EQ(Screen(), "Lobby");
  EXPECT_EQ(waitedTooLong, 0);
  EXPECT_FALSE(ModeController::Instance().IsBot);
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedSearch, testing::Range(0, 6));

// The other player leaves before the match screen loads: back to searching, as the joiner or
// as the master. The go-in-game wait is gone, the bot wait starts again, the searching look
// returns; the room stays open for the next player.
TEST_F(Matchmaking, AloneAgainBeforeTheMatchMeansSearchingAgain) {
  for (const bool gameIsMaster : {false, true}) {
    SCOPED_TRACE(gameIsMaster ? "master" : "joiner");
    Peer& bob = AddPeer(gameIsMaster ? "Bob" : "Bea");
    if (gameIsMaster) {
      Search();
      ASSERT_TRUE(PeerJoinsRandom(bob, RoomState::LobbyFilter()));
      ASSERT_EQ(Timers(RoomState::COROUTINE_GO_TO_SCENE), 1);
    } else {
      PeerCreatesRoom(bob, "0123", 0, "Boolean");
      Search();
      ASSERT_FALSE(Client().IsMasterClient());
    }
    const int searchedBefore = searching;
    Run(1);
    bob.client.Disconnect();
    Run(0.5);
    EXPECT_TRUE(Client().InRoom());
    EXPECT_TRUE(Client().IsMasterClient());
    EXPECT_EQ(Timers(RoomState::COROUTINE_GO_TO_SCENE), 0);
    EXPECT_EQ(Timers(RoomState::COROUTINE_BOT_TAG), 1);
    EXPECT_EQ(searching, searchedBefore + 1);
    // A newcomer finds the room and the match goes on with it.
    Peer& carl = AddPeer(gameIsMaster ? "Carl" : "Cleo");
    ASSERT_TRUE(PeerJoinsRandom(carl, RoomState::LobbyFilter()));
    EXPECT_EQ(PlayerData::_TempOpponentName, carl.client.NickName());
    Run(3.2);
    EXPECT_EQ(Screen(), kOnlineTrueFalse);
    EXPECT_EQ(waitedTooLong, 0);
    // Back to the lobby for the second round.
    game->Engine().Scenes().LoadScene("Lobby");
    Run(0.2);
    peers.clear();
    Run(0.2);
  }
}

// The inviter's room: invisible, 1000 ms player time-to-live, closed once both are in. Only
// the invited player, known by the user id the room publishes, starts the match; anybody else
// who finds the room changes nothing.
TEST_F(Matchmaking, OnlyTheInvitedPlayerStartsAPrivateMatch) {
  const int invited = 424242;
  int invitations = 0;
  EventDispatcher::Instance().RegisterEvent(
      EventID::OnInviteRoom, nullptr,
      EventCallback::Make(this, &invitations, [&](const std::any& id) {
        ++invitations;
        EXPECT_EQ(std::any_cast<std::string>(id), std::to_string(invited));
      }));
  host->StartChallenge(std::to_string(invited));
  Run(0.5);
  ASSERT_TRUE(Client().InRoom());
  const std::string roomName = Client().CurrentRoom()->name;
  EXPECT_EQ(roomName, PlayerData::_TempCreatedPrivateRoom);
  EXPECT_EQ(roomName.size(), 24u);
  EXPECT_FALSE(Client().CurrentRoom()->isVisible);
  EXPECT_EQ(Client().CurrentRoom()->playerTtl, 1000);
  EXPECT_EQ(Client().CurrentRoom()->emptyRoomTtl, 0);
  EXPECT_FALSE(Client().AutomaticallySyncScene());
  EXPECT_EQ(invitations, 1);

  Peer& intruder = AddPeer("Eve", "999999");
  ConnectPeer(intruder);
  ASSERT_TRUE(intruder.client.JoinRoom(roomName));
  Run(1);
  EXPECT_FALSE(intruder.client.InRoom()) << "the room admits only the invited player";
  EXPECT_EQ(Screen(), "Lobby");
  EXPECT_EQ(success, 0);
  intruder.client.Disconnect();
  Run(1.5);  // its slot is kept for the room's 1000 ms player time-to-live

  Peer& friendly = AddPeer("Fred", std::to_string(invited));
  ConnectPeer(friendly);
  ASSERT_TRUE(friendly.client.JoinRoom(roomName));
  Run(0.5);
  EXPECT_EQ(Screen(), kOnlineTrueFalse);
  EXPECT_FALSE(Client().CurrentRoom()->isOpen);
  Peer& late = AddPeer("Lou", std::to_string(invited));
  ConnectPeer(late);
  late.client.JoinRoom(roomName);
  Run(0.5);
  EXPECT_FALSE(late.client.InRoom());
}

// Nobody comes within 30 seconds: the refusal handling runs once.
TEST_F(Matchmaking, AnUnansweredChallengeEndsAfterThirtySeconds) {
  host->StartChallenge("77");
  Run(29.5);
  EXPECT_EQ(failedInvite, 0);
  EXPECT_TRUE(Client().IsConnected());
  Run(1);
  EXPECT_EQ(failedInvite, 1);
  EXPECT_EQ(leftMessages, 1);
  EXPECT_FALSE(Client().IsConnected());
  Run(40);
  EXPECT_EQ(failedInvite, 1);
}

// A refusal ends only a pending challenge to the player who refuses.
TEST_F(Matchmaking, ARefusalEndsOnlyThePendingChallengeToItsSender) {
  Search();
  host->HandleRefuseMessage("77");  // a random search: nothing happens
  EXPECT_TRUE(Client().InRoom());
  EXPECT_EQ(leftMessages, 0);
  GameMessages::Send(RoomStateHost::CANCEL_MATCHING_EVENT, nullptr);

  host->StartChallenge("77");
  Run(0.5);
  host->HandleRefuseMessage("78");
  host->HandleRefuseMessage("");
  EXPECT_TRUE(Client().InRoom());
  EXPECT_EQ(failedInvite, 0);
  host->HandleRefuseMessage("77");
  EXPECT_FALSE(Client().IsConnected());
  EXPECT_EQ(failedInvite, 1);
  EXPECT_EQ(leftMessages, 1);
  EXPECT_EQ(Timers(RoomState::COROUTINE_PLAYER_NOT_ACCEPT), 0);
  host->HandleRefuseMessage("77");  // no challenge pending any more
  EXPECT_EQ(failedInvite, 1);
}

// A taken room name: a fresh name, a second attempt a second later.
TEST_F(Matchmaking, APrivateRoomWhoseNameIsTakenGetsAFreshName) {
  Peer& squatter = AddPeer("Sam");
  ConnectPeer(squatter);
  rt::RoomOptions o;
  o.maxPlayers = 2;
  ASSERT_TRUE(squatter.client.CreateRoom("RoomTaken", o, rt::TypedLobby::Default()));
  Run(0.3);
  host->ChangeState(RoomType::Private);
  PlayerData::_TempIdWhoInvited = "77";
  PlayerData::_TempCreatedPrivateRoom = "RoomTaken";
  host->joinState()->Connect();
  Run(0.5);
  EXPECT_FALSE(Client().InRoom());
  EXPECT_NE(PlayerData::_TempCreatedPrivateRoom, "RoomTaken");
  Run(1);
  ASSERT_TRUE(Client().InRoom());
  EXPECT_EQ(Client().CurrentRoom()->name, PlayerData::_TempCreatedPrivateRoom);
}

// A creation that keeps failing is retried after 1, 2, 4, 8, 16 and 30 seconds, then given up.
TEST_F(Matchmaking, CreationRetriesBackOffAndStop) {
  engine::LogCapture log;
  engine::Log::SetEnabled(true);
  host->ChangeState(RoomType::Private);
  PlayerData::_TempIdWhoInvited = "77";
  PlayerData::_TempCreatedPrivateRoom = std::string(300, 'x');  // no service takes this name
  host->joinState()->Connect();
  std::vector<double> attempts;
  for (double t = 0; t < 120; t += kFrame) {
    Frame();
    while (log.Count("Temp Private Room assign") > attempts.size()) attempts.push_back(t);
  }
  ASSERT_EQ(attempts.size(), 7u);
  const std::vector<double> waits = {1, 2, 4, 8, 16, 30};
  for (size_t i = 0; i < waits.size(); ++i) {
    EXPECT_NEAR(attempts[i + 1] - attempts[i], waits[i], 0.11) << i;
  }
  EXPECT_EQ(failedInvite, 1);
  EXPECT_FALSE(Client().IsConnected());
  engine::Log::SetEnabled(false);
}

// The invited player, still connected from an earlier search, disconnects first and joins the
// inviter's room on the next connection.
TEST_F(Matchmaking, AnInvitedPlayerStillConnectedReconnectsAndJoins) {
  Peer& inviter = AddPeer("Ivy");
  ConnectPeer(inviter);
  rt::RoomOptions o;
  o.maxPlayers = 2;
  o.isVisible = false;
  o.publishUserId = true;
  o.expectedUsers = {std::to_string(PlayerData::UniqueId())};
  ASSERT_TRUE(inviter.client.CreateRoom("RoomInvite", o, rt::TypedLobby::Default()));
  Search();
  ASSERT_TRUE(Client().InRoom());
  PlayerData::_TempPrivateRoomName = "RoomInvite";
  host->JoinInvitation();
  Run(1);
  ASSERT_TRUE(Client().InRoom());
  EXPECT_EQ(Client().CurrentRoom()->name, "RoomInvite");
  EXPECT_EQ(Screen(), kOnlineTrueFalse);
}

// A failed named join shows the failure look and still reaches the state.
TEST_F(Matchmaking, AFailedNamedJoinShowsTheFailure) {
  PlayerData::_TempPrivateRoomName = "RoomNobody";
  host->JoinInvitation();
  Run(1);
  EXPECT_FALSE(Client().InRoom());
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(host->debugCallback, "OnJoinRoomFailed");
}

}  // namespace
}  // namespace onlinetest

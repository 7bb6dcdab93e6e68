#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "OnlineWorld.h"
#include "engine/device/DeviceServices.h"
#include "engine/net/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"

namespace onlinetest {
namespace {

class NetworkControllerTest : public testing::Test {
 protected:
  NetworkControllerTest() {
    engine::Log::SetEnabled(false);
    game = std::make_unique<GameSide>(world, 77, "Local");
    peer = std::make_unique<Peer>(world, "Remote");
    Frame();  // the controller's first run registers the wire types
  }
  ~NetworkControllerTest() override {
    peer.reset();
    game.reset();
    engine::Log::SetEnabled(true);
  }

  void Frame(double dt = 0.05) {
    world.clock.Advance(static_cast<std::int64_t>(dt * 1000));
    game->Step(dt);
    peer->client.Service();
  }
  void Settle(int frames = 8) {
    for (int i = 0; i < frames; ++i) Frame();
  }

  // Both in one room; the one who creates it is its master.
  void MeetInRoom(bool peerIsMaster) {
    rt::RealtimeClient& local = game->Client();
    local.Settings().fixedRegion = "asia";
    local.SetOfflineMode(false);
    ASSERT_TRUE(local.ConnectUsingSettings());
    ASSERT_TRUE(peer->client.ConnectUsingSettings());
    Settle();
    rt::RoomOptions options;
    options.maxPlayers = 2;
    rt::RealtimeClient& creator = peerIsMaster ? peer->client : local;
    rt::RealtimeClient& joiner = peerIsMaster ? local : peer->client;
    ASSERT_TRUE(creator.CreateRoom("R", options, rt::TypedLobby::Default()));
    Settle();
    ASSERT_TRUE(joiner.JoinRoom("R"));
    Settle();
    ASSERT_TRUE(local.InRoom());
    ASSERT_TRUE(peer->client.InRoom());
    ASSERT_EQ(peer->client.IsMasterClient(), peerIsMaster);
    game->posts.clear();
  }

  // Whether the peer's event reached the game's bus under its own id.
  std::optional<std::any> Deliver(EventID id, const std::any& payload) {
    game->posts.clear();
    peer->Raise(id, payload);
    Settle(3);
    std::optional<std::any> posted;
    for (const Posted& p : game->posts) {
      if (p.id == id) posted = p.payload;
    }
    return posted;
  }

  ServiceWorld world;
  std::unique_ptr<GameSide> game;
  std::unique_ptr<Peer> peer;
};

struct Case {
  const char* what;
  EventID id;
  std::function<std::any(int peer, int local)> payload;
  bool posted;
};

// What a peer that is not the room's master can make the game post. Only the events the match
// raises to the room pass, with their own payload type; the actor inside a payload must be the
// sender; the bot's and the second local player's numbers never come from the network.
TEST_F(NetworkControllerTest, APeerThatIsNotMasterPostsOnlyItsOwnMatchEvents) {
  MeetInRoom(/*peerIsMaster=*/false);
  const AnswerMessage timeUp{};
  const std::vector<Case> cases = {
      {"own answer to decide", EventID::OnDecideResult,
       [](int p, int) {
         return std::any(AnswerMessage{5, true, p});
       },
       true},
      {"answer in the local player's name", EventID::OnDecideResult,
       [](int, int l) {
         return std::any(AnswerMessage{5, true, l});
       },
       false},
      {"answer as the bot", EventID::OnDecideResult,
       [](int, int) {
         return std::any(AnswerMessage{5, true, 999});
       },
       false},
      {"own ready signal", EventID::OnCountdownCompleted, [](int p, int) { return std::any(p); },
       true},
      {"ready signal for the other", EventID::OnCountdownCompleted,
       [](int, int l) { return std::any(l); }, false},
      {"own give-up", EventID::OnAbandon, [](int p, int) { return std::any(p); }, true},
      {"give-up as the bot", EventID::OnAbandon, [](int, int) { return std::any(999); }, false},
      {"give-up for the local player", EventID::OnAbandon, [](int, int l) { return std::any(l); },
       false},
      {"own rematch acceptance", EventID::OnAcceptReplay, [](int p, int) { return std::any(p); },
       true},
      {"rematch acceptance as the bot", EventID::OnAcceptReplay,
       [](int, int) { return std::any(999); }, false},
      {"own end of game", EventID::OnEndGame, [](int p, int) { return std::any(p); }, true},
      {"end of game for the local player", EventID::OnEndGame,
       [](int, int l) { return std::any(l); }, false},
      {"end of game without a giver-up", EventID::OnEndGame, [](int, int) { return std::any(); },
       false},
      {"own rating", EventID::OnSentEloValue,
       [](int p, int) {
         return std::any(EloMessage{900, 3, p});
       },
       true},
      {"rating in the local player's name", EventID::OnSentEloValue,
       [](int, int l) {
         return std::any(EloMessage{900, 3, l});
       },
       false},
      {"own emotion", EventID::OnSentEmotion,
       [](int p, int) {
         return std::any(EmotionMessage{3, p});
       },
       true},
      {"hang-in", EventID::OnHangIn, [](int, int) { return std::any(true); }, true},
      {"the empty time-up completion", EventID::OnCompleteQuestion,
       [timeUp](int, int) { return std::any(timeUp); }, true},
      {"a completion with an answer", EventID::OnCompleteQuestion,
       [](int p, int) {
         return std::any(AnswerMessage{5, true, p});
       },
       false},
      {"a question", EventID::OnCreateQuestion,
       [](int, int) { return std::any(QuestionMessage(1, 2, 3, 3, 4, 5, 6, 0)); }, false},
      {"a decision", EventID::OnPlayerAnswered,
       [](int p, int) {
         return std::any(AnswerMessage{5, true, p});
       },
       false},
      {"a wrong pick shown", EventID::OnResultUpdate,
       [](int p, int) {
         return std::any(AnswerMessage{5, false, p});
       },
       false},
      {"time-up", EventID::OnTimeUp, [](int, int) { return std::any(); }, false},
      // Ids the match never raises to the room.
      {"a rename", EventID::OnNameChanged, [](int, int) { return std::any(std::string("x")); },
       false},
      {"an age category change", EventID::OnChangedAgeCategory, [](int, int) { return std::any(); },
       false},
      {"an invitation", EventID::OnInviteRoom,
       [](int, int) { return std::any(std::string("123")); }, false},
      {"a popup confirmation", EventID::OnConfirm, [](int, int) { return std::any(); }, false},
      {"a pause", EventID::OnPause, [](int, int) { return std::any(true); }, false},
      {"a question type change", EventID::OnChangedQuestionType,
       [](int, int) { return std::any(1); }, false},
      {"id 0", EventID::None, [](int, int) { return std::any(); }, false},
      // Known ids with the wrong payload.
      {"a decision with an int", EventID::OnDecideResult, [](int p, int) { return std::any(p); },
       false},
      {"a ready signal with a text", EventID::OnCountdownCompleted,
       [](int, int) { return std::any(std::string("1")); }, false},
      {"hang-in with an int", EventID::OnHangIn, [](int, int) { return std::any(1); }, false},
      {"a rating as an answer", EventID::OnSentEloValue,
       [](int p, int) {
         return std::any(AnswerMessage{1, true, p});
       },
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Deliver(c.id, c.payload(peer->Actor(), game->Actor())).has_value(), c.posted)
        << c.what;
    Settle(50);  // emotions are rate-limited per sender
  }
}

// The master decides: its questions, decisions, time-up and plain end of game are posted with
// their records, and it may pass on who gave up; the bot's number is still refused.
TEST_F(NetworkControllerTest, TheMasterRunsTheMatch) {
  MeetInRoom(/*peerIsMaster=*/true);
  const QuestionMessage question(12, 4, 48, 46, 48, 52, 44, 2);
  const auto posted = Deliver(EventID::OnCreateQuestion, question);
  ASSERT_TRUE(posted);
  EXPECT_EQ(std::any_cast<QuestionMessage>(*posted), question);
  EXPECT_TRUE(Deliver(EventID::OnPlayerAnswered, AnswerMessage{48, true, game->Actor()}));
  EXPECT_TRUE(Deliver(EventID::OnResultUpdate, AnswerMessage{46, false, game->Actor()}));
  EXPECT_TRUE(Deliver(EventID::OnCompleteQuestion, AnswerMessage{48, true, game->Actor()}));
  EXPECT_TRUE(Deliver(EventID::OnTimeUp, std::any()));
  EXPECT_TRUE(Deliver(EventID::OnEndGame, std::any()));
  EXPECT_TRUE(Deliver(EventID::OnEndGame, std::any(game->Actor())));
  EXPECT_FALSE(Deliver(EventID::OnEndGame, std::any(999)));
  EXPECT_FALSE(Deliver(EventID::OnAbandon, std::any(game->Actor())));
}

// A peer that writes its own bytes under the answer's type code: a payload of another length
// than 12 is dropped, the next well-formed one goes through.
TEST_F(NetworkControllerTest, APayloadOfTheWrongLengthIsDropped) {
  rt::RealtimeClient& local = game->Client();
  local.Settings().fixedRegion = "asia";
  local.SetOfflineMode(false);
  ASSERT_TRUE(local.ConnectUsingSettings());
  rt::RealtimeClient forger(world.transport, world.clock.Fn());
  forger.Settings().fixedRegion = "asia";
  forger.Settings().gameVersion = GameServices::kRealtimeGameVersion;
  using Raw = std::vector<std::uint8_t>;
  forger.RegisterType<Raw>(
      65,
      [](const std::any& v, Raw& out) {
        out = std::any_cast<const Raw&>(v);
        return true;
      },
      [](std::span<const std::uint8_t>) { return std::optional<std::any>(std::any(0)); });
  ASSERT_TRUE(forger.ConnectUsingSettings());
  auto settle = [&] {
    for (int i = 0; i < 8; ++i) {
      Frame();
      forger.Service();
    }
  };
  settle();
  rt::RoomOptions options;
  options.maxPlayers = 2;
  ASSERT_TRUE(local.CreateRoom("R", options, rt::TypedLobby::Default()));
  settle();
  ASSERT_TRUE(forger.JoinRoom("R"));
  settle();
  const int actor = forger.LocalPlayer().actorNumber;
  const Raw good = {0x41, 0x40, 0, 0, 0, 0, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(actor),
                    0,    0,    0, 0};
  rt::RaiseEventOptions toAll;
  toAll.receivers = rt::ReceiverGroup::All;
  for (const Raw& bytes :
       {Raw(good.begin(), good.begin() + 15), Raw(good.begin(), good.end()), [&] {
          Raw longer = good;
          longer.push_back(0);
          return longer;
        }()}) {
    ASSERT_TRUE(forger.RaiseEvent(static_cast<std::uint8_t>(EventID::OnDecideResult), bytes, toAll,
                                  rt::SendOptions::SendReliable()));
    settle();
  }
  const auto posted = game->PostsOf(EventID::OnDecideResult);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(std::any_cast<AnswerMessage>(posted[0].payload), (AnswerMessage{12, true, actor}));
}

// A peer's rating is never below 0, whatever it sends.
TEST_F(NetworkControllerTest, APeersRatingIsClampedToZero) {
  MeetInRoom(false);
  const auto posted = Deliver(EventID::OnSentEloValue, EloMessage{-250, 4, peer->Actor()});
  ASSERT_TRUE(posted);
  EXPECT_EQ(std::any_cast<EloMessage>(*posted), (EloMessage{0, 4, peer->Actor()}));
}

// Emotions from a peer come no faster than the emotion buttons allow (more than 2 seconds).
TEST_F(NetworkControllerTest, APeersEmotionsAreRateLimited) {
  MeetInRoom(false);
  const EmotionMessage angry{2, peer->Actor()};
  EXPECT_TRUE(Deliver(EventID::OnSentEmotion, angry));
  Settle(24);  // 1.2 s later (plus the frames of the delivery)
  EXPECT_FALSE(Deliver(EventID::OnSentEmotion, angry));
  Settle(20);  // now 2.5 s after the first
  EXPECT_TRUE(Deliver(EventID::OnSentEmotion, angry));
  EXPECT_FALSE(Deliver(EventID::OnSentEmotion, EmotionMessage{12, peer->Actor()}));
}

// The service's own events (a player joined or left) come through the same callback: they are
// logged by number and never posted.
TEST_F(NetworkControllerTest, ServiceEventsAreLoggedAndNotPosted) {
  engine::LogCapture log;
  engine::Log::SetEnabled(true);
  MeetInRoom(false);
  peer->client.LeaveRoom(false);
  Settle();
  EXPECT_TRUE(log.Contains("[NetworkController] Post the event with ID: 254"));
  EXPECT_TRUE(game->posts.empty());
  engine::Log::SetEnabled(false);
}

// Disabling and enabling the controller again leaves exactly one bridge; a second controller in
// a later screen destroys itself and the first keeps its subscriptions.
TEST_F(NetworkControllerTest, OneBridgeWhateverHappensToTheController) {
  MeetInRoom(false);
  NetworkController& first = game->Network();
  first.gameObject().SetActive(false);
  first.gameObject().SetActive(true);
  game->Engine().CreateObject("Later")->AddComponent<NetworkController>();
  Frame();
  EXPECT_EQ(&NetworkController::Instance(), &first);
  EXPECT_EQ(game->Engine().FindObjectsOfType<NetworkController>().size(), 1u);
  peer->Raise(EventID::OnCountdownCompleted, std::any(peer->Actor()));
  Settle(3);
  EXPECT_EQ(game->PostsOf(EventID::OnCountdownCompleted).size(), 1u);
}

// The probe: off, nothing runs; on, exactly one routine whatever the number of frames. A
// request that has not ended after 3 seconds is no failure, even on a device without network;
// a failed request on a device without network shows the lost connection once and stops.
TEST_F(NetworkControllerTest, TheProbeReportsOnlyAFailedRequestWithoutNetwork) {
  NetworkController& network = game->Network();
  auto& scheduler = game->Engine().Scheduler();
  Settle(10);
  EXPECT_EQ(scheduler.Count("CheckConnection"), 0);

  // A server that never answers within the wait: the request is still running.
  LoopbackHttpServer silent;
  std::atomic<bool> release{false};
  silent.Server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
    while (!release) std::this_thread::yield();
    res.set_content("ok", "text/plain");
  });
  silent.Server().set_keep_alive_max_count(1);
  ASSERT_TRUE(silent.Start());
  network.probeAddress = silent.Url("/");
  GameServices::Device().network->SetReachable(false);
  network.isCheckInternet = true;
  for (int i = 0; i < 70; ++i) Frame(0.1);  // two probe rounds
  EXPECT_EQ(scheduler.Count("CheckConnection"), 1);
  EXPECT_TRUE(network.isRunning);
  EXPECT_TRUE(network.isCheckInternet);
  release = true;

  // A refused request on a device without network: reported once, then idle.
  network.probeAddress = "http://127.0.0.1:1/";
  int reported = 0;
  for (int i = 0; i < 80 && network.isRunning; ++i) {
    Frame(0.1);
    if (engine::HttpClient* http = network.ProbeClient()) http->Poll(20);
    reported += network.isCheckInternet ? 0 : 1;
  }
  EXPECT_FALSE(network.isRunning);
  EXPECT_FALSE(network.isCheckInternet);
  EXPECT_EQ(reported, 1);
  Settle(40);
  EXPECT_EQ(scheduler.Count("CheckConnection"), 0);
}

// With no probe address configured the probe sends nothing and goes by the device's
// reachability: it keeps watching while the network is there and reports once it is gone.
TEST_F(NetworkControllerTest, TheProbeWithoutAnAddressFollowsTheReachability) {
  NetworkController& network = game->Network();
  network.probeAddress.clear();
  GameServices::Device().network->SetReachable(true);
  network.isCheckInternet = true;
  for (int i = 0; i < 70; ++i) Frame(0.1);
  EXPECT_TRUE(network.isRunning);
  EXPECT_TRUE(network.isCheckInternet);

  GameServices::Device().network->SetReachable(false);
  for (int i = 0; i < 40 && network.isRunning; ++i) Frame(0.1);
  EXPECT_FALSE(network.isRunning);
  EXPECT_FALSE(network.isCheckInternet);
}

}  // namespace
}  // namespace onlinetest

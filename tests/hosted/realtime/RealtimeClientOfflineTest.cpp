/*
 * Runs the client with no transport at all, so what the tests see comes from the client itself.
 * Calls change its state at once and queue their callbacks, and Service() hands those to the
 * registered targets. A Recorder turns them into strings, which each test compares as a whole
 * sequence with Take(). Time comes from a manual clock, so the scene hold limit can be passed
 * without waiting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "hosted/net/Clock.h"
#include "hosted/realtime/RealtimeClient.h"
#include "tests/hosted/realtime/Recorder.h"

namespace hosted::realtime {
namespace {

using testing::Recorder;
using Calls = std::vector<std::string>;

class OfflineClientTest : public ::testing::Test {
 protected:
  // The recorder is declared after the client, but its address is taken in the constructor body,
  // when all three members exist.
  OfflineClientTest() : client(nullptr, clock.Fn()) { client.AddCallbackTarget(&recorder); }

  // Declared first because the client's initializer calls clock.Fn(), and members are built in
  // declaration order.
  net::ManualClock clock;
  RealtimeClient client;
  Recorder recorder;
};

TEST_F(OfflineClientTest, WholeOfflineSessionNeedsNoService) {
  client.Settings().startInOfflineMode = true;
  ASSERT_TRUE(client.ConnectUsingSettings());
  EXPECT_TRUE(client.IsConnected());
  EXPECT_TRUE(client.OfflineMode());
  EXPECT_TRUE(client.IsMasterClient());
  EXPECT_EQ(client.LocalPlayer().actorNumber, 1);
  EXPECT_TRUE(recorder.calls.empty()) << "callbacks come only from Service()";
  // The first call delivers the queued callback; the second must add nothing to it.
  client.Service();
  client.Service();
  EXPECT_EQ(recorder.Take(), (Calls{"ConnectedToMaster"}));

  RoomOptions options;
  options.maxPlayers = 1;
  options.isVisible = false;
  options.customRoomProperties["QuestionType"] = 1;
  ASSERT_TRUE(client.CreateRoom("RoomOffline", options, TypedLobby::Default()));
  client.Service();
  EXPECT_EQ(recorder.Take(), (Calls{"CreatedRoom", "JoinedRoom"}));
  ASSERT_NE(client.CurrentRoom(), nullptr);
  EXPECT_EQ(client.CurrentRoom()->name, "RoomOffline");
  EXPECT_EQ(client.CurrentRoom()->PlayerCount(), 1);
  ASSERT_NE(client.CurrentRoom()->GetInt("QuestionType"), nullptr);
  EXPECT_EQ(*client.CurrentRoom()->GetInt("QuestionType"), 1);

  int received = 0;
  // The listener holds a reference to a local, so Service() may run only while this test body is
  // active.
  client.AddEventListener([&](const EventData&) { ++received; });
  EXPECT_TRUE(client.RaiseEvent(4, std::any(7), RaiseEventOptions{ReceiverGroup::All},
                                SendOptions::SendReliable()));
  client.Service();
  EXPECT_EQ(received, 0) << "offline events are the caller's to post locally";

  ASSERT_TRUE(client.LeaveRoom(false));
  client.Service();
  EXPECT_EQ(recorder.Take(), (Calls{"LeftRoom", "ConnectedToMaster"}));
  EXPECT_TRUE(client.IsMasterClient()) << "offline, the client is master even outside a room";

  ASSERT_TRUE(client.CreateRoom("RoomOffline", options, TypedLobby::Default()));
  client.Service();
  // The result is dropped on purpose: it clears the creation callbacks so that the next comparison
  // holds just those of the disconnect.
  recorder.Take();
  client.Disconnect();
  // The state changes inside Disconnect() itself, before any Service(); just the callbacks wait.
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.InRoom());
  client.Disconnect();  // a second call is a no-op
  client.Service();
  EXPECT_EQ(recorder.Take(), (Calls{"LeftRoom", "Disconnected:ClientRequested"}));
  // The repeated call above came while the callbacks were still queued. This one comes after their
  // delivery and must queue nothing either.
  client.Disconnect();
  client.Service();
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(OfflineClientTest, OnlineConnectWithoutAnyServiceFailsOnce) {
  // Offline mode is not set, so this takes the online path. The call still returns true although
  // there is no transport, and the failure arrives later as a callback.
  ASSERT_TRUE(client.ConnectUsingSettings());
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.IsMasterClient());
  // Outside a room the online actor number is -1, where an offline connect gives 1.
  EXPECT_EQ(client.LocalPlayer().actorNumber, -1);
  client.Service();
  client.Service();
  EXPECT_EQ(recorder.Take(), (Calls{"Disconnected:ConnectFailed"}));
  EXPECT_EQ(client.State(), ClientState::Disconnected);
  EXPECT_FALSE(client.RaiseEvent(1, {}, {}, {}));
}

TEST_F(OfflineClientTest, RequestsThatAreNotAllowedFailThroughTheirCallback) {
  EXPECT_FALSE(client.CreateRoom("r", {}, {})) << "disconnected: nothing to send";
  client.SetOfflineMode(true);
  ASSERT_TRUE(client.ConnectUsingSettings());
  EXPECT_FALSE(client.ConnectUsingSettings()) << "already connected";
  // No Service() has run since connecting, so ConnectedToMaster is still queued. The create is
  // accepted all the same, because requests look at the state and not at delivered callbacks.
  ASSERT_TRUE(client.CreateRoom("r", {}, {}));
  // The client is in room "r" by now. This and the two joins below return false and also queue a
  // failure with code 1, whereas the create while disconnected and the second connect leave no
  // callback at all.
  EXPECT_FALSE(client.CreateRoom("other", {}, {}));
  EXPECT_FALSE(client.JoinRoom("other"));
  EXPECT_FALSE(client.JoinRandomRoom("", 2, MatchmakingMode::FillRoom, {}));
  client.Service();
  EXPECT_EQ(
      recorder.Take(),
      (Calls{"ConnectedToMaster", "CreatedRoom", "JoinedRoom", "CreateRoomFailed:1:not allowed",
             "JoinRoomFailed:1:not allowed", "JoinRandomFailed:1:not allowed"}));
}

TEST_F(OfflineClientTest, ReconnectingFromInsideOnDisconnectedWorks) {
  struct Reconnector : RealtimeCallbackTarget {
    RealtimeClient* client = nullptr;
    // Runs inside the dispatch of Service(), so the client has to accept a new connect while it is
    // still handing out callbacks.
    void OnDisconnected(DisconnectCause) override { client->ConnectUsingSettings(); }
  } reconnector;
  reconnector.client = &client;
  // The fixture registered the recorder first, so it notes the disconnect before this target
  // reconnects.
  client.AddCallbackTarget(&reconnector);
  client.SetOfflineMode(true);
  client.ConnectUsingSettings();
  client.Service();
  client.Disconnect();
  client.Service();
  EXPECT_TRUE(client.IsConnected());
  // The sequence is compared after this extra call, so the test does not fix which of the two
  // Service() calls brings the second ConnectedToMaster.
  client.Service();
  EXPECT_EQ(recorder.Take(),
            (Calls{"ConnectedToMaster", "Disconnected:ClientRequested", "ConnectedToMaster"}));
}

TEST_F(OfflineClientTest, SwitchingOfflineModeOffClearsStartInOfflineMode) {
  client.Settings().startInOfflineMode = true;
  client.ConnectUsingSettings();
  client.Service();
  client.SetOfflineMode(false);  // connected: disconnects first
  EXPECT_FALSE(client.IsConnected());
  // If the setting survived, the ConnectUsingSettings() below would go offline again and never
  // reach ConnectFailed.
  EXPECT_FALSE(client.Settings().startInOfflineMode);
  EXPECT_FALSE(client.IsMasterClient());
  client.Service();
  client.ConnectUsingSettings();  // now online, and there is no service
  client.Service();
  EXPECT_EQ(recorder.Take(), (Calls{"ConnectedToMaster", "Disconnected:ClientRequested",
                                    "Disconnected:ConnectFailed"}));
}

// The rules every callback follows: registration order, changes during a dispatch apply from
// the next callback on, and destroyed targets are never called.
TEST_F(OfflineClientTest, CallbackTargetRules) {
  // One list shared by the four targets, so it shows their order relative to each other.
  std::vector<std::string> order;
  struct Named : RealtimeCallbackTarget {
    std::string name;
    std::vector<std::string>* out = nullptr;
    std::function<void()> onJoined;
    void OnCreatedRoom() override { out->push_back(name + ":Created"); }
    void OnJoinedRoom() override {
      out->push_back(name + ":Joined");
      if (onJoined) onJoined();
    }
  };
  auto a = std::make_unique<Named>();
  auto b = std::make_unique<Named>();
  auto c = std::make_unique<Named>();
  auto late = std::make_unique<Named>();
  for (auto* n : {a.get(), b.get(), c.get(), late.get()}) n->out = &order;
  a->name = "a";
  b->name = "b";
  c->name = "c";
  late->name = "late";
  client.RemoveCallbackTarget(&recorder);
  client.AddCallbackTarget(a.get());
  client.AddCallbackTarget(b.get());
  client.AddCallbackTarget(a.get());  // already there: stays first
  client.AddCallbackTarget(c.get());
  // During "Joined": a adds `late`, removes b (which still gets this callback) and destroys c.
  a->onJoined = [&] {
    client.AddCallbackTarget(late.get());
    client.RemoveCallbackTarget(b.get());
    // c was registered after a, so its turn in this same dispatch is still to come when it dies.
    // The expected list therefore has "c:Created" but no "c:Joined".
    c.reset();
  };
  client.SetOfflineMode(true);
  client.ConnectUsingSettings();
  client.CreateRoom("r", {}, {});
  client.Service();
  EXPECT_EQ(order, (Calls{"a:Created", "b:Created", "c:Created", "a:Joined", "b:Joined"}));
  order.clear();
  // Otherwise the second join would add, remove and reset once more.
  a->onJoined = nullptr;
  client.LeaveRoom(false);
  client.Service();
  client.CreateRoom("r", {}, {});
  client.Service();
  EXPECT_EQ(order, (Calls{"a:Created", "late:Created", "a:Joined", "late:Joined"}));
}

TEST_F(OfflineClientTest, DestroyedTargetIsSkippedEvenIfNeverRemoved) {
  auto gone = std::make_unique<Recorder>();
  client.AddCallbackTarget(gone.get());
  gone.reset();
  client.SetOfflineMode(true);
  client.ConnectUsingSettings();
  client.Service();  // would crash or trip the sanitizer if the dead target were called
  EXPECT_EQ(recorder.Take(), (Calls{"ConnectedToMaster"}));
}

TEST_F(OfflineClientTest, SceneLoadHoldsTheQueueUntilTheNewScreenIsReady) {
  std::vector<std::string> loads;
  bool ready = false;
  // The first function starts a load and the second is polled for readiness. Clearing the flag
  // inside the load is what makes the hold begin.
  client.SetSceneLoader(SceneLoader{[&](const std::string& s) {
                                      loads.push_back(s);
                                      ready = false;
                                    },
                                    [&] { return ready; }});
  client.SetOfflineMode(true);
  client.ConnectUsingSettings();
  client.CreateRoom("r", {}, {});
  client.Service();
  recorder.Take();
  client.LoadLevel("SceneOnlineTrueFalse");
  EXPECT_EQ(loads, (Calls{"SceneOnlineTrueFalse"}));
  EXPECT_TRUE(client.IsHoldingForScene());
  // Requests are still accepted during the hold; what waits is the delivery of their callbacks.
  client.LeaveRoom(false);
  client.Service();
  client.Service();
  EXPECT_TRUE(recorder.calls.empty()) << "held back while the screen is loading";
  ready = true;
  // One call both ends the hold and delivers what had piled up.
  client.Service();
  EXPECT_FALSE(client.IsHoldingForScene());
  EXPECT_EQ(recorder.Take(), (Calls{"LeftRoom", "ConnectedToMaster"}));
}

TEST_F(OfflineClientTest, SceneHoldEndsAfterItsLimitWhenTheScreenNeverReports) {
  base::LogCapture log;
  client.SetSceneLoader(SceneLoader{[](const std::string&) {}, [] { return false; }});
  client.SetOfflineMode(true);
  client.ConnectUsingSettings();
  // ConnectedToMaster has not been delivered yet, so it is the callback that the hold keeps back.
  client.LoadLevel("Broken");
  client.Service();
  EXPECT_TRUE(recorder.calls.empty());
  // Advances by exactly the limit, so the hold has to end on reaching it and not just after it.
  clock.Advance(RealtimeClient::kSceneHoldLimitMs);
  client.Service();
  EXPECT_EQ(recorder.Take(), (Calls{"ConnectedToMaster"}));
  EXPECT_TRUE(log.Contains("never reported ready"));
}

TEST_F(OfflineClientTest, CustomTypesAreRegisteredOncePerTypeAndCode) {
  struct A {};
  struct B {};
  // Registration never runs these two; they only have to fit the expected signatures.
  auto ser = [](const std::any&, std::vector<std::uint8_t>&) { return true; };
  auto de = [](std::span<const std::uint8_t>) -> std::optional<std::any> { return A{}; };
  // A takes code 77. A second code for A fails because the type is known, and B on 77 fails
  // because the code is taken. B then gets 65, which shows that A's refused attempt did not
  // reserve it.
  EXPECT_TRUE(client.RegisterType<A>(77, ser, de));
  EXPECT_FALSE(client.RegisterType<A>(65, ser, de));
  EXPECT_FALSE(client.RegisterType<B>(77, ser, de));
  EXPECT_TRUE(client.RegisterType<B>(65, ser, de));
}

}  // namespace
}  // namespace hosted::realtime

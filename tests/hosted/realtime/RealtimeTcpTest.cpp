/*
 * Plays the room flow over loopback TCP with real time, where the other tests of the client use an
 * in-process transport. Because nothing arrives at a fixed moment, the tests wait with Until() for
 * a condition and check its result before they go on. MeetInARoom brings two clients into one room
 * as the common start of the first two tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/hosted/realtime/TcpWorld.h"

namespace hosted::realtime {
namespace {

using testing::TcpWorld;
using Calls = std::vector<std::string>;

bool Has(const Calls& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

RoomOptions NormalRoom() {
  RoomOptions o;
  o.maxPlayers = 2;
  o.publishUserId = true;
  o.customRoomProperties = {
      {"C1", std::string("2")}, {"C2", std::string("Boolean")}, {"QuestionType", 0}};
  // QuestionType is a property of the room but is not exposed to the lobby, so a join filter can
  // use C1 and C2 only.
  o.customRoomPropertiesForLobby = {"C1", "C2"};
  return o;
}
const TypedLobby kOnline{"Online", LobbyType::SqlLobby};

// Two clients meet through the lobby filter and play the opening of a duel.
void MeetInARoom(TcpWorld& w, TcpWorld::Peer& a, TcpWorld::Peer& b) {
  // An ASSERT in a helper returns from the helper alone; the calling test carries on after a
  // failure here.
  ASSERT_TRUE(w.listening);
  a.client->ConnectUsingSettings();
  b.client->ConnectUsingSettings();
  ASSERT_TRUE(w.Until([&] { return a.client->IsConnected() && b.client->IsConnected(); }));
  a.client->CreateRoom("RoomTcp", NormalRoom(), kOnline);
  // The room has to exist before b asks, since a random join that finds no match fails at once
  // instead of waiting.
  ASSERT_TRUE(w.Until([&] { return a.client->InRoom(); }));
  b.client->JoinRandomRoom(R"(C1 = "2" AND C2 = "Boolean")", 2, MatchmakingMode::FillRoom, kOnline);
  // Waits for both ends: b may already be in the room while the news of it is still on its way to
  // a.
  ASSERT_TRUE(
      w.Until([&] { return b.client->InRoom() && Has(a.recorder->calls, "PlayerEntered:2"); }));
}

TEST(RealtimeTcpTest, DuelFlowOverLoopback) {
  TcpWorld w;
  auto& a = w.Add("Ann");
  auto& b = w.Add("Ben");
  std::vector<std::string> bLoads;
  bool bReady = true;
  b.client->SetSceneLoader(SceneLoader{[&](const std::string& s) {
                                         bLoads.push_back(s);
                                         bReady = false;
                                       },
                                       [&] { return bReady; }});
  // With the sync on, the LoadLevel() of the master, a, also starts the load on b.
  a.client->SetAutomaticallySyncScene(true);
  b.client->SetAutomaticallySyncScene(true);
  MeetInARoom(w, a, b);
  EXPECT_EQ(a.recorder->Take(),
            (Calls{"ConnectedToMaster", "CreatedRoom", "JoinedRoom", "PlayerEntered:2"}));
  EXPECT_EQ(b.client->CurrentRoom()->GetPlayer(1)->nickName, "Ann");

  // The load goes out before event 35, so b begins its hold before the event reaches it. In the
  // reverse order b could receive the event on the old screen.
  a.client->LoadLevel("SceneOnlineTrueFalse");
  a.client->RaiseEvent(35, std::any(std::int32_t{1000}), RaiseEventOptions{ReceiverGroup::All}, {});
  ASSERT_TRUE(w.Until([&] { return !bLoads.empty(); }));
  EXPECT_EQ(bLoads, (Calls{"SceneOnlineTrueFalse"}));
  // Here running out of time is the expected outcome, so a passing run spends the full 100 ms.
  ASSERT_FALSE(w.Until([&] { return !b.events.empty(); }, std::chrono::milliseconds(100)))
      << "held until b's screen is up";
  bReady = true;
  b.client->RaiseEvent(21, std::any(std::int32_t{2}),
                       RaiseEventOptions{ReceiverGroup::MasterClient}, {});
  // a gets two events, the echo of its own 35 and then b's 21. b gets just the 35, because 21 goes
  // to the master alone.
  ASSERT_TRUE(w.Until([&] { return b.events.size() == 1 && a.events.size() == 2; }));
  EXPECT_EQ(b.events[0].code, 35);
  EXPECT_EQ(b.events[0].sender, 1);
  EXPECT_EQ(a.events[0].code, 35) << "the echo to the sender";
  EXPECT_EQ(a.events[1].code, 21);
  EXPECT_EQ(a.events[1].sender, 2);

  b.client->Disconnect();
  ASSERT_TRUE(w.Until([&] { return Has(a.recorder->calls, "PlayerLeft:2"); }));
  EXPECT_TRUE(a.client->IsMasterClient());
  EXPECT_EQ(a.client->CurrentRoom()->PlayerCount(), 1);
}

TEST(RealtimeTcpTest, ServerGoingAwayMidRoomDisconnectsBothClients) {
  for (bool graceful : {true, false}) {
    SCOPED_TRACE(graceful ? "shut down" : "killed");
    TcpWorld w;
    auto& a = w.Add("Ann");
    auto& b = w.Add("Ben");
    MeetInARoom(w, a, b);
    // Drops the callbacks of the meeting, so the comparisons below hold those caused by the stop.
    a.recorder->Take();
    b.recorder->Take();
    w.server.Stop(graceful);
    ASSERT_TRUE(w.Until([&] { return !a.client->IsConnected() && !b.client->IsConnected(); }));
    EXPECT_EQ(a.recorder->Take(), (Calls{"LeftRoom", "Disconnected:ServerClosed"}));
    EXPECT_EQ(b.recorder->Take(), (Calls{"LeftRoom", "Disconnected:ServerClosed"}));
  }
}

TEST(RealtimeTcpTest, NoServerListeningMeansConnectFailed) {
  std::uint16_t port = 0;
  {
    TcpWorld probe;  // find a free port, then let it go
    // The number is copied out because the probe, and the server with it, is destroyed at the end
    // of this block.
    port = probe.server.Port();
  }
  auto transport = std::make_shared<net::TcpTransport>("127.0.0.1", port);
  RealtimeClient client(transport, net::SteadyMillisClock());
  testing::Recorder rec;
  client.AddCallbackTarget(&rec);
  client.ConnectUsingSettings();
  // Bounds the loop: if no callback ever comes, the test fails on an empty list after five seconds
  // instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (rec.calls.empty() && std::chrono::steady_clock::now() < deadline) {
    client.Service();
    transport->WaitForActivity(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(rec.calls, (Calls{"Disconnected:ConnectFailed"}));
}

}  // namespace
}  // namespace hosted::realtime

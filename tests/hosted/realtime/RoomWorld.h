#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hosted/net/Clock.h"
#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/realtime/RealtimeClient.h"
#include "hosted/realtime/RoomService.h"
#include "tests/hosted/realtime/Recorder.h"

namespace hosted::realtime::testing {

// One in-process room service on a manual clock, and clients attached to it.
class RoomWorld {
 public:
  explicit RoomWorld(RoomServiceSettings settings = {})
      : host(clock.Fn()), transport(std::make_shared<net::InProcessTransport>(host, clock.Fn())) {
    auto owned = std::make_unique<RoomService>(settings);
    service = owned.get();
    host.Register(std::move(owned));
  }

  struct Peer {
    std::unique_ptr<RealtimeClient> client;
    std::unique_ptr<Recorder> recorder;
    std::vector<EventData> events;
  };

  // A client with a recorder registered and an event listener that keeps every event.
  Peer& Add(const std::string& nickName) {
    auto peer = std::make_unique<Peer>();
    peer->client = std::make_unique<RealtimeClient>(transport, clock.Fn());
    peer->recorder = std::make_unique<Recorder>();
    peer->client->AddCallbackTarget(peer->recorder.get());
    Peer* raw = peer.get();
    peer->client->AddEventListener([raw](const EventData& e) { raw->events.push_back(e); });
    auto& s = peer->client->Settings();
    s.appId = "app";
    s.gameVersion = "1.0";
    s.fixedRegion = "asia";
    peer->client->SetNickName(nickName);
    peers.push_back(std::move(peer));
    return *peers.back();
  }

  // Services every client a few rounds, so requests and their answers settle.
  void Settle(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
      for (auto& p : peers) p->client->Service();
    }
  }

  // Moves time on in steps, servicing every client at each step.
  void Advance(std::int64_t ms, std::int64_t step = 100) {
    for (std::int64_t t = 0; t < ms; t += step) {
      clock.Advance(std::min(step, ms - t));
      Settle(1);
    }
    Settle();
  }

  // Connects the peer and settles until it is on the master.
  void Connect(Peer& p) {
    p.client->ConnectUsingSettings();
    Settle();
  }

  // The lobby and options of a normal two-player room of the game.
  static TypedLobby OnlineLobby() { return TypedLobby{"Online", LobbyType::SqlLobby}; }
  static RoomOptions NormalRoom(const std::string& difficulty, const std::string& type) {
    RoomOptions o;
    o.maxPlayers = 2;
    o.publishUserId = true;
    o.customRoomProperties = {
        {"C0", std::string("0123")}, {"C1", difficulty}, {"C2", type}, {"QuestionType", 0}};
    o.customRoomPropertiesForLobby = {"C1", "C2"};
    return o;
  }

  net::ManualClock clock;
  net::ServiceHost host;
  RoomService* service = nullptr;
  std::shared_ptr<net::InProcessTransport> transport;
  std::vector<std::unique_ptr<Peer>> peers;
};

}  // namespace hosted::realtime::testing

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosted/ServiceCatalog.h"
#include "hosted/net/Clock.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/net/TcpServer.h"
#include "hosted/net/TcpTransport.h"
#include "hosted/realtime/RealtimeClient.h"
#include "tests/hosted/realtime/Recorder.h"

namespace hosted::realtime::testing {

// A real server on a free loopback port and clients that reach it over TCP.
class TcpWorld {
 public:
  explicit TcpWorld(net::HostSettings hostSettings = {}, net::TcpServerSettings serverSettings = {},
                    ServiceOptions options = {})
      : host(net::SteadyMillisClock(), hostSettings), server(host, serverSettings) {
    // Registration comes before Start, because the host belongs to the server's thread from then
    // on.
    RegisterServices(host, options);
    // Port 0 lets the system pick a free port, so the transport can be built only afterwards, from
    // server.Port().
    listening = server.Listen("127.0.0.1", 0);
    server.Start();
    transport = std::make_shared<net::TcpTransport>("127.0.0.1", server.Port());
  }
  ~TcpWorld() {
    // The clients go while the server still runs, then this reference to their transport, and the
    // server stops last.
    peers.clear();
    transport.reset();
    server.Stop(false);
  }

  struct Peer {
    std::unique_ptr<RealtimeClient> client;
    std::unique_ptr<Recorder> recorder;
    std::vector<EventData> events;
  };

  Peer& Add(const std::string& nickName) {
    auto p = std::make_unique<Peer>();
    p->client = std::make_unique<RealtimeClient>(transport, net::SteadyMillisClock());
    p->recorder = std::make_unique<Recorder>();
    p->client->AddCallbackTarget(p->recorder.get());
    // Each peer lives on the heap, so this pointer stays good when the vector grows.
    Peer* raw = p.get();
    p->client->AddEventListener([raw](const EventData& e) {
      if (e.code < kFirstServiceEventCode) raw->events.push_back(e);
    });
    p->client->Settings() = RealtimeSettings{"app", "1.0", "asia", false};
    p->client->SetNickName(nickName);
    peers.push_back(std::move(p));
    return *peers.back();
  }

  // Services every client until done() holds; false after the time limit.
  bool Until(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      for (auto& p : peers) p->client->Service();
      // The condition is tested before the deadline, so even a zero limit gives it one try.
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      transport->WaitForActivity(std::chrono::milliseconds(20));
    }
  }

  net::ServiceHost host;  // touched only by the server's thread once it runs
  net::TcpServer server;
  bool listening = false;
  std::shared_ptr<net::TcpTransport> transport;
  std::vector<std::unique_ptr<Peer>> peers;
};

}  // namespace hosted::realtime::testing

#pragma once

// Two booted games that meet over real TCP: every hosted service on a TCP server in this
// process, and each game reaching it through a loopback proxy of its own, which can delay,
// swallow or cut that game's traffic. The games are stepped on the wall clock, since the
// connections' pings and silences are measured on it.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "DuelWorld.h"
#include "hosted/ServiceCatalog.h"
#include "hosted/net/Clock.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/net/TcpServer.h"
#include "hosted/net/TcpTransport.h"
#include "tests/hosted/TempDir.h"
#include "tests/support/TcpProxy.h"

namespace onlinetest {

class NetDuel : public TwoGames {
 protected:
  using Clock = std::chrono::steady_clock;

  NetDuel() : host(hosted::net::SteadyMillisClock()), server(host) {
    engine::Log::SetEnabled(std::getenv("ARENA_TEST_LOG") != nullptr);
    hosted::ServiceOptions options;
    options.dataDir = dir.Path() / "services";
    options.messaging.startPushEndpoint = false;
    hosted::RegisterServices(host, options);
    listening = server.Listen("127.0.0.1", 0);
    server.Start();
    aliceNet = std::make_unique<testsupport::TcpProxy>("127.0.0.1", server.Port());
    bobNet = std::make_unique<testsupport::TcpProxy>("127.0.0.1", server.Port());
  }
  ~NetDuel() override {
    EndGames();
    server.Stop(false);
    engine::Log::SetEnabled(true);
  }

  // Boots both games, each behind its proxy (a proxy's delay set before this applies from the
  // first byte on).
  void Boot() {
    a.Run([this] { alice = std::make_unique<BootedSide>(Through(*aliceNet), 101, "Alice", 1200); });
    b.Run([this] { bob = std::make_unique<BootedSide>(Through(*bobNet), 202, "Bob", 900); });
    next_ = Clock::now();
  }

  // Frames follow the wall clock: each starts one frame's time after the one before.
  void Tick() override {
    next_ += std::chrono::microseconds(static_cast<long long>(BootedSide::kFrame * 1e6));
    const auto now = Clock::now();
    if (next_ > now) {
      std::this_thread::sleep_until(next_);
    } else if (now - next_ > std::chrono::milliseconds(200)) {
      next_ = now;  // a slow frame is not made up for in a burst
    }
  }

  static std::shared_ptr<hosted::net::Transport> Through(const testsupport::TcpProxy& proxy) {
    return std::make_shared<hosted::net::TcpTransport>("127.0.0.1", proxy.Port());
  }

  TempDir dir;
  hosted::net::ServiceHost host;  // the server's thread alone touches it once it runs
  hosted::net::TcpServer server;
  bool listening = false;
  std::unique_ptr<testsupport::TcpProxy> aliceNet, bobNet;

 private:
  Clock::time_point next_ = Clock::now();
};

}  // namespace onlinetest

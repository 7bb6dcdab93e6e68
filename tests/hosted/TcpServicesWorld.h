#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "hosted/ServiceCatalog.h"
#include "hosted/net/Clock.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/net/TcpServer.h"
#include "hosted/net/TcpTransport.h"
#include "hosted/service/ChannelLink.h"
#include "tests/hosted/TempDir.h"

namespace hosted {

// Every service of the catalog on a real TCP server on a free loopback port, with its data in
// a temporary folder, and a transport that reaches it.
class TcpServicesWorld {
 public:
  static constexpr const char* kServerKey = "AAAAtcpTEST:0123456789abcdefghijklmnopqrstuvwxyz";
  static constexpr const char* kSenderId = "210987654321";

  TcpServicesWorld() : host(net::SteadyMillisClock()), server(host) {
    ServiceOptions options;
    options.dataDir = dir.Path() / "server";
    options.messaging.pushServerKey = kServerKey;
    options.messaging.pushSenderId = kSenderId;
    options.messaging.backendTitleId = "TITLE";
    options.messaging.chatAppId = "CHAT";
    info = options.messaging.info;
    RegisterServices(host, options);
    listening = server.Listen("127.0.0.1", 0);
    server.Start();
    transport = std::make_shared<net::TcpTransport>("127.0.0.1", server.Port());
  }
  ~TcpServicesWorld() {
    transport.reset();
    server.Stop(false);
  }

  std::function<std::shared_ptr<ServiceLink>()> Opener(std::uint16_t serviceId) {
    auto t = transport;
    return [t, serviceId] { return ChannelLink::Open(*t, serviceId); };
  }

  // Runs `step` (servicing the clients) until `done` holds; false after the limit.
  bool Until(const std::function<void()>& step, const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      step();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      transport->WaitForActivity(std::chrono::milliseconds(20));
    }
  }

  TempDir dir;
  std::shared_ptr<MessageServicesInfo> info;
  net::ServiceHost host;  // touched only by the server's thread once it runs
  net::TcpServer server;
  bool listening = false;
  std::shared_ptr<net::TcpTransport> transport;
};

}  // namespace hosted

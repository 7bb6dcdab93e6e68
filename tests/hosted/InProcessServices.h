#pragma once

#include <memory>

#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/service/ChannelLink.h"
#include "hosted/service/HostedJsonService.h"
#include "hosted/service/ServiceClock.h"

namespace hosted {

// A service host with the in-process transport, for tests. The host runs on a monotonic clock
// that tests rarely move; the services read UTC time from `utc`, which tests move freely
// (months, session lifetimes) without timing out the host's connections.
// Declare it before any client so clients are destroyed first.
struct InProcessServices {
  explicit InProcessServices(std::int64_t utcStartMs = 1'700'000'000'000)
      : utc(std::make_shared<ManualServiceClock>(utcStartMs)),
        host(hostClock.Fn()),
        transport(std::make_unique<net::InProcessTransport>(host, hostClock.Fn())) {}

  void Add(std::uint16_t id, std::shared_ptr<JsonService> service) {
    host.Register(std::make_unique<HostedJsonService>(id, std::move(service)));
  }
  std::shared_ptr<ServiceLink> Connect(std::uint16_t id) {
    return ChannelLink::Open(*transport, id);
  }
  // Moves the host's own clock (keep-alive, idle time-outs) and lets queued work flow.
  void AdvanceHost(std::int64_t ms) {
    hostClock.Advance(ms);
    transport->Pump();
  }

  net::ManualClock hostClock;
  std::shared_ptr<ManualServiceClock> utc;
  net::ServiceHost host;
  std::unique_ptr<net::InProcessTransport> transport;
};

}  // namespace hosted

#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "hosted/net/Channel.h"
#include "hosted/net/Clock.h"
#include "hosted/net/ServiceHost.h"

namespace hosted::net {

// Carries encoded frames between channels and a service host living in the same process.
// Deterministic and single-threaded: messages move only inside Pump(), in order of due time
// (send time + latency + any delay the fault hook adds), ties in send order. With auto-pump
// on (the default) every Channel::Poll pumps first, so clients that are serviced each frame
// need nothing else; tests switch it off and pump by hand. The host must outlive the
// transport and every channel opened from it.
class InProcessTransport : public Transport {
 public:
  enum class Direction { ToService, ToClient };
  // What happens to one message: dropped, delivered `copies` times, `delayMs` late.
  struct Fate {
    bool drop = false;
    int copies = 1;
    std::int64_t delayMs = 0;
  };
  using FaultHook = std::function<Fate(Direction, std::uint64_t link, const Frame&)>;

  InProcessTransport(ServiceHost& host, MillisClock clock, ChannelSettings settings = {});
  // Keeps the host alive for as long as the transport or any of its channels lives.
  InProcessTransport(std::shared_ptr<ServiceHost> host, MillisClock clock,
                     ChannelSettings settings = {});
  ~InProcessTransport() override;

  std::unique_ptr<Channel> Open() override;
  std::string Describe() const override { return "in-process"; }

  // Delivers every due message (and the replies they cause, while due), then ticks the host.
  void Pump();
  void SetAutoPump(bool on);

  // Test controls.
  void SetLatency(std::int64_t ms);
  void SetFaultHook(FaultHook hook);
  // New channels fail to connect while set.
  void SetRefuseConnections(bool refuse);
  // Every open connection ends at once without a notice, as if the network went away.
  void DropAllLinks();
  std::size_t InFlight() const;

 private:
  struct State;
  class InProcessChannel;
  std::shared_ptr<State> state_;
};

}  // namespace hosted::net

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hosted/net/Frame.h"
#include "hosted/net/ServiceHost.h"

namespace hosted::net {

// Why a channel closed.
enum class ChannelCloseCause {
  ConnectFailed,   // the service host could not be reached
  ClosedByHost,    // the host sent a closing notice (hostReason says why)
  ConnectionLost,  // the connection ended without a notice
  Silent,          // nothing heard from the host for ChannelSettings::silenceTimeoutMs
};
const char* ChannelCloseCauseName(ChannelCloseCause cause);

struct ChannelEvent {
  enum class Kind { Opened, Frame, Closed };
  Kind kind = Kind::Frame;
  Frame frame;  // Kind::Frame: a frame of a service (id >= 1)
  ChannelCloseCause cause = ChannelCloseCause::ConnectionLost;  // Kind::Closed
  CloseReason hostReason = CloseReason::PeerLeft;               // cause == ClosedByHost
  std::string detail;
};

struct ChannelSettings {
  std::int64_t pingIntervalMs = 1000;
  std::int64_t silenceTimeoutMs = 30000;
};

// A client's connection to the service host. Owned and used by one client object on the main
// thread; keep-alive pings and liveness checks are the channel's own business (the TCP channel
// runs them on its I/O thread, so a client that is not serviced for a while stays connected).
class Channel {
 public:
  virtual ~Channel() = default;
  // Queues a frame; it leaves at the next Flush (or when the channel opens, if later).
  virtual void Send(Frame frame) = 0;
  virtual void Flush() = 0;
  // The next event, if any: Opened once, then frames in arrival order, then at most one Closed.
  // Pings, pongs and closing notices are handled inside.
  virtual bool Poll(ChannelEvent& out) = 0;
  // Says goodbye to the host and ends the channel; Poll reports nothing afterwards.
  virtual void Close() = 0;
  // How long the host may stay silent before the channel closes as Silent; 0 goes back to the
  // transport's ChannelSettings::silenceTimeoutMs. Takes effect at the next liveness check.
  virtual void SetSilenceTimeout(std::int64_t ms) = 0;
};

// Opens channels to one service host.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual std::unique_ptr<Channel> Open() = 0;
  virtual std::string Describe() const = 0;
};

}  // namespace hosted::net

#pragma once

// The service host: one per server process (or one inside the game process), hosting every
// service stand-in behind one frame protocol.
//
//   Client side                         | Service side
//   Transport::Open() -> Channel         | ServiceHost host(clock);
//   channel->Send(Frame{id, type, ...})  | host.Register(std::make_unique<MyService>(...));
//   channel->Flush()                     | class MyService : public HostedService {
//   channel->Poll(event) each frame      |   bool OnFrame(conn, type, payload) override;
//                                        |   void OnConnectionClosed(conn, reason) override;
//                                        |   void Tick(nowMs) override; // Send(conn, type, bytes)
//
// - A Frame carries a service id and a message type (Frame.h); service id 0 is the host's own
//   control channel (ping, pong, closing notice), ids from 1 belong to registered services
//   (kRealtimeServiceId = 1; pick a free one for a new service).
// - Transports (InProcessTransport.h, TcpTransport.h / TcpServer.h) carry encoded frames between
//   Channels and the host; every service is reachable over every transport.
// - The host decodes each connection's byte stream, answers pings, routes each frame to the
//   service with its id and closes the connection (with a log line and a closing notice) on a
//   malformed frame, an unknown service id, or when the service's OnFrame returns false.
// - A connection that sends no whole frame (not even a ping) for its idle time-out
//   (HostSettings::idleTimeoutMs unless a service set one for it) is closed with
//   CloseReason::Timeout; bytes of an unfinished frame do not count as activity, and a frame
//   begun must be complete within HostSettings::frameDeadlineMs.
// - Time-outs are kept per connection on a timer queue: a tick costs only the connections whose
//   time is due, however many are open.
// - Not thread-safe: every call, and every callback into the services, happens on the one
//   thread that drives the host (the in-process transport's pump, or the TCP server's I/O
//   thread). Services read time only through NowMs().

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hosted/net/Clock.h"
#include "hosted/net/Frame.h"

namespace hosted::net {

using ConnectionId = std::uint64_t;

enum class CloseReason : std::uint8_t {
  PeerLeft = 0,   // the client said goodbye or its connection went away
  Timeout = 1,    // nothing heard from the client for too long
  Malformed = 2,  // the client sent a frame that does not decode or is out of range
  Shutdown = 3,   // the host is stopping
  Kicked = 4,     // a service closed the connection
};
inline constexpr std::uint8_t kMaxCloseReason = 4;
const char* CloseReasonName(CloseReason reason);

// The host's own control frames (service id 0).
namespace control {
inline constexpr std::uint16_t kServiceId = 0;
inline constexpr std::uint16_t kPing = 1;     // client -> host, empty; answered by kPong
inline constexpr std::uint16_t kPong = 2;     // host -> client, empty
inline constexpr std::uint16_t kClosing = 3;  // host -> client: u8 CloseReason, text detail
inline constexpr std::uint16_t kGoodbye = 4;  // client -> host, empty: the client is leaving
Frame Ping();
Frame Goodbye();
Frame Closing(CloseReason reason, std::string_view detail);
}  // namespace control

inline constexpr std::uint16_t kRealtimeServiceId = 1;

// Where the host writes a connection's bytes. write gets whole encoded frames; close ends the
// connection after the bytes already written.
struct ConnectionSink {
  std::function<void(std::vector<std::uint8_t>&&)> write;
  std::function<void()> close;
};

class ServiceHost;

class HostedService {
 public:
  virtual ~HostedService() = default;
  virtual std::uint16_t ServiceId() const = 0;
  virtual std::string_view ServiceName() const = 0;
  // One frame for this service. Return false when it is malformed or out of range: the host
  // then logs it and closes the connection.
  virtual bool OnFrame(ConnectionId connection, std::uint16_t type,
                       std::span<const std::uint8_t> payload) = 0;
  // The connection is gone, for any reason. Called for every registered service.
  virtual void OnConnectionClosed(ConnectionId /*connection*/, CloseReason /*reason*/) {}
  // Called on every host tick with the host's time.
  virtual void Tick(std::int64_t /*nowMs*/) {}

 protected:
  void Send(ConnectionId connection, std::uint16_t type, std::vector<std::uint8_t> payload);
  void Close(ConnectionId connection, CloseReason reason, std::string_view detail);
  std::int64_t NowMs() const;
  // The connection's idle time-out from now on (ms > 0); 0 restores the host's setting.
  void SetIdleTimeout(ConnectionId connection, std::int64_t ms);
  ServiceHost* Host() const { return host_; }

 private:
  friend class ServiceHost;
  ServiceHost* host_ = nullptr;
};

struct HostSettings {
  std::int64_t idleTimeoutMs = 30000;
  // A frame whose first bytes have arrived must be complete within this long.
  std::int64_t frameDeadlineMs = 10000;
};

class ServiceHost {
 public:
  explicit ServiceHost(MillisClock clock, HostSettings settings = {});
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // False when the id is 0 or already taken.
  bool Register(std::unique_ptr<HostedService> service);
  HostedService* FindService(std::uint16_t id) const;

  ConnectionId Open(ConnectionSink sink);
  // Bytes of the connection's stream, in any pieces.
  void Receive(ConnectionId connection, std::span<const std::uint8_t> bytes);
  // The transport saw the peer go away. No notice is written back.
  void PeerClosed(ConnectionId connection);
  // Times out silent connections and ticks every service.
  void Tick();
  // Tells every connection the host is stopping and closes them. Services are still told of
  // every closed connection, but nothing they send meanwhile reaches anybody.
  void Shutdown();
  // From now on nothing is written to any connection (the process is going down).
  void Mute() { muted_ = true; }

  void Send(ConnectionId connection, const Frame& frame);
  void Close(ConnectionId connection, CloseReason reason, std::string_view detail);
  bool IsOpen(ConnectionId connection) const;
  std::size_t ConnectionCount() const { return connections_.size(); }
  std::int64_t NowMs() const { return clock_(); }
  // A connection's idle time-out (ms > 0) in place of the host's setting; 0 restores it. The
  // hook for services that need a shorter silence limit for some connections (a match).
  void SetIdleTimeout(ConnectionId connection, std::int64_t ms);
  // When the next connection time-out is due (INT64_MAX when none is).
  std::int64_t NextDeadlineMs() const;
  std::size_t PendingTimers() const { return timers_.size(); }

 private:
  struct Connection;
  struct Timer {
    std::int64_t dueMs;
    ConnectionId connection;
    bool operator>(const Timer& other) const {
      return dueMs != other.dueMs ? dueMs > other.dueMs : connection > other.connection;
    }
  };
  void Route(Connection& connection, const Frame& frame);
  void Drop(ConnectionId connection, CloseReason reason, bool notify, std::string_view detail);
  // The connection's earliest time-out, and its place on the timer queue.
  std::int64_t DeadlineOf(const Connection& connection) const;
  void Schedule(Connection& connection);
  void RunDueTimers(std::int64_t now);

  MillisClock clock_;
  HostSettings settings_;
  std::unordered_map<std::uint16_t, std::unique_ptr<HostedService>> services_;
  std::vector<HostedService*> serviceOrder_;
  std::unordered_map<ConnectionId, std::shared_ptr<Connection>> connections_;
  // One live entry per connection (its `scheduledMs`); entries of closed connections, or
  // superseded by an earlier one, are skipped when they come up.
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  ConnectionId nextConnection_ = 1;
  bool muted_ = false;
};

}  // namespace hosted::net

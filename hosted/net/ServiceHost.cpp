/*
 * Turns incoming bytes into calls on registered services and decides when connections end. Receive
 * feeds a connection's decoder and passes whole frames to Route, which answers control frames
 * itself and gives the rest to the service with that id. Every closing meets in Drop, which
 * removes the connection before telling its sink and the services. Time-outs run only from Tick,
 * through a timer queue whose entries may be out of date and are checked against the connection
 * when they come up.
 */
#include "hosted/net/ServiceHost.h"

#include <algorithm>
#include <limits>

#include "base/Log.h"
#include "hosted/net/Wire.h"

namespace hosted::net {

const char* CloseReasonName(CloseReason reason) {
  switch (reason) {
    case CloseReason::PeerLeft:
      return "PeerLeft";
    case CloseReason::Timeout:
      return "Timeout";
    case CloseReason::Malformed:
      return "Malformed";
    case CloseReason::Shutdown:
      return "Shutdown";
    case CloseReason::Kicked:
      return "Kicked";
  }
  return "Unknown";
}

namespace control {
Frame Ping() {
  return Frame{kServiceId, kPing, {}};
}
Frame Goodbye() {
  return Frame{kServiceId, kGoodbye, {}};
}
Frame Closing(CloseReason reason, std::string_view detail) {
  Frame f{kServiceId, kClosing, {}};
  WireWriter w(f.payload);
  w.U8(static_cast<std::uint8_t>(reason));
  w.Text(detail.substr(0, 200));
  return f;
}
}  // namespace control

// With no host attached this does nothing, as do Close and SetIdleTimeout, and NowMs gives 0.
void HostedService::Send(ConnectionId connection, std::uint16_t type,
                         std::vector<std::uint8_t> payload) {
  if (host_) host_->Send(connection, Frame{ServiceId(), type, std::move(payload)});
}

void HostedService::Close(ConnectionId connection, CloseReason reason, std::string_view detail) {
  if (host_) host_->Close(connection, reason, detail);
}

void HostedService::SetIdleTimeout(ConnectionId connection, std::int64_t ms) {
  if (host_) host_->SetIdleTimeout(connection, ms);
}

std::int64_t HostedService::NowMs() const {
  return host_ ? host_->NowMs() : 0;
}

struct ServiceHost::Connection {
  ConnectionId id = 0;
  ConnectionSink sink;
  FrameDecoder decoder;
  std::int64_t lastHeardMs = 0;      // the last whole frame (or the opening)
  std::int64_t partialSinceMs = -1;  // when the unfinished frame buffered now began
  std::int64_t idleTimeoutMs = 0;    // 0: the host's setting
  std::int64_t scheduledMs = -1;     // due time of this connection's entry on the timer queue
  bool open = true;
};

ServiceHost::ServiceHost(MillisClock clock, HostSettings settings)
    : clock_(std::move(clock)), settings_(settings) {}

ServiceHost::~ServiceHost() {
  // Detaches the services before the members go, so a service that calls Send from its destructor
  // does nothing instead of reaching a half-destroyed host.
  for (auto* s : serviceOrder_) s->host_ = nullptr;
}

bool ServiceHost::Register(std::unique_ptr<HostedService> service) {
  if (!service) return false;
  const std::uint16_t id = service->ServiceId();
  if (id == control::kServiceId || services_.contains(id)) {
    base::Log::Errorf("[ServiceHost] cannot register service {} ({}): id taken", id,
                      service->ServiceName());
    return false;
  }
  service->host_ = this;
  serviceOrder_.push_back(service.get());
  services_.emplace(id, std::move(service));
  return true;
}

HostedService* ServiceHost::FindService(std::uint16_t id) const {
  auto it = services_.find(id);
  return it == services_.end() ? nullptr : it->second.get();
}

ConnectionId ServiceHost::Open(ConnectionSink sink) {
  auto c = std::make_shared<Connection>();
  c->id = nextConnection_++;
  c->sink = std::move(sink);
  c->lastHeardMs = NowMs();
  connections_.emplace(c->id, c);
  // Queued at once, so a peer that connects and never speaks still times out.
  Schedule(*c);
  return c->id;
}

void ServiceHost::Receive(ConnectionId connection, std::span<const std::uint8_t> bytes) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  std::shared_ptr<Connection> c = it->second;  // survives a close from inside a service
  const std::int64_t now = NowMs();
  c->decoder.Feed(bytes);
  Frame frame;
  bool whole = false;
  // Route may drop the connection; frames still buffered behind that one are then left unhandled.
  while (c->open) {
    const auto r = c->decoder.Next(frame);
    if (r == FrameDecoder::Result::NeedMore) break;
    if (r == FrameDecoder::Result::Error) {
      base::Log::Warningf("[ServiceHost] connection {}: {}; closing it", connection,
                          c->decoder.Error());
      Close(connection, CloseReason::Malformed, c->decoder.Error());
      break;
    }
    // Only whole frames count as activity: a peer trickling an unfinished frame stays idle.
    whole = true;
    c->lastHeardMs = now;
    Route(*c, frame);
  }
  if (!c->open) return;
  // A frame begun at 1000 keeps that start however many pieces follow, so trickling cannot push
  // its deadline back. A tail left after whole frames counts as a new frame begun now.
  if (c->decoder.Buffered() == 0) {
    c->partialSinceMs = -1;
  } else if (whole || c->partialSinceMs < 0) {
    c->partialSinceMs = now;  // a new frame has begun
    Schedule(*c);
  }
}

// The caller must keep the connection alive, since handling a frame can erase it from the table.
void ServiceHost::Route(Connection& c, const Frame& frame) {
  if (frame.service == control::kServiceId) {
    switch (frame.type) {
      case control::kPing:
        if (frame.payload.empty()) {
          Send(c.id, Frame{control::kServiceId, control::kPong, {}});
          return;
        }
        break;
      case control::kGoodbye:
        if (frame.payload.empty()) {
          Drop(c.id, CloseReason::PeerLeft, false, "goodbye");
          return;
        }
        break;
      default:
        break;
    }
    base::Log::Warningf("[ServiceHost] connection {}: bad control frame {}; closing it", c.id,
                        frame.type);
    Close(c.id, CloseReason::Malformed, "bad control frame");
    return;
  }
  HostedService* service = FindService(frame.service);
  if (!service) {
    base::Log::Warningf("[ServiceHost] connection {}: unknown service {}; closing it", c.id,
                        frame.service);
    Close(c.id, CloseReason::Malformed, "unknown service");
    return;
  }
  bool handled = false;
  try {
    handled = service->OnFrame(c.id, frame.type, frame.payload);
  } catch (const std::exception& e) {
    // Whatever a frame made a service throw ends that connection only.
    base::Log::Errorf("[ServiceHost] connection {}: {} failed on a frame of type {}: {}", c.id,
                      service->ServiceName(), frame.type, e.what());
    Close(c.id, CloseReason::Kicked, "request failed");
    return;
  }
  if (!handled) {
    base::Log::Warningf("[ServiceHost] connection {}: malformed {} frame of type {}; closing it",
                        c.id, service->ServiceName(), frame.type);
    Close(c.id, CloseReason::Malformed, "malformed frame");
  }
}

void ServiceHost::PeerClosed(ConnectionId connection) {
  Drop(connection, CloseReason::PeerLeft, false, {});
}

void ServiceHost::Close(ConnectionId connection, CloseReason reason, std::string_view detail) {
  Drop(connection, reason, true, detail);
}

void ServiceHost::Drop(ConnectionId connection, CloseReason reason, bool notify,
                       std::string_view detail) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  std::shared_ptr<Connection> c = it->second;
  // Erased before any callback: a sink or service that closes the same connection again finds
  // nothing, so the services hear of each closing once. Clearing open stops the loop in Receive.
  connections_.erase(it);
  c->open = false;
  // The closing frame goes before sink.close, so the client already knows the reason when it meets
  // the close.
  if (notify && !muted_ && c->sink.write) {
    std::vector<std::uint8_t> bytes;
    EncodeFrame(control::Closing(reason, detail), bytes);
    c->sink.write(std::move(bytes));
  }
  if (c->sink.close) c->sink.close();
  for (auto* s : serviceOrder_) s->OnConnectionClosed(connection, reason);
}

std::int64_t ServiceHost::DeadlineOf(const Connection& c) const {
  const std::int64_t idle = c.idleTimeoutMs > 0 ? c.idleTimeoutMs : settings_.idleTimeoutMs;
  // Silent for longer than the time-out: due one millisecond past it.
  std::int64_t due = c.lastHeardMs + idle + 1;
  // With 30000 idle and 10000 per frame, last heard at 1000 and a frame begun at 5000 give 31001
  // and 15001; the earlier one wins.
  if (c.partialSinceMs >= 0) due = std::min(due, c.partialSinceMs + settings_.frameDeadlineMs + 1);
  return due;
}

void ServiceHost::Schedule(Connection& c) {
  const std::int64_t due = DeadlineOf(c);
  // A later deadline is found when the earlier entry comes up; only an earlier one is queued.
  if (c.scheduledMs >= 0 && c.scheduledMs <= due) return;
  c.scheduledMs = due;
  timers_.push(Timer{due, c.id});
}

void ServiceHost::RunDueTimers(std::int64_t now) {
  while (!timers_.empty() && timers_.top().dueMs <= now) {
    const Timer timer = timers_.top();
    timers_.pop();
    auto it = connections_.find(timer.connection);
    // Skips an entry whose connection is gone or whose time is not the one in scheduledMs, as
    // happens when an earlier deadline was queued after it.
    if (it == connections_.end() || it->second->scheduledMs != timer.dueMs) continue;
    Connection& c = *it->second;
    // Must be cleared first: Schedule would otherwise take this spent entry for one still queued
    // and add nothing, leaving the connection without a timer.
    c.scheduledMs = -1;
    // Hearing from a peer does not touch the queue, so the deadline is worked out afresh: with
    // 30000 idle, an entry for 31001 whose peer spoke at 20000 moves to 50001.
    const std::int64_t due = DeadlineOf(c);
    if (due > now) {
      Schedule(c);  // heard from meanwhile
      continue;
    }
    // When both limits have passed, the unfinished frame is the reason given.
    const bool unfinished =
        c.partialSinceMs >= 0 && now > c.partialSinceMs + settings_.frameDeadlineMs;
    base::Log::Debugf("[ServiceHost] connection {} {}; closing it", c.id,
                      unfinished ? "left a frame unfinished for too long" : "silent for too long");
    Close(c.id, CloseReason::Timeout, unfinished ? "frame not completed in time" : "timeout");
  }
}

void ServiceHost::Tick() {
  const std::int64_t now = NowMs();
  // Timed-out connections go first, so services tick without them.
  RunDueTimers(now);
  for (auto* s : serviceOrder_) s->Tick(now);
}

void ServiceHost::SetIdleTimeout(ConnectionId connection, std::int64_t ms) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  // Zero or less returns to the host's setting. A shorter time-out is queued at once; a longer one
  // is found when the present entry comes up.
  it->second->idleTimeoutMs = std::max<std::int64_t>(ms, 0);
  Schedule(*it->second);
}

std::int64_t ServiceHost::NextDeadlineMs() const {
  // The top entry may be outdated, so this can be earlier than any real deadline; the Tick at that
  // time then discards or moves it.
  return timers_.empty() ? std::numeric_limits<std::int64_t>::max() : timers_.top().dueMs;
}

void ServiceHost::Shutdown() {
  const bool wasMuted = muted_;
  muted_ = false;
  std::vector<ConnectionId> ids;
  // Copied out because Drop erases from the table. Ids grow with each Open, so sorting gives the
  // order of opening.
  for (const auto& [id, c] : connections_) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  // Every notice goes out before any service hears of a closed connection.
  if (!wasMuted) {
    for (ConnectionId id : ids) {
      if (auto& c = connections_.at(id); c->sink.write) {
        std::vector<std::uint8_t> bytes;
        EncodeFrame(control::Closing(CloseReason::Shutdown, "shutdown"), bytes);
        c->sink.write(std::move(bytes));
      }
    }
  }
  // Muted so that frames services send from OnConnectionClosed are not written behind the notices.
  muted_ = true;
  for (ConnectionId id : ids) Drop(id, CloseReason::Shutdown, false, {});
  muted_ = wasMuted;
}

// Frames for closed connections vanish silently; an oversized one is logged and skipped while the
// connection stays open.
void ServiceHost::Send(ConnectionId connection, const Frame& frame) {
  if (muted_) return;
  auto it = connections_.find(connection);
  if (it == connections_.end() || !it->second->sink.write) return;
  std::vector<std::uint8_t> bytes;
  if (!EncodeFrame(frame, bytes)) {
    base::Log::Errorf("[ServiceHost] frame of service {} type {} too big; not sent", frame.service,
                      frame.type);
    return;
  }
  it->second->sink.write(std::move(bytes));
}

bool ServiceHost::IsOpen(ConnectionId connection) const {
  return connections_.contains(connection);
}

}  // namespace hosted::net

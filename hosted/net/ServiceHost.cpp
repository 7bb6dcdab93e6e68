#include "hosted/net/ServiceHost.h"

#include <algorithm>

#include "engine/core/Log.h"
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
  std::int64_t lastHeardMs = 0;
  std::int64_t idleTimeoutMs = 0;  // 0: the host's setting
  bool open = true;
};

ServiceHost::ServiceHost(MillisClock clock, HostSettings settings)
    : clock_(std::move(clock)), settings_(settings) {}

ServiceHost::~ServiceHost() {
  for (auto* s : serviceOrder_) s->host_ = nullptr;
}

bool ServiceHost::Register(std::unique_ptr<HostedService> service) {
  if (!service) return false;
  const std::uint16_t id = service->ServiceId();
  if (id == control::kServiceId || services_.contains(id)) {
    engine::Log::Errorf("[ServiceHost] cannot register service {} ({}): id taken", id,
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
  return c->id;
}

void ServiceHost::Receive(ConnectionId connection, std::span<const std::uint8_t> bytes) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  std::shared_ptr<Connection> c = it->second;  // survives a close from inside a service
  c->lastHeardMs = NowMs();
  c->decoder.Feed(bytes);
  Frame frame;
  while (c->open) {
    const auto r = c->decoder.Next(frame);
    if (r == FrameDecoder::Result::NeedMore) break;
    if (r == FrameDecoder::Result::Error) {
      engine::Log::Warningf("[ServiceHost] connection {}: {}; closing it", connection,
                            c->decoder.Error());
      Close(connection, CloseReason::Malformed, c->decoder.Error());
      break;
    }
    Route(*c, frame);
  }
}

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
    engine::Log::Warningf("[ServiceHost] connection {}: bad control frame {}; closing it", c.id,
                          frame.type);
    Close(c.id, CloseReason::Malformed, "bad control frame");
    return;
  }
  HostedService* service = FindService(frame.service);
  if (!service) {
    engine::Log::Warningf("[ServiceHost] connection {}: unknown service {}; closing it", c.id,
                          frame.service);
    Close(c.id, CloseReason::Malformed, "unknown service");
    return;
  }
  if (!service->OnFrame(c.id, frame.type, frame.payload)) {
    engine::Log::Warningf("[ServiceHost] connection {}: malformed {} frame of type {}; closing it",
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
  connections_.erase(it);
  c->open = false;
  if (notify && !muted_ && c->sink.write) {
    std::vector<std::uint8_t> bytes;
    EncodeFrame(control::Closing(reason, detail), bytes);
    c->sink.write(std::move(bytes));
  }
  if (c->sink.close) c->sink.close();
  for (auto* s : serviceOrder_) s->OnConnectionClosed(connection, reason);
}

void ServiceHost::Tick() {
  const std::int64_t now = NowMs();
  std::vector<ConnectionId> silent;
  for (const auto& [id, c] : connections_) {
    const std::int64_t limit = c->idleTimeoutMs > 0 ? c->idleTimeoutMs : settings_.idleTimeoutMs;
    if (now - c->lastHeardMs > limit) silent.push_back(id);
  }
  std::sort(silent.begin(), silent.end());
  for (ConnectionId id : silent) {
    engine::Log::Debugf("[ServiceHost] connection {} silent for too long; closing it", id);
    Close(id, CloseReason::Timeout, "timeout");
  }
  for (auto* s : serviceOrder_) s->Tick(now);
}

void ServiceHost::Shutdown() {
  const bool wasMuted = muted_;
  muted_ = false;
  std::vector<ConnectionId> ids;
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
  muted_ = true;
  for (ConnectionId id : ids) Drop(id, CloseReason::Shutdown, false, {});
  muted_ = wasMuted;
}

void ServiceHost::Send(ConnectionId connection, const Frame& frame) {
  if (muted_) return;
  auto it = connections_.find(connection);
  if (it == connections_.end() || !it->second->sink.write) return;
  std::vector<std::uint8_t> bytes;
  if (!EncodeFrame(frame, bytes)) {
    engine::Log::Errorf("[ServiceHost] frame of service {} type {} too big; not sent",
                        frame.service, frame.type);
    return;
  }
  it->second->sink.write(std::move(bytes));
}

void ServiceHost::SetIdleTimeout(ConnectionId connection, std::int64_t ms) {
  auto it = connections_.find(connection);
  if (it != connections_.end()) it->second->idleTimeoutMs = ms > 0 ? ms : 0;
}

bool ServiceHost::IsOpen(ConnectionId connection) const {
  return connections_.contains(connection);
}

}  // namespace hosted::net

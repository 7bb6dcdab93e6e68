/*
 * Adapts a message service to the host's frames. Each well-formed frame is decoded and handed to
 * the service, whose answers collect in a locked queue and go out as frames when that queue is
 * flushed: after a message, after a close and on every tick. The set of known connections decides
 * who gets open and close calls and whose answers are still sent.
 */
#include "hosted/service/HostedJsonService.h"

#include "base/Log.h"
#include "hosted/net/Frame.h"
#include "hosted/service/BoundedJson.h"

namespace hosted {

bool EncodeMessage(const Message& message, std::vector<std::uint8_t>& out) {
  out = Message::to_cbor(message);
  return out.size() <= net::kMaxPayloadBytes;
}

bool DecodeMessage(std::span<const std::uint8_t> payload, Message& out) {
  // The decoder recurses per level: unbounded nesting from a peer could exhaust the stack.
  if (!CborWithinDepth(payload)) return false;
  out = Message::from_cbor(payload.begin(), payload.end(), true, false);
  // Malformed bytes come back as a discarded value, not an exception. The root must be an object,
  // so a bare array or number is refused.
  return !out.is_discarded() && out.is_object();
}

class HostedJsonService::Queue final : public Outbox {
 public:
  void Send(SessionId session, Message message) override {
    std::lock_guard lock(mutex_);
    pending_.emplace_back(session, std::move(message));
  }
  std::vector<std::pair<SessionId, Message>> Take() {
    std::lock_guard lock(mutex_);
    // Swapping the list out keeps the lock short: encoding and sending happen without it, and a
    // message queued meanwhile waits for the next flush.
    return std::exchange(pending_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<SessionId, Message>> pending_;
};

HostedJsonService::HostedJsonService(std::uint16_t serviceId, std::shared_ptr<JsonService> service)
    : id_(serviceId), service_(std::move(service)), queue_(std::make_shared<Queue>()) {
  service_->SetOutbox(queue_);
}

HostedJsonService::~HostedJsonService() {
  // The service is shared and may outlive this adapter, so it is detached from the queue that
  // nobody would drain any more.
  service_->SetOutbox(nullptr);
}

bool HostedJsonService::OnFrame(net::ConnectionId connection, std::uint16_t type,
                                std::span<const std::uint8_t> payload) {
  Message message;
  if (type != kJsonMessageType || !DecodeMessage(payload, message)) {
    base::Log::Warningf("[{}] malformed frame of type {} ({} bytes)", service_->Name(), type,
                        payload.size());
    return false;
  }
  // A session opens with its first well-formed frame, not with the connection.
  if (known_.insert(connection).second) service_->OnOpen(connection);
  service_->OnMessage(connection, message);
  FlushOutgoing();
  return true;
}

void HostedJsonService::OnConnectionClosed(net::ConnectionId connection, net::CloseReason) {
  // A connection that never sent a well-formed frame was never opened, so it gets no close call.
  // Erasing first also means that answers queued for it during OnClose are dropped by the flush,
  // while those for other sessions go out.
  if (known_.erase(connection) == 0) return;
  service_->OnClose(connection);
  FlushOutgoing();
}

void HostedJsonService::Tick(std::int64_t) {
  FlushOutgoing();
}

void HostedJsonService::FlushOutgoing() {
  for (auto& [session, message] : queue_->Take()) {
    if (!known_.contains(session)) continue;
    std::vector<std::uint8_t> bytes;
    if (!EncodeMessage(message, bytes)) {
      base::Log::Errorf("[{}] an answer of {} bytes does not fit in a frame; dropped",
                        service_->Name(), bytes.size());
      continue;
    }
    Send(session, kJsonMessageType, std::move(bytes));
  }
}

}  // namespace hosted

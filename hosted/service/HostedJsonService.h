#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "hosted/net/ServiceHost.h"
#include "hosted/service/JsonService.h"

namespace hosted {

// Frame type of a message service: the payload is one message, encoded as CBOR.
inline constexpr std::uint16_t kJsonMessageType = 1;

// Service ids of the message services on the service host.
namespace ServiceIds {
inline constexpr std::uint16_t Backend = 2;
inline constexpr std::uint16_t Chat = 3;
inline constexpr std::uint16_t Cloud = 4;
}  // namespace ServiceIds

// Encodes a message as a frame payload; false when it would not fit in one frame.
bool EncodeMessage(const Message& message, std::vector<std::uint8_t>& out);
// Decodes a frame payload; false when it is not one well-formed message object.
bool DecodeMessage(std::span<const std::uint8_t> payload, Message& out);

// Puts a message service on the service host. Frames of the service's id carry one message
// each; a frame that does not decode closes the connection. What the service sends is queued
// (the service may send from any thread, e.g. the push endpoint's) and written out on the
// host's thread after each incoming frame and on every host tick.
class HostedJsonService final : public net::HostedService {
 public:
  HostedJsonService(std::uint16_t serviceId, std::shared_ptr<JsonService> service);
  ~HostedJsonService() override;

  std::uint16_t ServiceId() const override { return id_; }
  std::string_view ServiceName() const override { return service_->Name(); }
  bool OnFrame(net::ConnectionId connection, std::uint16_t type,
               std::span<const std::uint8_t> payload) override;
  void OnConnectionClosed(net::ConnectionId connection, net::CloseReason reason) override;
  void Tick(std::int64_t nowMs) override;

  // Writes out what the service queued (host thread only).
  void FlushOutgoing();
  // Keeps an object that feeds this service (the push endpoint) alive as long as the service
  // is hosted; it is released first when the service goes.
  void KeepAlive(std::shared_ptr<void> companion) { companions_.push_back(std::move(companion)); }

 private:
  class Queue;
  std::uint16_t id_;
  std::shared_ptr<JsonService> service_;
  std::shared_ptr<Queue> queue_;
  std::set<net::ConnectionId> known_;
  std::vector<std::shared_ptr<void>> companions_;
};

}  // namespace hosted

#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>

namespace hosted {

using Message = nlohmann::json;
// One client connection to a service, numbered by whoever hosts the service.
using SessionId = std::uint64_t;

// Where a service sends messages to its clients. Implementations queue the message and never
// call back into the service from Send, so a service may send while holding its own lock.
class Outbox {
 public:
  virtual ~Outbox() = default;
  virtual void Send(SessionId session, Message message) = 0;
};

// A service driven by messages: a state machine that knows nothing of transports, the engine
// or the game. Every entry point is safe to call from any thread (each service serialises
// itself), so the same object can sit behind the in-process queue or a network server.
class JsonService {
 public:
  virtual ~JsonService() = default;
  // The name clients address the service by ("chat", "backend", "cloud").
  virtual std::string_view Name() const = 0;
  virtual void OnOpen(SessionId /*session*/) {}
  virtual void OnMessage(SessionId session, const Message& message) = 0;
  virtual void OnClose(SessionId /*session*/) {}

  void SetOutbox(std::shared_ptr<Outbox> outbox) {
    std::lock_guard lock(outboxMutex_);
    outbox_ = std::move(outbox);
  }

 protected:
  void Send(SessionId session, Message message) {
    std::shared_ptr<Outbox> outbox;
    {
      std::lock_guard lock(outboxMutex_);
      outbox = outbox_;
    }
    if (outbox) outbox->Send(session, std::move(message));
  }

 private:
  std::mutex outboxMutex_;
  std::shared_ptr<Outbox> outbox_;
};

}  // namespace hosted

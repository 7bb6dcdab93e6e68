#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "hosted/service/JsonService.h"
#include "hosted/service/ServiceLink.h"

namespace hosted {

// The error half of an answer: a numeric code, a short name and a readable text.
struct ServiceError {
  int code = 0;
  std::string name;
  std::string message;
};

// Codes shared by every service of this layer; each service adds its own from 1000 up.
namespace ErrorCode {
inline constexpr int InvalidRequest = 1;
inline constexpr int UnknownOperation = 2;
inline constexpr int NotAuthenticated = 3;
inline constexpr int AccessDenied = 4;
inline constexpr int PayloadTooLarge = 5;
inline constexpr int ConnectionLost = 6;
inline constexpr int Internal = 7;
inline constexpr int NotFound = 8;
}  // namespace ErrorCode

// Wire form of the request/answer exchange:
//   request {"op": name, "id": n, ...arguments}
//   answer  {"re": n, "ok": true, "result": {...}} or {"re": n, "ok": false, "error": {...}}
//   event   {"ev": name, ...} (pushed by the service, no request)
namespace rpc {
Message Request(std::string_view op, std::int64_t id, Message args);
Message Ok(std::int64_t id, Message result);
Message Fail(std::int64_t id, const ServiceError& error);
Message Event(std::string_view name, Message body);
Message ErrorToJson(const ServiceError& error);
ServiceError ErrorFromJson(const Message& json);
}  // namespace rpc

// Either a result object or an error.
struct Reply {
  Message result = Message::object();
  std::optional<ServiceError> error;

  static Reply Ok(Message result = Message::object()) { return Reply{std::move(result), {}}; }
  static Reply Fail(int code, std::string name, std::string message) {
    return Reply{Message::object(), ServiceError{code, std::move(name), std::move(message)}};
  }
};

// Base of the request/answer services: checks the envelope, dispatches by operation name under
// the service's lock and sends the answer. Malformed messages are logged and answered with
// InvalidRequest when they carry an id, dropped otherwise.
class RpcService : public JsonService {
 public:
  void OnOpen(SessionId session) final;
  void OnMessage(SessionId session, const Message& message) final;
  void OnClose(SessionId session) final;

 protected:
  using Handler = std::function<Reply(SessionId, const Message& args)>;
  void Handle(std::string op, Handler handler);
  // Called under the lock.
  virtual void SessionOpened(SessionId) {}
  virtual void SessionClosed(SessionId) {}
  // Pushes an event to a session (callable from handlers).
  void Push(SessionId session, std::string_view event, Message body);

  std::recursive_mutex& Mutex() { return mutex_; }

 private:
  std::recursive_mutex mutex_;
  std::unordered_map<std::string, Handler> handlers_;
};

// Client side of the exchange: numbered calls with one callback each, and pushed events.
// Answers and events are only handed out from Pump(), on the caller's thread.
class RpcClient {
 public:
  using ResultCallback = std::function<void(const Message& result, const ServiceError* error)>;
  using EventCallback = std::function<void(const std::string& name, const Message& body)>;

  explicit RpcClient(std::shared_ptr<ServiceLink> link);
  ~RpcClient();

  void SetEventHandler(EventCallback handler) { onEvent_ = std::move(handler); }
  // Sends a call; the callback runs from a later Pump(). A closed link fails the call there.
  void Call(std::string_view op, Message args, ResultCallback done);
  // Delivers answers and events that have arrived; fails pending calls once the link is lost.
  void Pump();
  bool IsOpen() const { return link_ && link_->IsOpen(); }
  void Close();
  size_t PendingCalls() const { return pending_.size(); }

 private:
  std::shared_ptr<ServiceLink> link_;
  std::int64_t nextId_ = 1;
  std::map<std::int64_t, ResultCallback> pending_;
  std::vector<std::pair<ResultCallback, ServiceError>> failedSends_;
  EventCallback onEvent_;
};

}  // namespace hosted

namespace hosted {

// An RpcClient that opens a new connection for the next call once the current one is lost
// (the service host restarted, the network went away). Calls still waiting on a lost
// connection fail with ConnectionLost from Pump().
class ReconnectingRpcClient {
 public:
  using OpenLink = std::function<std::shared_ptr<ServiceLink>()>;
  explicit ReconnectingRpcClient(OpenLink openLink) : openLink_(std::move(openLink)) {}

  void SetEventHandler(RpcClient::EventCallback handler);
  void Call(std::string_view op, Message args, RpcClient::ResultCallback done);
  void Pump();
  // Whether the current connection is up (false before the first call).
  bool IsOpen() const { return current_ && current_->IsOpen(); }
  // Opens the connection now unless it is up; false when that fails.
  bool EnsureOpen();

 private:
  OpenLink openLink_;
  RpcClient::EventCallback onEvent_;
  std::unique_ptr<RpcClient> current_;
  std::vector<std::unique_ptr<RpcClient>> retired_;
  std::vector<RpcClient::ResultCallback> unsent_;
};

}  // namespace hosted

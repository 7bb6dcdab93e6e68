/*
 * Carries out numbered requests and answers over JSON messages, for both the service and the
 * client. OnMessage finds the handler by operation name and answers under the request's id; Call
 * stores a callback under a new id, and Pump matches the answer's "re" to it. Callbacks run from
 * Pump and not from Call, so a caller must keep pumping even to learn of a failed send.
 * ReconnectingRpcClient replaces a lost RpcClient and keeps the old one while calls are pending on
 * it. The client classes take no lock, so calls on one client must not overlap between threads.
 */
#include "hosted/service/Rpc.h"

#include "base/Log.h"

namespace hosted {
namespace rpc {

Message Request(std::string_view op, std::int64_t id, Message args) {
  // Null arguments become an empty object; any other value that is not an object is discarded,
  // since the envelope needs named members.
  if (!args.is_object()) args = Message::object();
  // "op" and "id" belong to the envelope; an argument of that name would be overwritten.
  if (args.contains("op") || args.contains("id"))
    base::Log::Errorf("[Rpc] arguments of {} use a reserved name", op);
  args["op"] = op;
  args["id"] = id;
  return args;
}

Message ErrorToJson(const ServiceError& error) {
  return {{"code", error.code}, {"name", error.name}, {"message", error.message}};
}

ServiceError ErrorFromJson(const Message& json) {
  // Each field that is missing or of the wrong type keeps its value from here: {"code": 8} gives
  // code 8 with the name "Internal" and the text "malformed error".
  ServiceError error{ErrorCode::Internal, "Internal", "malformed error"};
  if (!json.is_object()) return error;
  if (auto it = json.find("code"); it != json.end() && it->is_number_integer())
    error.code = it->get<int>();
  if (auto it = json.find("name"); it != json.end() && it->is_string())
    error.name = it->get<std::string>();
  if (auto it = json.find("message"); it != json.end() && it->is_string())
    error.message = it->get<std::string>();
  return error;
}

Message Ok(std::int64_t id, Message result) {
  return {{"re", id}, {"ok", true}, {"result", std::move(result)}};
}

Message Fail(std::int64_t id, const ServiceError& error) {
  return {{"re", id}, {"ok", false}, {"error", ErrorToJson(error)}};
}

Message Event(std::string_view name, Message body) {
  return {{"ev", name}, {"body", std::move(body)}};
}

}  // namespace rpc

// Takes no lock although OnMessage reads the table under one, so operations must be registered
// before messages can arrive. Registering a name again replaces its handler.
void RpcService::Handle(std::string op, Handler handler) {
  handlers_[std::move(op)] = std::move(handler);
}

void RpcService::OnOpen(SessionId session) {
  std::lock_guard lock(mutex_);
  SessionOpened(session);
}

void RpcService::OnClose(SessionId session) {
  std::lock_guard lock(mutex_);
  SessionClosed(session);
}

void RpcService::Push(SessionId session, std::string_view event, Message body) {
  Send(session, rpc::Event(event, std::move(body)));
}

void RpcService::OnMessage(SessionId session, const Message& message) {
  // Indexing a const JSON object with a missing key is undefined, so contains has to be asked
  // first. An id such as "7", a string, is dropped like a missing one.
  const auto* idField = message.is_object() && message.contains("id") ? &message["id"] : nullptr;
  if (!idField || !idField->is_number_integer()) {
    base::Log::Warningf("[{}] dropped a message without a request id", Name());
    return;
  }
  const std::int64_t id = idField->get<std::int64_t>();
  auto opIt = message.find("op");
  if (opIt == message.end() || !opIt->is_string()) {
    base::Log::Warningf("[{}] request {} has no operation", Name(), id);
    Send(session, rpc::Fail(id, {ErrorCode::InvalidRequest, "InvalidRequest", "no operation"}));
    return;
  }
  const std::string op = opIt->get<std::string>();
  // Held through the handler and the sending of its answer: requests run one at a time, and events
  // a handler pushes to the session go out before its answer. The mutex is recursive, so a handler
  // may lock it again.
  std::lock_guard lock(mutex_);
  auto handler = handlers_.find(op);
  if (handler == handlers_.end()) {
    base::Log::Warningf("[{}] unknown operation {}", Name(), op);
    Send(session, rpc::Fail(id, {ErrorCode::UnknownOperation, "UnknownOperation",
                                 "unknown operation " + op}));
    return;
  }
  Reply reply;
  try {
    // The handler receives the whole message, with "op" and "id" still in it.
    reply = handler->second(session, message);
  } catch (const nlohmann::json::exception& e) {
    // A field of the wrong type: the request is bad, the service carries on.
    base::Log::Warningf("[{}] rejected {}: {}", Name(), op, e.what());
    reply = Reply::Fail(ErrorCode::InvalidRequest, "InvalidRequest", "malformed arguments");
  } catch (const std::exception& e) {
    // Anything else a request could make a handler throw (a file that is not one, memory):
    // that request fails, the service and its other clients carry on.
    base::Log::Errorf("[{}] {} failed: {}", Name(), op, e.what());
    reply = Reply::Fail(ErrorCode::Internal, "Internal", "the request could not be completed");
  }
  // A set error decides the outcome; a result stored beside it is not sent.
  if (reply.error)
    Send(session, rpc::Fail(id, *reply.error));
  else
    Send(session, rpc::Ok(id, std::move(reply.result)));
}

RpcClient::RpcClient(std::shared_ptr<ServiceLink> link) : link_(std::move(link)) {}

RpcClient::~RpcClient() = default;

void RpcClient::Call(std::string_view op, Message args, ResultCallback done) {
  const std::int64_t id = nextId_++;
  if (!link_ || !link_->Send(rpc::Request(op, id, std::move(args)))) {
    // The failure is kept for the next Pump, so the callback does not run inside the caller's own
    // Call.
    failedSends_.emplace_back(
        std::move(done),
        ServiceError{ErrorCode::ConnectionLost, "ConnectionLost", "no connection to the service"});
    return;
  }
  // Storing the callback after the send is early enough: an answer that arrives during Send stays
  // in the link until Pump receives it.
  pending_[id] = std::move(done);
}

void RpcClient::Pump() {
  // Taken into a local first, because a callback may issue a call that fails too; that one joins
  // the fresh list and is reported by the next Pump.
  auto failed = std::move(failedSends_);
  failedSends_.clear();
  for (auto& [callback, error] : failed)
    if (callback) callback(Message::object(), &error);

  if (!link_) return;
  for (auto& message : link_->Receive()) {
    if (!message.is_object()) continue;
    if (auto re = message.find("re"); re != message.end() && re->is_number_integer()) {
      auto it = pending_.find(re->get<std::int64_t>());
      if (it == pending_.end()) continue;
      auto callback = std::move(it->second);
      // Removed before the callback runs, so PendingCalls no longer counts it and a second answer
      // with the same id is ignored.
      pending_.erase(it);
      if (!callback) continue;
      // A missing "ok" counts as failure, and a success without a result hands over an empty
      // object.
      if (message.value("ok", false)) {
        const auto result = message.contains("result") ? message["result"] : Message::object();
        callback(result, nullptr);
      } else {
        // Without an "error" member a null message is passed, which ErrorFromJson turns into the
        // Internal error.
        const ServiceError error =
            rpc::ErrorFromJson(message.contains("error") ? message["error"] : Message());
        callback(Message::object(), &error);
      }
    } else if (auto ev = message.find("ev"); ev != message.end() && ev->is_string()) {
      if (onEvent_)
        onEvent_(ev->get<std::string>(),
                 message.contains("body") ? message["body"] : Message::object());
    }
  }
  // Tested after the received messages were handled, so answers taken from a closed link still
  // reach their callbacks as answers; only calls left over fail.
  if (!link_->IsOpen() && !pending_.empty()) {
    auto lost = std::move(pending_);
    pending_.clear();
    const ServiceError error{ErrorCode::ConnectionLost, "ConnectionLost",
                             "the connection to the service was lost"};
    for (auto& [id, callback] : lost)
      if (callback) callback(Message::object(), &error);
  }
}

// Pending callbacks do not run here; the next Pump fails those that are still unanswered.
void RpcClient::Close() {
  if (link_) link_->Close();
}

}  // namespace hosted

namespace hosted {

void ReconnectingRpcClient::SetEventHandler(RpcClient::EventCallback handler) {
  onEvent_ = std::move(handler);
  if (current_) current_->SetEventHandler(onEvent_);
}

bool ReconnectingRpcClient::EnsureOpen() {
  if (current_ && current_->IsOpen()) return true;
  // The lost client may still owe callbacks, so it moves to the retired list for Pump to finish.
  // If opening then fails, current_ stays null and the next call tries again.
  if (current_) retired_.push_back(std::move(current_));
  auto link = openLink_ ? openLink_() : nullptr;
  if (!link) return false;
  current_ = std::make_unique<RpcClient>(std::move(link));
  current_->SetEventHandler(onEvent_);
  return true;
}

void ReconnectingRpcClient::Call(std::string_view op, Message args,
                                 RpcClient::ResultCallback done) {
  if (!EnsureOpen()) {
    unsent_.push_back(std::move(done));
    return;
  }
  current_->Call(op, std::move(args), std::move(done));
}

void ReconnectingRpcClient::Pump() {
  auto unsent = std::exchange(unsent_, {});
  const ServiceError error{ErrorCode::ConnectionLost, "ConnectionLost",
                           "the service cannot be reached"};
  for (auto& callback : unsent)
    if (callback) callback(Message::object(), &error);
  // Callbacks may issue new calls (and so replace current_): pump what exists now.
  auto retired = std::exchange(retired_, {});
  // Walks the local list, since a callback may issue a call that retires another client and so
  // grows retired_.
  for (auto& old : retired) old->Pump();
  if (current_) {
    // A callback may replace current_ during this Pump. The old client then sits in retired_,
    // which keeps the raw pointer valid, and the comparison below prevents retiring the new client
    // in its place.
    RpcClient* pumped = current_.get();
    pumped->Pump();
    if (current_.get() == pumped && !pumped->IsOpen()) retired_.push_back(std::move(current_));
  }
  for (auto& old : retired)
    if (old->PendingCalls() > 0) retired_.push_back(std::move(old));
  // Runs last, once nothing is being pumped here. A client retired during this Pump stays only if
  // it has pending calls, and is pumped again next time.
  std::erase_if(retired_, [](const auto& old) { return old && old->PendingCalls() == 0; });
}

}  // namespace hosted

/*
 * Runs one chat connection over an RpcClient and turns its replies and events into calls on a
 * ChatListener. Connect starts a session at once if a token is available, otherwise Service keeps
 * asking for one until a deadline. Service must be called repeatedly: it delivers queued notices,
 * pumps the link, notices a lost connection, completes a disconnect and hands out channel messages
 * in groups. The sending methods return whether a request was passed on; its outcome comes later,
 * during a pump. A replaced RpcClient is parked in retired_ until the end of a Service pass, since
 * it may still be running the current callback.
 */
#include "hosted/chat/ChatClient.h"

#include <chrono>

#include "base/Log.h"
#include "hosted/chat/ChatService.h"

namespace hosted {

const char* ChatStateName(ChatState state) {
  switch (state) {
    case ChatState::Uninitialized:
      return "Uninitialized";
    case ChatState::Connecting:
      return "Connecting";
    case ChatState::Connected:
      return "Connected";
    case ChatState::Disconnecting:
      return "Disconnecting";
    case ChatState::Disconnected:
      return "Disconnected";
  }
  // Reached by a value that no case names. Without a default label, compilers that warn about
  // unhandled enumerators can point out a newly added state.
  return "Unknown";
}

const char* ChatDisconnectCauseName(ChatDisconnectCause cause) {
  switch (cause) {
    case ChatDisconnectCause::None:
      return "None";
    case ChatDisconnectCause::DisconnectByClientLogic:
      return "DisconnectByClientLogic";
    case ChatDisconnectCause::InvalidAuthentication:
      return "InvalidAuthentication";
    case ChatDisconnectCause::InvalidApplication:
      return "InvalidApplication";
    case ChatDisconnectCause::ConnectionLost:
      return "ConnectionLost";
    case ChatDisconnectCause::ServiceUnavailable:
      return "ServiceUnavailable";
  }
  return "Unknown";
}

ChatClient::ChatClient(ChatListener& listener, ChatClientConfig config)
    : listener_(listener), config_(std::move(config)) {
  // Used when the configuration brings no clock. A steady clock keeps the token deadline
  // unaffected by changes to the system time.
  if (!config_.nowMs) {
    config_.nowMs = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
}

ChatClient::~ChatClient() {
  if (rpc_) rpc_->Close();
}

// Runs the notice at once inside Service and otherwise queues it for the next pass, so that
// Connect or Disconnect called from outside does not call back into the listener before it
// returns.
void ChatClient::Notify(std::function<void()> notice) {
  if (inService_)
    notice();
  else
    notices_.push_back(std::move(notice));
}

// Setting the current state again gives no notice. The state is captured by value, so after a
// Connect and a Disconnect between two passes the listener still hears Connecting and then
// Disconnecting.
void ChatClient::SetState(ChatState state) {
  if (state_ == state) return;
  state_ = state;
  Notify([this, state] { listener_.OnChatStateChange(state); });
}

bool ChatClient::Connect(const std::string& appId, const std::string& appVersion,
                         const std::string& userId) {
  // Disconnecting is not refused: a new attempt may begin before Service has completed the old
  // disconnect.
  if (state_ == ChatState::Connecting || state_ == ChatState::Connected) return false;
  if (rpc_) {
    rpc_->Close();
    retired_.push_back(std::move(rpc_));
  }
  appId_ = appId;
  appVersion_ = appVersion;
  userId_ = userId;
  cause_ = ChatDisconnectCause::None;
  // Without this, the next Service pass would complete the earlier disconnect and set the new
  // attempt to Disconnected.
  disconnectPending_ = false;
  SetState(ChatState::Connecting);
  const std::string token = config_.credentials ? config_.credentials->Get(userId) : "";
  // An empty token means none is available yet. With no credentials source it stays empty, and the
  // attempt ends at the deadline as InvalidAuthentication.
  if (token.empty()) {
    waitingForToken_ = true;
    tokenDeadline_ = Now() + config_.tokenWaitMs;
  } else {
    StartSession(token);
  }
  return true;
}

void ChatClient::StartSession(const std::string& token) {
  // Cleared first, so that later passes do not start a second session for the same attempt.
  waitingForToken_ = false;
  auto link = config_.openLink ? config_.openLink() : nullptr;
  if (!link) {
    Fail(ChatDisconnectCause::ServiceUnavailable);
    return;
  }
  rpc_ = std::make_unique<RpcClient>(std::move(link));
  rpc_->SetEventHandler(
      [this](const std::string& name, const Message& body) { OnEvent(name, body); });
  Message args{{"appId", appId_},
               {"appVersion", appVersion_},
               {"region", chatRegion},
               {"userId", userId_},
               {"token", token}};
  rpc_->Call("connect", std::move(args), [this](const Message&, const ServiceError* error) {
    // Only an attempt still in progress may be settled by this reply; in any other state it is
    // ignored.
    if (state_ != ChatState::Connecting) return;
    if (!error) {
      SetState(ChatState::Connected);
      Notify([this] { listener_.OnConnected(); });
      return;
    }
    listener_.DebugReturn(1, "connect refused: " + error->message);
    // Codes not listed, including other service errors, are reported as ServiceUnavailable.
    switch (error->code) {
      case ChatError::InvalidAuthentication:
        Fail(ChatDisconnectCause::InvalidAuthentication);
        break;
      case ChatError::InvalidApplication:
        Fail(ChatDisconnectCause::InvalidApplication);
        break;
      case ErrorCode::ConnectionLost:
        Fail(ChatDisconnectCause::ConnectionLost);
        break;
      default:
        Fail(ChatDisconnectCause::ServiceUnavailable);
        break;
    }
  });
}

// Often reached from a callback of rpc_ itself, so the client is closed and parked, not destroyed.
// The cause is stored before the notices, which inside Service run immediately.
void ChatClient::Fail(ChatDisconnectCause cause) {
  waitingForToken_ = false;
  if (rpc_) {
    rpc_->Close();
    retired_.push_back(std::move(rpc_));
  }
  cause_ = cause;
  SetState(ChatState::Disconnected);
  Notify([this] { listener_.OnDisconnected(); });
}

// Does only the first half: the link is closed here, while Service later moves to Disconnected and
// calls OnDisconnected. Called from a listener during the pump, it completes in the same pass;
// from OnGetMessages, in the next one.
void ChatClient::Disconnect(ChatDisconnectCause cause) {
  if (state_ != ChatState::Connecting && state_ != ChatState::Connected) return;
  waitingForToken_ = false;
  if (rpc_) {
    rpc_->Close();
    retired_.push_back(std::move(rpc_));
  }
  cause_ = cause;
  SetState(ChatState::Disconnecting);
  disconnectPending_ = true;
}

void ChatClient::Service() {
  inService_ = true;
  // Taken out before running, so the loop does not walk a vector that could change. The clear
  // gives the moved-from vector a definite empty state.
  auto queued = std::move(notices_);
  notices_.clear();
  for (auto& notice : queued) notice();

  // The token is tried before the deadline, so one that turns up in the last pass still counts.
  if (waitingForToken_) {
    const std::string token = config_.credentials ? config_.credentials->Get(userId_) : "";
    if (!token.empty())
      StartSession(token);
    else if (Now() >= tokenDeadline_)
      Fail(ChatDisconnectCause::InvalidAuthentication);
  }
  if (rpc_) {
    // Pump may end in a callback that reconnects; keep this client alive until it returns.
    RpcClient* current = rpc_.get();
    current->Pump();
    // A callback may have replaced or retired rpc_ during the pump; then the old link's end must
    // not fail the new attempt. Reading current remains valid because retired_ still owns it.
    if (rpc_.get() == current && !current->IsOpen() &&
        (state_ == ChatState::Connected || state_ == ChatState::Connecting))
      Fail(ChatDisconnectCause::ConnectionLost);
  }
  if (disconnectPending_) {
    disconnectPending_ = false;
    SetState(ChatState::Disconnected);
    listener_.OnDisconnected();
  }
  if (!batch_.empty()) {
    auto batch = std::move(batch_);
    batch_.clear();
    // The map sorts by channel name, so order remembers which channel came first. Messages in b,
    // a, b give one call for b with two messages and then one for a; senders and texts share the
    // same index.
    std::vector<std::string> order;
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> grouped;
    for (auto& [channel, entry] : batch) {
      auto [it, added] = grouped.try_emplace(channel);
      if (added) order.push_back(channel);
      it->second.first.push_back(std::move(entry.first));
      it->second.second.push_back(std::move(entry.second));
    }
    for (const auto& channel : order)
      listener_.OnGetMessages(channel, grouped[channel].first, grouped[channel].second);
  }
  inService_ = false;
  // The pump has returned by now, so no parked client is still running a callback and they can be
  // destroyed.
  retired_.clear();
}

void ChatClient::OnEvent(const std::string& name, const Message& body) {
  if (!body.is_object()) return;
  // A missing field or one that is not a string reads as empty text.
  auto text = [&](const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (name == "private") {
    listener_.OnPrivateMessage(text("sender"), text("message"), text("channel"));
  } else if (name == "channel") {
    // Held until the end of the pass, unlike private messages and status updates, which go out
    // during the pump. A private message can therefore reach the listener before a channel message
    // that arrived earlier in the same pass.
    batch_.push_back({text("channel"), {text("sender"), text("message")}});
  } else if (name == "status") {
    const auto status = body.value("status", 0);
    listener_.OnStatusUpdate(text("user"), status, body.value("gotMessage", false),
                             text("message"));
  }
}

// Sends a request whose success needs no answer to the listener; a failure is passed to
// DebugReturn. Uses rpc_ without a test, so callers ask CanChat first. The operation name is
// copied because the reply may come after the view's text is gone.
void ChatClient::SendCall(std::string_view op, Message args) {
  std::string name(op);
  rpc_->Call(op, std::move(args), [this, name](const Message&, const ServiceError* error) {
    if (error) listener_.DebugReturn(1, name + " failed: " + error->message);
  });
}

bool ChatClient::SendPrivateMessage(const std::string& target, const std::string& message,
                                    bool /*encrypt*/) {
  if (!CanChat() || target.empty()) return false;
  // size() counts bytes, not characters, so a UTF-8 "é" uses two. A message of exactly the limit
  // is sent.
  if (message.size() > kMaxPayloadBytes) {
    base::Log::Warningf("[ChatClient] refused to send {} bytes (limit 4 KiB)", message.size());
    return false;
  }
  SendCall("private", {{"to", target}, {"message", message}});
  return true;
}

bool ChatClient::PublishMessage(const std::string& channelName, const std::string& message) {
  if (!CanChat() || channelName.empty()) return false;
  if (message.size() > kMaxPayloadBytes) {
    base::Log::Warningf("[ChatClient] refused to publish {} bytes (limit 4 KiB)", message.size());
    return false;
  }
  SendCall("publish", {{"channel", channelName}, {"message", message}});
  return true;
}

bool ChatClient::Subscribe(const std::vector<std::string>& channels) {
  if (!CanChat() || channels.empty()) return false;
  rpc_->Call("subscribe", {{"channels", channels}},
             [this](const Message& result, const ServiceError* error) {
               if (error) {
                 listener_.DebugReturn(1, "subscribe failed: " + error->message);
                 return;
               }
               std::vector<std::string> names;
               std::vector<bool> results;
               for (const auto& n : result.value("channels", Message::array()))
                 if (n.is_string()) names.push_back(n.get<std::string>());
               // A result that is not a boolean counts as a refusal.
               for (const auto& r : result.value("results", Message::array()))
                 results.push_back(r.is_boolean() && r.get<bool>());
               listener_.OnSubscribed(names, results);
             });
  return true;
}

bool ChatClient::Unsubscribe(const std::vector<std::string>& channels) {
  if (!CanChat() || channels.empty()) return false;
  // The list is copied into the callback because the caller's vector may be gone when the reply
  // comes. The listener gets the channels as requested, not a list from the reply.
  rpc_->Call("unsubscribe", {{"channels", channels}},
             [this, channels](const Message&, const ServiceError* error) {
               if (!error) listener_.OnUnsubscribed(channels);
             });
  return true;
}

// Sends no message field at all, whereas the overload below sends one even when the text is empty.
bool ChatClient::SetOnlineStatus(int status) {
  if (!CanChat()) return false;
  SendCall("setStatus", {{"status", status}});
  return true;
}

bool ChatClient::SetOnlineStatus(int status, const std::string& message) {
  if (!CanChat() || message.size() > kMaxPayloadBytes) return false;
  SendCall("setStatus", {{"status", status}, {"message", message}});
  return true;
}

// True means the request was passed on; a later refusal shows up only through DebugReturn.
bool ChatClient::AddFriends(const std::vector<std::string>& userIds) {
  if (!CanChat() || userIds.empty()) return false;
  SendCall("addFriends", {{"users", userIds}});
  return true;
}

bool ChatClient::RemoveFriends(const std::vector<std::string>& userIds) {
  if (!CanChat() || userIds.empty()) return false;
  SendCall("removeFriends", {{"users", userIds}});
  return true;
}

}  // namespace hosted

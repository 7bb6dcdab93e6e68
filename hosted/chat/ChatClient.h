#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hosted/chat/ChatCredentials.h"
#include "hosted/service/Rpc.h"

namespace hosted {

enum class ChatState { Uninitialized, Connecting, Connected, Disconnecting, Disconnected };
const char* ChatStateName(ChatState state);

enum class ChatDisconnectCause {
  None,
  DisconnectByClientLogic,
  InvalidAuthentication,
  InvalidApplication,
  ConnectionLost,
  ServiceUnavailable,
};
const char* ChatDisconnectCauseName(ChatDisconnectCause cause);

// What the chat client reports. Every call comes from ChatClient::Service(), on the thread
// that calls it (the main thread).
class ChatListener {
 public:
  virtual ~ChatListener() = default;
  virtual void DebugReturn(int /*level*/, const std::string& /*message*/) {}
  virtual void OnChatStateChange(ChatState /*state*/) {}
  virtual void OnConnected() {}
  virtual void OnDisconnected() {}
  // Every message a channel received since the previous Service(), oldest first.
  virtual void OnGetMessages(const std::string& /*channelName*/,
                             const std::vector<std::string>& /*senders*/,
                             const std::vector<std::string>& /*messages*/) {}
  virtual void OnPrivateMessage(const std::string& /*sender*/, const std::string& /*message*/,
                                const std::string& /*channelName*/) {}
  virtual void OnSubscribed(const std::vector<std::string>& /*channels*/,
                            const std::vector<bool>& /*results*/) {}
  virtual void OnUnsubscribed(const std::vector<std::string>& /*channels*/) {}
  virtual void OnStatusUpdate(const std::string& /*user*/, int /*status*/, bool /*gotMessage*/,
                              const std::string& /*message*/) {}
};

struct ChatClientConfig {
  // Opens a new connection to the chat service (in-process or over the network).
  std::function<std::shared_ptr<ServiceLink>()> openLink;
  // Where the back-end client left the chat token of the user id.
  std::shared_ptr<ChatCredentials> credentials;
  // How long a connection attempt waits for the token to appear.
  std::int64_t tokenWaitMs = 30000;
  std::function<std::int64_t()> nowMs;  // defaults to a steady clock
};

// Client of the chat service. Calls made while connected are sent at once; what the service
// answers or pushes is handed to the listener only from Service(), which the game calls once
// per frame. Connecting needs the token the back-end issued to the user id at login.
class ChatClient {
 public:
  static constexpr size_t kMaxPayloadBytes = 4096;

  ChatClient(ChatListener& listener, ChatClientConfig config);
  ~ChatClient();
  ChatClient(const ChatClient&) = delete;
  ChatClient& operator=(const ChatClient&) = delete;

  std::string chatRegion = "EU";

  // Starts connecting; false when already connecting or connected.
  bool Connect(const std::string& appId, const std::string& appVersion, const std::string& userId);
  void Service();
  void Disconnect(ChatDisconnectCause cause = ChatDisconnectCause::DisconnectByClientLogic);

  bool CanChat() const { return state_ == ChatState::Connected; }
  ChatState State() const { return state_; }
  ChatDisconnectCause DisconnectedCause() const { return cause_; }
  const std::string& UserId() const { return userId_; }

  // Each returns false (and sends nothing) when not connected or the text is over 4 KiB.
  bool SendPrivateMessage(const std::string& target, const std::string& message,
                          bool encrypt = false);
  bool PublishMessage(const std::string& channelName, const std::string& message);
  bool Subscribe(const std::vector<std::string>& channels);
  bool Unsubscribe(const std::vector<std::string>& channels);
  bool SetOnlineStatus(int status);
  bool SetOnlineStatus(int status, const std::string& message);
  // Watches users' online status: their current status is reported at once, then changes.
  bool AddFriends(const std::vector<std::string>& userIds);
  bool RemoveFriends(const std::vector<std::string>& userIds);

 private:
  void SetState(ChatState state);
  // Runs a listener call now when inside Service(), else at the start of the next one.
  void Notify(std::function<void()> notice);
  void StartSession(const std::string& token);
  void Fail(ChatDisconnectCause cause);
  void OnEvent(const std::string& name, const Message& body);
  void SendCall(std::string_view op, Message args);
  std::int64_t Now() const { return config_.nowMs(); }

  ChatListener& listener_;
  ChatClientConfig config_;
  std::unique_ptr<RpcClient> rpc_;
  ChatState state_ = ChatState::Uninitialized;
  ChatDisconnectCause cause_ = ChatDisconnectCause::None;
  std::string appId_, appVersion_, userId_;
  bool waitingForToken_ = false;
  std::int64_t tokenDeadline_ = 0;
  bool disconnectPending_ = false;
  bool inService_ = false;
  std::vector<std::function<void()>> notices_;
  // Connections replaced during Service(), destroyed once it returns.
  std::vector<std::unique_ptr<RpcClient>> retired_;
  // Channel messages gathered during one Service(), delivered per channel at its end.
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> batch_;
};

}  // namespace hosted

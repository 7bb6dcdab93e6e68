#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cloud/Data.h"
#include "core/CloudMsgEnums.h"
#include "hosted/chat/ChatClient.h"

namespace engine {
class Engine;
}

// How the game reaches the chat service: the service wiring installs this on the engine
// (SetService) before the network controller first runs; tests install their own. The chat
// application id and version default to the real-time client's settings when left empty.
struct ChatConnectionSettings {
  std::function<std::shared_ptr<hosted::ServiceLink>()> openLink;
  std::shared_ptr<hosted::ChatCredentials> credentials;
  std::string appId;
  std::string appVersion;
  std::int64_t tokenWaitMs = 30000;

  // A chat client for `listener` on these settings, in the game's chat region and timed by the
  // engine's monotonic clock.
  std::unique_ptr<hosted::ChatClient> MakeClient(engine::Engine& engine,
                                                 hosted::ChatListener& listener) const;
  // Connects `client` as `userId` under these settings' application and version (the real-time
  // client's when left empty). False when the attempt could not start.
  bool Connect(hosted::ChatClient& client, const std::string& userId) const;
};

// When a chat client of the game may try to connect: one attempt at a time, a failed or lost
// connection tried again after a wait that doubles from 1 s to 30 s, the wait reset by a
// connection, nothing at all once the owner is quitting. Times are the owner's clock, seconds.
class ChatReconnectPacing {
 public:
  static constexpr double kFirstRetrySeconds = 1.0;
  static constexpr double kLongestRetrySeconds = 30.0;

  // Whether an attempt may start now. One asked for during the wait runs when the wait is over.
  bool BeginAttempt(double now);
  // The attempt failed or the connection was lost: try again after the next wait.
  void Failed(double now);
  void Connected();
  void Quit();
  bool Quitting() const { return quitting_; }
  // An attempt waits and its time has come (the owner starts it from its frame step).
  bool Due(double now) const { return due_ && now >= nextAttemptAt_; }

 private:
  bool quitting_ = false;
  bool due_ = false;
  double nextAttemptAt_ = 0;
  double wait_ = kFirstRetrySeconds;
};

// One connection of a game object to the chat service, as the player's chat user id. The
// client is made on the first attempt and kept for every later one. At most one attempt is in
// flight; a failed or lost connection is tried again with the pacing's back-off from the
// owner's frame step, never from inside a client callback. On every connection it sets the
// owner's online statuses, subscribes the owner's channels and registers the watched users
// again (the service forgets both when a connection closes). Every report of the client is
// then passed on to the owner, from the frame step.
class ChatConnection : public hosted::ChatListener {
 public:
  struct Options {
    // Prefix of this connection's log lines ("[ChatController]").
    std::string logTag;
    // Online statuses set, in this order, on every connection.
    std::vector<int> statuses;
    // Channels subscribed, one call each in this order, on every connection.
    std::vector<std::string> channels;
  };

  ChatConnection(hosted::ChatListener& owner, Options options);
  ~ChatConnection() override;
  ChatConnection(const ChatConnection&) = delete;
  ChatConnection& operator=(const ChatConnection&) = delete;

  // The player's chat user id: the unique id in decimal.
  static std::string OwnUserId();
  // A chat record and its message type, or nothing for a text that is neither.
  static std::optional<std::pair<Data, CloudMsgEnums::Type>> ReadRecord(const std::string& text);

  // Starts an attempt with the engine's chat settings, unless one is in flight, the connection
  // is up, the owner quits, or the back-off wait runs (then the frame step starts it once the
  // wait is over). Returns the settings when an attempt started, else null.
  const ChatConnectionSettings* Connect(engine::Engine& engine);
  // The owner's frame step: services the client (its reports arrive from here), then starts an
  // attempt whose wait is over.
  void Update(engine::Engine& engine);
  // The application quits: no attempt starts any more and the client disconnects.
  void Quit();
  // The owner goes: no attempt starts any more and the client is closed, so nothing more
  // reaches the owner.
  void Close();

  hosted::ChatClient* client() const { return client_.get(); }
  bool CanChat() const { return client_ && client_->CanChat(); }
  // Registers users for status reports: at once when connected, and on every later connection.
  void Watch(const std::vector<std::string>& userIds);
  const std::vector<std::string>& watched() const { return watched_; }
  // The channels subscribed on the next connections (an owner whose channel names are
  // settings updates them before it connects).
  void SetChannels(std::vector<std::string> channels) { options_.channels = std::move(channels); }

  // ---- Chat listener (the client's reports, passed on to the owner) -------------------------
  void DebugReturn(int level, const std::string& message) override;
  void OnChatStateChange(hosted::ChatState state) override;
  void OnConnected() override;
  void OnDisconnected() override;
  void OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                     const std::vector<std::string>& messages) override;
  void OnPrivateMessage(const std::string& sender, const std::string& message,
                        const std::string& channelName) override;
  void OnSubscribed(const std::vector<std::string>& channels,
                    const std::vector<bool>& results) override;
  void OnUnsubscribed(const std::vector<std::string>& channels) override;
  void OnStatusUpdate(const std::string& user, int status, bool gotMessage,
                      const std::string& message) override;

 private:
  double Now() const;

  hosted::ChatListener& owner_;
  Options options_;
  engine::Engine* engine_ = nullptr;
  std::unique_ptr<hosted::ChatClient> client_;
  ChatReconnectPacing pacing_;
  // Chat user ids registered for status reports.
  std::vector<std::string> watched_;
};

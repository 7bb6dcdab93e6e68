#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "hosted/service/Rpc.h"

namespace hosted {

// Error codes of the chat service (beside the shared ones of ErrorCode).
namespace ChatError {
inline constexpr int InvalidAuthentication = 2001;
inline constexpr int InvalidApplication = 2002;
inline constexpr int NotConnected = 2003;
inline constexpr int AlreadyConnected = 2004;
inline constexpr int InvalidParams = 2005;
}  // namespace ChatError

struct ChatServiceConfig {
  // When set, connections must name this application (a setting; never logged).
  std::string appId;
  // Checks a connecting user's token; the service host wires this to the back-end, which
  // issued the token at login. Without a verifier every connection is refused.
  std::function<bool(const std::string& userId, const std::string& token)> verifyToken;
};

// The hosted chat service: authenticated connections (several per user id), private messages
// to every connection of the target with a copy to the sender's own connections, channels
// without history, and an online status per user reported to the users watching it.
// Nothing is stored: a message for a user who is not connected is dropped.
class ChatService final : public RpcService {
 public:
  static constexpr size_t kMaxPayloadBytes = 4096;
  static constexpr int kStatusOffline = 0;
  static constexpr int kStatusOnline = 2;

  explicit ChatService(ChatServiceConfig config);
  std::string_view Name() const override { return "chat"; }

  // Current status of a user in a region of an application (0 when nobody is connected).
  int StatusOf(const std::string& appId, const std::string& region, const std::string& userId);

 private:
  struct Session {
    bool connected = false;
    std::string space;  // application and region
    std::string userId;
    std::set<std::string> channels;
    std::set<std::string> watching;
  };
  struct User {
    std::set<SessionId> sessions;
    int status = kStatusOffline;
    std::string message;
  };
  using Key = std::pair<std::string, std::string>;  // (space, user id or channel)

  void SessionClosed(SessionId session) override;
  Session* Connected(SessionId session, Reply& failure);
  void SetStatus(const std::string& space, const std::string& userId, int status,
                 const std::string& message, bool gotMessage);
  void ReportStatus(SessionId to, const std::string& userId, const User* user, bool gotMessage);

  Reply Connect(SessionId session, const Message& args);
  Reply PrivateMessage(SessionId session, const Message& args);
  Reply Publish(SessionId session, const Message& args);
  Reply Subscribe(SessionId session, const Message& args);
  Reply Unsubscribe(SessionId session, const Message& args);
  Reply SetOnlineStatus(SessionId session, const Message& args);
  Reply AddFriends(SessionId session, const Message& args);
  Reply RemoveFriends(SessionId session, const Message& args);

  ChatServiceConfig config_;
  std::map<SessionId, Session> sessions_;
  std::map<Key, User> users_;
  std::map<Key, std::set<SessionId>> watchers_;
  std::map<Key, std::set<SessionId>> channels_;
};

}  // namespace hosted

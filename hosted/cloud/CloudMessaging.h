#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "hosted/cloud/CloudTypes.h"
#include "hosted/service/JsonService.h"

namespace hosted {

class CloudClient;

// Push messaging: a permission request, the installation's registration token (stable across
// starts, delivered once per start after permission) and received messages.
class CloudMessaging {
 public:
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage&)>;
  using PermissionDone = std::function<void(TaskStatus, bool granted)>;

  explicit CloudMessaging(CloudClient& client) : client_(client) {}

  void RequestPermission(PermissionDone done);
  int SubscribeTokenReceived(TokenHandler handler);
  int SubscribeMessageReceived(MessageHandler handler);
  void Unsubscribe(int id);
  const std::string& Token() const { return token_; }

  // Called by the client.
  void OnEvent(const std::string& name, const Message& body);
  void Service();

 private:
  void Register(bool announce);

  CloudClient& client_;
  std::map<int, TokenHandler> tokenHandlers_;
  std::map<int, MessageHandler> messageHandlers_;
  int nextHandler_ = 1;
  bool registered_ = false;
  bool registering_ = false;
  bool announced_ = false;
  bool wanted_ = false;  // a registration failed and is retried
  std::int64_t lastAttemptMs_ = 0;
  std::string token_;
};

}  // namespace hosted

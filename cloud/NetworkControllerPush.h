#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/PushForms.h"
#include "core/CloudMsgEnums.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "hosted/cloud/CloudTypes.h"

namespace engine {
class HttpClient;
}

// The push side of the network controller, a component on the controller's object (reached
// through NetworkController::Push()). After the cloud sign-in it asks for the push permission;
// the first registration token of the installation makes a device group named after the cloud
// user id through the push service's HTTP interface, and the group key the service answers is
// kept. A push message carrying a challenge record is handled like a chat message.
//
// A push message is outside input: a record with an unknown type, a malformed id or over-long
// or control-character texts is dropped with a log line, and the rest goes through the chat
// receipt rules with the sender the push service authenticated (a send names its sender by the
// chat user id and the chat token of the back-end login). The server key, the chat token, the
// registration token, the group key and the bodies that carry them are never logged.
class NetworkControllerPush : public engine::Component {
 public:
  using TextAction = std::function<void(const std::string&)>;

  static constexpr int MSG_LIFE_TIME = 30;
  static constexpr const char* kGroupPath = "/fcm/notification";
  static constexpr const char* kSendPath = "/fcm/send";
  // Longest text member accepted from a push record, and longest answer body read.
  static constexpr std::size_t kMaxMemberLength = 128;
  static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

  // The push service's device-group and send endpoints (the host part is a setting).
  static std::string CLOUD_MSG_ADDRESS();
  static std::string CLOUD_MSG_SEND_ADDRESS();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  // Requests the push permission (after each successful sign-in); from then on the token and
  // message events are received while this component is enabled.
  void InitCloudMessage();
  void OnTokenReceived(const std::string& token);
  void OnMessageReceived(const hosted::PushMessage& message);

  // Timed routine: waits for the cloud user id, then asks for the device group of the token.
  engine::Routine CreateDeviceGroup(std::string token, TextAction done);
  // The same request through the HTTP request routine, without waiting for the user id; the
  // answer's key, if any, is stored.
  void CreateDeviceGroup(const std::string& token);
  // Stores the group key of a device-group answer; after a failed answer one further request
  // goes out with the stored token.
  void HandleCreateGroup(const std::string& answer);

  // Timed routine and HTTP-routine forms of the look-up of a group's key by the group name.
  engine::Routine GetNotificationKey(std::string userId, TextAction done);
  void RequestNotificationKey(const std::string& userId, TextAction done);

  // Sends a push carrying this player's record of `type` to a registration token or group key.
  void SendMessage(const std::string& target, CloudMsgEnums::Type type);
  void HandleResult(const std::string& answer);

  // Starts the HTTP request routine: headers set one per frame, the answer text to `done`.
  void RequestHTTP(const std::string& address, const std::string& method, const std::string& body,
                   TextAction done, std::vector<JsonHeader> headers);

  // Logs a finished platform task; true when it completed.
  static bool LogTaskCompletion(hosted::TaskStatus status, const hosted::CloudErrorInfo* error,
                                const std::string& operation);

  // The record a push message carries, or nothing when it must be dropped (logged).
  static std::optional<Data> ReadRecord(const std::map<std::string, std::string>& members);

  // The request client (null before the first request).
  engine::HttpClient* Http() { return http_.get(); }

 private:
  engine::Routine HttpRoutine(std::string address, std::string method, std::string body,
                              TextAction done, std::vector<JsonHeader> headers);
  // Stores the key of a device-group answer; false when the answer holds none.
  static bool StoreGroupKey(const std::string& answer);
  static std::vector<JsonHeader> GroupHeaders();
  static std::vector<JsonHeader> SendHeaders();
  engine::HttpClient& Client();
  void Subscribe();
  void Unsubscribe();

  std::unique_ptr<engine::HttpClient> http_;
  bool wanted_ = false;  // the permission was requested: receive the push client's events
  int tokenSubscription_ = 0;
  int messageSubscription_ = 0;
  // The stored token's one further creation request after a failed answer was made.
  bool retried_ = false;
};

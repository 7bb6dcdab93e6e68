#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosted/cloud/CloudTypes.h"
#include "hosted/service/Rpc.h"

namespace hosted {

class CloudDocuments;
class CloudStorage;
class CloudMessaging;
class RemoteConfig;

// How the device answers the push-permission request (a setting).
enum class PushPermission { Grant, Deny, Fail };

struct CloudClientConfig {
  // Opens a connection to the cloud service; called again after a connection is lost.
  std::function<std::shared_ptr<ServiceLink>()> openLink;
  // The device's data folder: the signed-in user, the push token and the remote values live
  // under "cloud/" in it.
  std::filesystem::path dataDir;
  PushPermission pushPermission = PushPermission::Grant;
  // UTC milliseconds (fetch times, cache ages); defaults to the system clock.
  std::function<std::int64_t()> nowUtcMs;
};

// Client of the hosted app platform. Every result is delivered from Service(), which the game
// calls once per frame on the main thread, so callbacks run in a frame after the request.
class CloudClient {
 public:
  using SignInDone =
      std::function<void(TaskStatus, const CloudUser* user, const CloudErrorInfo* error)>;

  explicit CloudClient(CloudClientConfig config);
  ~CloudClient();
  CloudClient(const CloudClient&) = delete;
  CloudClient& operator=(const CloudClient&) = delete;

  void Service();

  // The signed-in user, remembered in the data folder across starts until SignOut.
  std::optional<CloudUser> CurrentUser() const;
  void SignInAnonymously(SignInDone done);
  void SignOut();
  // Test hook: the next sign-in ends this way without asking the service.
  void ForceNextSignIn(TaskStatus outcome) { forcedSignIn_ = outcome; }

  CloudDocuments& Documents() { return *documents_; }
  CloudStorage& Storage() { return *storage_; }
  CloudMessaging& Messaging() { return *messaging_; }
  // The remote configuration of a named instance; "" is the default instance.
  RemoteConfig& RemoteConfigInstance(const std::string& name = "");

  // Used by the parts above.
  using Result = std::function<void(const Message& result, const CloudErrorInfo* error)>;
  // Sends a call, adding the signed-in user's credentials when `authenticated`; a call that
  // needs a user while none is signed in fails without reaching the service.
  void Call(std::string_view op, Message args, Result done, bool authenticated = true);
  // Runs `fn` at the next Service().
  void Defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
  std::int64_t NowUtcMs() const { return config_.nowUtcMs(); }
  const CloudClientConfig& Config() const { return config_; }
  std::filesystem::path CloudFolder() const { return config_.dataDir / "cloud"; }
  ReconnectingRpcClient& Rpc() { return rpc_; }

 private:
  struct Credentials {
    std::string uid;
    std::string secret;
  };
  void LoadUser();
  void SaveUser();

  CloudClientConfig config_;
  ReconnectingRpcClient rpc_;
  std::optional<Credentials> user_;
  std::optional<TaskStatus> forcedSignIn_;
  std::vector<std::function<void()>> deferred_;
  std::unique_ptr<CloudDocuments> documents_;
  std::unique_ptr<CloudStorage> storage_;
  std::unique_ptr<CloudMessaging> messaging_;
  std::map<std::string, std::unique_ptr<RemoteConfig>> remoteConfigs_;
};

// The document database: collection "users", one document per user, typed fields.
class CloudDocuments {
 public:
  using Done = std::function<void(TaskStatus, const CloudErrorInfo*)>;
  using GetDone = std::function<void(TaskStatus, const CloudDocument*, const CloudErrorInfo*)>;
  using QueryDone =
      std::function<void(TaskStatus, const std::vector<CloudDocument>&, const CloudErrorInfo*)>;

  explicit CloudDocuments(CloudClient& client) : client_(client) {}
  // Replaces the whole document.
  void Set(const std::string& collection, const std::string& id, const Fields& fields, Done done);
  // Changes only the given fields; fails when the document does not exist.
  void Update(const std::string& collection, const std::string& id, const Fields& fields,
              Done done);
  // The document, or null when it does not exist. Other users' documents show only their
  // public fields.
  void Get(const std::string& collection, const std::string& id, GetDone done);
  // Documents whose field equals the value (same type and value), in the order they were made.
  void WhereEqualTo(const std::string& collection, const std::string& field,
                    const FieldValue& value, QueryDone done);

 private:
  CloudClient& client_;
};

Message FieldValueToJson(const FieldValue& value);
std::optional<FieldValue> FieldValueFromJson(const Message& json);

}  // namespace hosted

#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Database.h"
#include "hosted/service/Rpc.h"
#include "hosted/service/ServiceClock.h"

namespace hosted {

namespace CloudError {
inline constexpr int InvalidArgument = 3001;
inline constexpr int ConfigUnavailable = 3002;
inline constexpr int UnknownToken = 3003;
}  // namespace CloudError

struct CloudServiceConfig {
  std::string databasePath = ":memory:";
  // Folder of the stored files (created when missing).
  std::filesystem::path storageFolder;
  // JSON file of the remote configuration served: {"<instance>": {"key": value, ...}, ...};
  // the default instance is named "default".
  std::filesystem::path remoteConfigFile;
  std::size_t maxObjectBytes = 1024 * 1024;
  // What one user may keep in file storage, uploads under way included.
  std::size_t quotaBytesPerUser = 4 * 1024 * 1024;
  std::size_t maxObjectsPerUser = 64;
};

// A push message waiting for, or handed to, a device.
struct PushDelivery {
  std::string token;
  std::map<std::string, std::string> data;
  std::int64_t expiresMs = 0;
  std::string from;
};

// The hosted app platform: anonymous accounts, the "users" document collection, file storage,
// push registration tokens with delivery, and remote configuration read from a JSON file.
// Every request that acts for a user carries that user's uid and secret, and the service
// checks them: a user writes only its own document and stores files only under its own uid.
class CloudService final : public RpcService {
 public:
  static constexpr std::size_t kUidLength = 28;
  static constexpr std::size_t kChunkBytes = 48 * 1024;

  CloudService(CloudServiceConfig config, std::shared_ptr<const ServiceClock> clock);
  ~CloudService() override;
  std::string_view Name() const override { return "cloud"; }

  // Delivers data to a registration token: at once to every connection holding it, else when a
  // device registers it before `ttlSeconds` have passed. False for a token never issued.
  // Safe from any thread (the push endpoint calls it from its own).
  bool DeliverPush(const std::string& token, const std::map<std::string, std::string>& data,
                   std::int64_t ttlSeconds, const std::string& from = {});
  bool IsKnownToken(const std::string& token);

  // Object paths: "<uid>/<name>", uid of [A-Za-z0-9_-] (1 to 128), name of [A-Za-z0-9_.-]
  // (1 to 64) that is neither "." nor "..". Nothing else reaches the file system.
  static bool ValidObjectPath(const std::string& path);

 private:
  struct Upload {
    std::string path;
    std::filesystem::path temp;
    std::size_t size = 0;
    std::size_t received = 0;
  };

  void SessionClosed(SessionId session) override;
  std::optional<std::string> Authenticate(const Message& args, Reply& failure);
  std::optional<std::filesystem::path> ObjectFile(const std::string& path);
  void SendPush(SessionId session, const PushDelivery& delivery);
  // Bytes and objects a user holds in storage (uploads under way included), leaving out the
  // object at `replaced`, which an upload would replace.
  std::pair<std::size_t, std::size_t> StorageUse(const std::string& uid,
                                                 const std::string& replaced) const;

  Reply SignIn(const Message& args);
  Reply CheckUser(const Message& args);
  Reply SetDocument(const Message& args, bool merge);
  Reply GetDocument(const Message& args);
  Reply Query(const Message& args);
  Reply PutBegin(SessionId session, const Message& args);
  Reply PutChunk(SessionId session, const Message& args);
  Reply PutEnd(SessionId session, const Message& args);
  Reply GetObject(const Message& args);
  Reply Register(SessionId session, const Message& args);
  Reply FetchConfig(const Message& args);

  Message ReadFields(const std::string& collection, const std::string& id, bool full);

  CloudServiceConfig config_;
  std::shared_ptr<const ServiceClock> clock_;
  std::unique_ptr<base::Database> db_;
  std::map<std::string, Upload> uploads_;  // by upload id
  std::map<SessionId, std::vector<std::string>> sessionUploads_;
  std::map<std::string, std::vector<SessionId>> tokenSessions_;
  std::vector<PushDelivery> waiting_;
  std::uint64_t nextUpload_ = 1;
  std::uint64_t nextMessage_ = 1;
};

}  // namespace hosted

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "hosted/cloud/CloudTypes.h"

namespace hosted {

class CloudClient;

// File storage: objects "<uid>/<name>" of at most 1 MiB, moved in chunks with progress.
class CloudStorage {
 public:
  static constexpr std::int64_t kMaxObjectBytes = 1024 * 1024;
  using Progress = std::function<void(const TransferProgress&)>;
  using Done = std::function<void(TaskStatus, const CloudErrorInfo*)>;

  explicit CloudStorage(CloudClient& client) : client_(client) {}
  // Uploads a local file ("file://" prefix allowed) to the object, replacing it. The service
  // accepts objects only under the signed-in user's uid.
  void PutFile(const std::string& localFile, const std::string& objectPath, Progress progress,
               Done done);
  // Downloads the object to a local file, which appears whole or not at all. A missing
  // object fails with the name "ObjectNotFound".
  void GetFile(const std::string& objectPath, const std::string& localFile, Progress progress,
               Done done);

 private:
  struct Transfer;
  void SendChunk(std::shared_ptr<Transfer> transfer);
  void FetchChunk(std::shared_ptr<Transfer> transfer);
  CloudClient& client_;
};

}  // namespace hosted

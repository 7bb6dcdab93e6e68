#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "hosted/net/ServiceHost.h"
#include "hosted/service/ServiceClock.h"

namespace hosted {

class BackendService;
class ChatService;
class CloudService;
class PushEndpoint;

// What the message services publish once started (read from any thread).
class MessageServicesInfo {
 public:
  void SetPushBaseUrl(std::string url) {
    std::lock_guard lock(mutex_);
    pushBaseUrl_ = std::move(url);
  }
  // "http://127.0.0.1:PORT" of the push endpoint; empty when it is not running.
  std::string PushBaseUrl() const {
    std::lock_guard lock(mutex_);
    return pushBaseUrl_;
  }

 private:
  mutable std::mutex mutex_;
  std::string pushBaseUrl_;
};

// Settings of the back-end, chat, cloud and push stand-ins. The identifiers and keys are
// secrets of the deployment: they come from the settings file, are never compiled in and are
// never logged. An empty title id or chat application id is not checked; without a push
// server key every push request is refused.
struct MessageServiceSettings {
  std::string backendTitleId;
  std::string chatAppId;
  std::string pushServerKey;
  std::string pushSenderId;
  std::string pushBindAddress = "127.0.0.1";
  int pushPort = 0;  // 0: any free port (see info)
  bool startPushEndpoint = true;
  // The remote configuration served; empty: "remote_config.json" in the data folder.
  std::filesystem::path remoteConfigFile;
  std::int64_t sessionLifetimeMs = 24LL * 3600 * 1000;
  // File storage one user may fill.
  std::size_t storageQuotaBytes = 4 * 1024 * 1024;
  std::shared_ptr<MessageServicesInfo> info = std::make_shared<MessageServicesInfo>();
};

// Reads the settings from a JSON object file with the members "backendTitleId", "chatAppId",
// "pushServerKey", "pushSenderId", "pushBindAddress", "pushPort", "remoteConfigFile",
// "sessionLifetimeSeconds" and "storageQuotaBytes"; members that are missing keep `defaults`. A
// missing file gives `defaults`; an unreadable one is logged and gives `defaults` too.
MessageServiceSettings LoadMessageServiceSettings(const std::filesystem::path& file,
                                                  MessageServiceSettings defaults = {});

struct MessageServices {
  std::shared_ptr<BackendService> backend;
  std::shared_ptr<ChatService> chat;
  std::shared_ptr<CloudService> cloud;
  std::shared_ptr<PushEndpoint> push;  // null when not started
};

// Registers the back-end, chat and cloud services on the host (their data in
// "services.db" and "storage/" of the data folder) and starts the push endpoint, which lives
// as long as the host. An empty data folder keeps nothing and starts no endpoint. `clock` is the
// services' UTC time (the system clock by default).
MessageServices RegisterMessageServices(net::ServiceHost& host,
                                        const std::filesystem::path& dataDir,
                                        const MessageServiceSettings& settings,
                                        std::shared_ptr<const ServiceClock> clock = nullptr);

}  // namespace hosted

// Bytes as the content of each JSON file the game and the services keep or read: the stored
// cloud user, the cached remote values, the push token, the deployment's settings, the list of
// installed games and the analytics log. Each must be read or refused, never crash a start.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/device/InstalledApps.h"
#include "hosted/ServiceCatalog.h"
#include "hosted/analytics/AnalyticsCollector.h"
#include "hosted/cloud/CloudClient.h"
#include "hosted/cloud/LocalFiles.h"
#include "hosted/cloud/RemoteConfig.h"
#include "hosted/service/MessageServices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  // Memory-backed when the system has such a folder: each run writes and reads files.
  static const std::filesystem::path root =
      (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path()) /
      ("arena-json-fuzz-" + std::to_string(getpid()));
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::error_code ec;
  std::filesystem::create_directories(root / "cloud" / "remote_config", ec);
  for (const char* name :
       {"cloud/user.json", "cloud/messaging.json", "cloud/remote_config/default.json",
        "services.json", "installed_apps.json", "analytics.jsonl"}) {
    std::ofstream(root / name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  (void)hosted::files::ReadJsonObject(root / "services.json");
  (void)hosted::LoadMessageServiceSettings(root / "services.json");
  hosted::ServerLimits limits;
  hosted::realtime::RoomServiceSettings rooms;
  hosted::LoadServerLimits(root / "services.json", limits, rooms);
  (void)hosted::AnalyticsCollector::ReadLog(root / "analytics.jsonl");
  engine::InstalledApps apps(root / "installed_apps.json");
  {
    hosted::CloudClientConfig config;
    config.dataDir = root;
    config.nowUtcMs = [] { return std::int64_t{1700000000000}; };
    hosted::CloudClient client(config);                            // reads the stored user
    hosted::RemoteConfig& remote = client.RemoteConfigInstance();  // reads the cached values
    (void)remote.Keys();
    (void)client.CurrentUser();
  }
  return 0;
}

#include "engine/device/InstalledApps.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

InstalledApps::InstalledApps(const std::filesystem::path& settingsFile) {
  std::error_code ec;
  if (!std::filesystem::exists(settingsFile, ec)) return;
  std::ifstream in(settingsFile, std::ios::binary);
  const auto json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  const auto list = json.is_object() ? json.find("packages") : json.end();
  if (json.is_discarded() || !json.is_object() || list == json.end() || !list->is_array()) {
    Log::Warningf("[Device] {} has no \"packages\" list; no app counts as installed",
                  settingsFile.string());
    return;
  }
  for (const auto& id : *list) {
    if (id.is_string()) ids_.insert(id.get<std::string>());
  }
}

void InstalledApps::SetInstalled(const std::string& packageId, bool installed) {
  if (installed) {
    ids_.insert(packageId);
  } else {
    ids_.erase(packageId);
  }
}

}  // namespace engine

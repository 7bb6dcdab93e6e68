/*
 * Fills a set of package ids from a JSON settings file and lets callers change it in memory;
 * changes are not written back. A missing file is silent, while a file of the wrong shape logs a
 * warning, and both leave the set empty.
 */
#include "engine/device/InstalledApps.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace engine {

InstalledApps::InstalledApps(const std::filesystem::path& settingsFile) {
  std::error_code ec;
  if (!std::filesystem::exists(settingsFile, ec)) return;
  // Read as bytes first: a folder or an unreadable file in its place is reported, not thrown.
  const auto text = AtomicFile::ReadText(settingsFile);
  // Unreadable text becomes JSON null and bad syntax a discarded value; neither is an object, so
  // both reach the warning below.
  const auto json =
      text ? nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false) : nlohmann::json();
  const auto list = json.is_object() ? json.find("packages") : json.end();
  if (json.is_discarded() || !json.is_object() || list == json.end() || !list->is_array()) {
    Log::Warningf("[Device] {} has no \"packages\" list; no app counts as installed",
                  settingsFile.string());
    return;
  }
  for (const auto& id : *list) {
    // Entries that are not strings are skipped, so ["com.example.app", 5] yields one id.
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

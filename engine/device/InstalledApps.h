#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace engine {

// Which other apps are installed, by package id. A desktop cannot tell, so the ids come from
// a settings file {"packages": ["com.example.app", ...]}; a missing file means none.
class InstalledApps {
 public:
  InstalledApps() = default;
  // Reads the settings file; a malformed file is logged and treated as empty.
  explicit InstalledApps(const std::filesystem::path& settingsFile);

  bool IsInstalled(const std::string& packageId) const { return ids_.count(packageId) > 0; }
  void SetInstalled(const std::string& packageId, bool installed);

 private:
  std::set<std::string> ids_;
};

}  // namespace engine

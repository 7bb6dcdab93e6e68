/*
 * Builds the full set of desktop services from one options struct and wires the ones that depend
 * on each other. Headless mode swaps the clipboard and the link launcher for in-memory ones, while
 * the other services are built the same way in both modes. An empty path option selects a default
 * location.
 */
#include "engine/device/DeviceServices.h"

namespace engine {

DeviceServices DeviceServices::CreateDesktop(const DeviceOptions& options) {
  DeviceServices d;
  // Created before the share service, which keeps this same clipboard pointer.
  d.clipboard = CreateSystemClipboard(options.headless);
  if (options.headless) {
    d.linkLauncher = std::make_shared<RecordingLinkLauncher>();
  } else {
    d.linkLauncher = std::make_shared<XdgOpenLauncher>();
  }
  d.links = std::make_shared<LinkOpener>(d.linkLauncher);
  d.vibration = std::make_shared<RecordingVibration>();
  d.share = std::make_shared<DesktopShare>(options.dataDir, d.clipboard);
  d.camera = std::make_shared<DesktopCamera>();
  d.gallery = std::make_shared<FolderGallery>(
      options.picturesDir.empty() ? FolderGallery::DefaultFolder() : options.picturesDir);
  d.installedApps = std::make_shared<InstalledApps>(options.dataDir / "installed_apps.json");
  d.network = std::make_shared<NetworkReachability>(options.networkReachable);
  d.screen = std::make_shared<ScreenInfo>();
  // Read once here, so SDL video must already run; otherwise the query gives NaN and SetDpi stores
  // 160.
  d.screen->SetDpi(ScreenInfo::QueryDisplayDpi());
  d.permissions = std::make_shared<Permissions>();
  d.firstNames = std::make_shared<FirstNames>(
      FirstNames::Load(options.firstNamesFile.empty()
                           ? std::filesystem::path(ARENA_SOURCE_DATA_DIR) / "first_names.txt"
                           : options.firstNamesFile));
  return d;
}

}  // namespace engine

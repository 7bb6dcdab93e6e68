#pragma once

#include <filesystem>
#include <memory>

#include "engine/device/Camera.h"
#include "engine/device/Clipboard.h"
#include "engine/device/FirstNames.h"
#include "engine/device/InstalledApps.h"
#include "engine/device/LinkOpener.h"
#include "engine/device/NativeAlert.h"
#include "engine/device/NetworkReachability.h"
#include "engine/device/Permissions.h"
#include "engine/device/PhotoGallery.h"
#include "engine/device/ScreenInfo.h"
#include "engine/device/ShareService.h"
#include "engine/device/Vibration.h"

namespace engine {

struct DeviceOptions {
  std::filesystem::path dataDir;         // the user's data folder (outbox/, installed_apps.json)
  bool headless = false;                 // in-memory clipboard, links recorded, not opened
  std::filesystem::path picturesDir;     // empty: the user's Pictures folder
  std::filesystem::path firstNamesFile;  // empty: first_names.txt of the game's data
  bool networkReachable = true;
};

// The device services the game reaches, each replaceable on its own (tests swap in doubles).
// `alert` stays empty until the widget layer installs its in-game modal.
struct DeviceServices {
  std::shared_ptr<IClipboard> clipboard;
  std::shared_ptr<ILinkLauncher> linkLauncher;
  std::shared_ptr<LinkOpener> links;
  std::shared_ptr<IVibration> vibration;
  std::shared_ptr<IShare> share;
  std::shared_ptr<INativeAlert> alert;
  std::shared_ptr<ICamera> camera;
  std::shared_ptr<IPhotoGallery> gallery;
  std::shared_ptr<InstalledApps> installedApps;
  std::shared_ptr<NetworkReachability> network;
  std::shared_ptr<ScreenInfo> screen;
  std::shared_ptr<Permissions> permissions;
  std::shared_ptr<FirstNames> firstNames;

  static DeviceServices CreateDesktop(const DeviceOptions& options);
};

}  // namespace engine

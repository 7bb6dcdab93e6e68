#include "engine/device/Camera.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

bool DesktopCamera::OpenSystemCamera(bool, ShotCallback) {
  Log::Warning("[Device] Camera " + kCameraNotAvailable + " on this desktop");
  return false;
}

bool DesktopCamera::Start(const std::string& deviceName) {
  Log::Warningf("[Device] Camera \"{}\" {}", deviceName, kCameraNotAvailable);
  return false;
}

bool ScriptedCamera::OpenSystemCamera(bool, ShotCallback done) {
  if (!systemShot) return false;
  // The callback runs before this call returns.
  if (done) done("", systemShot);
  return true;
}

bool ScriptedCamera::Start(const std::string& deviceName) {
  const bool known = std::any_of(devices.begin(), devices.end(),
                                 [&](const CameraDevice& d) { return d.name == deviceName; });
  // A failed start leaves a previously started device running.
  if (!known) return false;
  running_ = deviceName;
  return true;
}

std::optional<Image> ScriptedCamera::CurrentFrame() {
  if (running_.empty() || frames.empty()) return std::nullopt;
  Image frame = frames.front();
  // The last frame stays queued and repeats: frames A, B are returned as A, B, B.
  if (frames.size() > 1) frames.pop_front();
  return frame;
}

}  // namespace engine

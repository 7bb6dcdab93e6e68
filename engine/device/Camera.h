#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

struct CameraDevice {
  std::string name;
  bool frontFacing = false;
};

// The device's cameras: the system camera app and live in-app capture. Desktops have none;
// the error text given to callers is kCameraNotAvailable.
class ICamera {
 public:
  inline static const std::string kCameraNotAvailable = "not available";
  using ShotCallback = std::function<void(const std::string& error, std::optional<Image> shot)>;

  virtual ~ICamera() = default;
  // The device model as the system reports it.
  virtual std::string DeviceModel() const = 0;
  virtual std::vector<CameraDevice> Devices() const = 0;
  // Opens the system camera app; false when it cannot be opened (then `done` is not called).
  virtual bool OpenSystemCamera(bool preferFront, ShotCallback done) = 0;
  // Live capture for an in-app view.
  virtual bool Start(const std::string& deviceName) = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  // The latest live frame, or nullopt before the first one.
  virtual std::optional<Image> CurrentFrame() = 0;
};

// A desktop without cameras: every request reports "not available".
class DesktopCamera final : public ICamera {
 public:
  std::string DeviceModel() const override { return "Linux desktop"; }
  std::vector<CameraDevice> Devices() const override { return {}; }
  bool OpenSystemCamera(bool preferFront, ShotCallback done) override;
  bool Start(const std::string& deviceName) override;
  void Stop() override {}
  bool IsRunning() const override { return false; }
  std::optional<Image> CurrentFrame() override { return std::nullopt; }
};

// A camera whose devices, system-camera shot and live frames are supplied by a test.
class ScriptedCamera final : public ICamera {
 public:
  std::string model = "Test device";
  std::vector<CameraDevice> devices;
  std::optional<Image> systemShot;  // nullopt: the system camera does not open
  std::deque<Image> frames;         // each CurrentFrame() takes the next; the last one stays

  std::string DeviceModel() const override { return model; }
  std::vector<CameraDevice> Devices() const override { return devices; }
  bool OpenSystemCamera(bool preferFront, ShotCallback done) override;
  bool Start(const std::string& deviceName) override;
  void Stop() override { running_.clear(); }
  bool IsRunning() const override { return !running_.empty(); }
  const std::string& RunningDevice() const { return running_; }
  std::optional<Image> CurrentFrame() override;

 private:
  std::string running_;
};

}  // namespace engine

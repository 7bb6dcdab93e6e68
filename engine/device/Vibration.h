#pragma once

namespace engine {

// The device's vibrator. A desktop has none: vibrations are counted and logged.
class IVibration {
 public:
  virtual ~IVibration() = default;
  virtual void Vibrate() = 0;
};

class RecordingVibration final : public IVibration {
 public:
  void Vibrate() override;
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Clock.h"

namespace engine {

// Engine time of the running frame. Scaled time stops when timeScale is 0; unscaled time does
// not. Inside fixed steps deltaTime() is the fixed step.
class Time {
 public:
  explicit Time(std::shared_ptr<Clock> clock, double fixedDeltaTime);

  double time() const { return time_; }
  double deltaTime() const { return inFixed_ ? fixedDeltaTime_ : deltaTime_; }
  double unscaledTime() const { return unscaledTime_; }
  double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double timeScale() const { return timeScale_; }
  void SetTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
  double fixedDeltaTime() const { return fixedDeltaTime_; }
  // Frames begun so far; the first frame is 1.
  uint64_t frameCount() const { return frameCount_; }

  Clock::TimePoint UtcNow() const { return clock_->UtcNow(); }
  Clock::TimePoint LocalNow() const { return clock_->LocalNow(); }
  double Monotonic() const { return clock_->Monotonic(); }
  Clock& clock() const { return *clock_; }

 private:
  friend class Engine;
  void BeginFrame(double unscaledDelta);

  std::shared_ptr<Clock> clock_;
  double time_ = 0;
  double deltaTime_ = 0;
  double unscaledTime_ = 0;
  double unscaledDeltaTime_ = 0;
  double timeScale_ = 1;
  double fixedDeltaTime_;
  uint64_t frameCount_ = 0;
  bool inFixed_ = false;
};

}  // namespace engine

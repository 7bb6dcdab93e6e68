/*
 * Advances both clocks from one unscaled step, which is clamped so that neither runs backwards.
 */
#include "engine/core/Time.h"

#include <utility>

namespace engine {

Time::Time(std::shared_ptr<Clock> clock, double fixedDeltaTime)
    : clock_(std::move(clock)), fixedDeltaTime_(fixedDeltaTime) {}

void Time::BeginFrame(double unscaledDelta) {
  if (unscaledDelta < 0) unscaledDelta = 0;
  ++frameCount_;
  unscaledDeltaTime_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  // At scale 0.5, a 0.02 s step adds 0.01 s of scaled time.
  deltaTime_ = unscaledDelta * timeScale_;
  time_ += deltaTime_;
  clock_->OnFrame(unscaledDelta);
}

}  // namespace engine

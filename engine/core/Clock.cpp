#include "engine/core/Clock.h"

#include <ctime>

namespace engine {

namespace {
std::chrono::system_clock::duration ToDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(seconds));
}
}  // namespace

Clock::TimePoint SystemClock::UtcNow() const {
  return std::chrono::system_clock::now();
}

Clock::TimePoint SystemClock::LocalNow() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  return now + std::chrono::seconds(local.tm_gmtoff);
}

double SystemClock::Monotonic() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ManualClock::Advance(double seconds) {
  AdvanceUtc(seconds);
  AdvanceMonotonic(seconds);
}

void ManualClock::AdvanceUtc(double seconds) {
  utc_ += ToDuration(seconds);
}

}  // namespace engine

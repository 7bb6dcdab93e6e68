/*
 * Reads the machine's clocks for windowed runs and moves the hand-driven clock, whose wall time is
 * a base plus a running sum of seconds.
 */
#include "engine/core/Clock.h"

#include <ctime>

namespace engine {

Clock::TimePoint SystemClock::UtcNow() const {
  return std::chrono::system_clock::now();
}

Clock::TimePoint SystemClock::LocalNow() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is the offset in force at this instant, daylight saving included; at UTC+2 the
  // result lies 7200 s ahead of UtcNow.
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
  utcSeconds_ += seconds;
}

Clock::TimePoint ManualClock::UtcNow() const {
  return utcBase_ + std::chrono::round<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(utcSeconds_));
}

}  // namespace engine

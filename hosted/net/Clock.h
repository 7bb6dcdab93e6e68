#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace hosted::net {

// Milliseconds on a monotonic time line. Services and clients never read a clock
// themselves: they are handed one of these, so tests can drive time by hand.
using MillisClock = std::function<std::int64_t()>;

// The process's steady clock, for the server and real sessions only.
MillisClock SteadyMillisClock();

// A clock moved by hand (tests, benchmarks). Copies of Fn() follow the same time.
class ManualClock {
 public:
  explicit ManualClock(std::int64_t startMs = 0) : now_(std::make_shared<std::int64_t>(startMs)) {}
  std::int64_t Now() const { return *now_; }
  void Advance(std::int64_t ms) { *now_ += ms; }
  void Set(std::int64_t ms) { *now_ = ms; }
  MillisClock Fn() const {
    return [now = now_] { return *now; };
  }

 private:
  std::shared_ptr<std::int64_t> now_;
};

}  // namespace hosted::net

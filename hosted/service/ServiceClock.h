#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace hosted {

// The time a service sees: milliseconds since the Unix epoch, UTC. Injected so tests can
// move time (session expiry, month boundaries, message lifetimes) without waiting.
class ServiceClock {
 public:
  virtual ~ServiceClock() = default;
  virtual std::int64_t NowMs() const = 0;
};

class SystemServiceClock final : public ServiceClock {
 public:
  std::int64_t NowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

// A clock that only moves when told to; safe to read from any thread.
class ManualServiceClock final : public ServiceClock {
 public:
  explicit ManualServiceClock(std::int64_t startMs = 0) : now_(startMs) {}
  std::int64_t NowMs() const override { return now_.load(); }
  void SetMs(std::int64_t ms) { now_.store(ms); }
  void AdvanceMs(std::int64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::int64_t> now_;
};

// Whole months since January 1970 of a UTC time (used for calendar-month versions).
inline std::int64_t UtcMonthIndex(std::int64_t ms) {
  using namespace std::chrono;
  const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
  const year_month_day ymd(day);
  return (static_cast<int>(ymd.year()) - 1970) * 12 +
         static_cast<std::int64_t>(static_cast<unsigned>(ymd.month())) - 1;
}

}  // namespace hosted

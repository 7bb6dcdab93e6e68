#pragma once

#include <chrono>

namespace engine {

// Where wall-clock time and the monotonic clock come from. The engine never reads the system
// clocks directly; tests inject a ManualClock.
class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;

  virtual TimePoint UtcNow() const = 0;
  // Local wall time, expressed as a time point shifted by the local offset from UTC.
  virtual TimePoint LocalNow() const = 0;
  // Seconds on a monotonic clock (arbitrary origin), for measuring real absences.
  virtual double Monotonic() const = 0;
  // Called once per engine frame with the frame's unscaled step.
  virtual void OnFrame(double /*unscaledDelta*/) {}
};

// The machine's clocks (windowed runs).
class SystemClock final : public Clock {
 public:
  TimePoint UtcNow() const override;
  TimePoint LocalNow() const override;
  double Monotonic() const override;
};

// A clock moved by hand. By default every engine frame moves it by the frame's step, so wall
// time and engine time agree; Advance* moves it without frames (an absence).
class ManualClock final : public Clock {
 public:
  // 2024-01-01 12:00:00 UTC: a fixed, unremarkable start for deterministic runs.
  static constexpr std::chrono::seconds kDefaultStart{1704110400};

  explicit ManualClock(TimePoint utcStart = TimePoint(kDefaultStart)) : utcBase_(utcStart) {}

  TimePoint UtcNow() const override;
  TimePoint LocalNow() const override { return UtcNow() + localOffset_; }
  double Monotonic() const override { return monotonic_; }
  void OnFrame(double unscaledDelta) override {
    if (followFrames_) Advance(unscaledDelta);
  }

  // Moves wall time and the monotonic clock together.
  void Advance(double seconds);
  void AdvanceUtc(double seconds);
  void AdvanceMonotonic(double seconds) { monotonic_ += seconds; }
  void SetUtc(TimePoint utc) {
    utcBase_ = utc;
    utcSeconds_ = 0;
  }
  void SetLocalOffset(std::chrono::seconds offset) { localOffset_ = offset; }
  void SetFollowFrames(bool follow) { followFrames_ = follow; }

 private:
  // Steps add up as seconds from a base and are rounded once when read, so sixty steps of
  // 1/60 s make exactly one second of wall time.
  TimePoint utcBase_;
  double utcSeconds_ = 0;
  std::chrono::seconds localOffset_{0};
  double monotonic_ = 0;
  bool followFrames_ = true;
};

}  // namespace engine

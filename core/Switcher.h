#pragma once

#include <cstdint>
#include <functional>

// A cyclic index over [startValue, endValue] (carousels and selectors).
class Switcher {
 public:
  Switcher(int32_t start, int32_t end, int32_t current)
      : currentValue(current), startValue(start), endValue(end) {}

  // One step forward; past endValue it wraps to startValue. The callback gets the new value.
  int32_t Next(const std::function<void(int32_t)>& callback);
  // One step back; below 0 it wraps to endValue. The callback gets the new value.
  int32_t Prev(const std::function<void(int32_t)>& callback);

  int32_t currentValue;
  int32_t startValue;
  int32_t endValue;
};

#pragma once

#include <cmath>
#include <limits>
#include <optional>

// Guarded conversions of received or computed floats to 32-bit ints. A plain cast of NaN, an
// infinity or a value outside the int range is undefined behaviour, so every conversion of a
// value that came from outside goes through here.
namespace WholeNumber {

// The value truncated toward zero, or nothing when it is NaN, infinite or out of int range.
inline std::optional<int> Truncate(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double truncated = std::trunc(static_cast<double>(value));
  if (truncated < static_cast<double>(std::numeric_limits<int>::min()) ||
      truncated > static_cast<double>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  return static_cast<int>(truncated);
}

// The value truncated toward zero; NaN becomes 0 and out-of-range values are clamped.
inline int TruncateClamped(float value) {
  if (std::isnan(value)) return 0;
  if (auto whole = Truncate(value)) return *whole;
  return value < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

// True when the value is finite, has no fractional part and fits an int.
inline bool IsWholeInt(float value) {
  auto whole = Truncate(value);
  return whole && static_cast<float>(*whole) == value;
}

}  // namespace WholeNumber

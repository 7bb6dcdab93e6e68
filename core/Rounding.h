#pragma once

#include <cmath>

// Rounding to a number of decimals, to the nearest value with ties to even, as everywhere the
// game rounds (best scores, ratios, speeds, banner heights).
namespace Rounding {

inline double RoundHalfEven(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // nearbyint rounds ties to even in the default rounding mode.
  return std::nearbyint(value * scale) / scale;
}

inline float RoundHalfEvenF(float value, int decimals) {
  return static_cast<float>(RoundHalfEven(static_cast<double>(value), decimals));
}

}  // namespace Rounding

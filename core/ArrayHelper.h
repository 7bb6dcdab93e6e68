#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/SumoraUtils.h"

// Array helpers over any element type.
class ArrayHelper {
 public:
  // A new array: the elements of `first`, then those of `second`.
  template <typename T>
  static std::vector<T> AppendArrayToArray(const std::vector<T>& first,
                                           const std::vector<T>& second) {
    std::vector<T> result;
    result.reserve(first.size() + second.size());
    result.insert(result.end(), first.begin(), first.end());
    result.insert(result.end(), second.begin(), second.end());
    return result;
  }

  // Shuffles in place and returns the same array: every position is swapped with a position
  // drawn over the whole array (so not all orders are equally likely; kept for its draws).
  template <typename T>
  static std::vector<T>& ShuffleArray(std::vector<T>& array) {
    const int last = static_cast<int>(array.size()) - 1;
    for (size_t i = 0; i < array.size(); ++i) {
      const auto j = static_cast<size_t>(SumoraUtils::RandomRange(0, last));
      using std::swap;
      swap(array[i], array[j]);
    }
    return array;
  }
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>

namespace engine {

// The engine's one random source: Mersenne Twister with our own mapping to ranges, so a seed
// gives the same numbers with any standard library.
class Random {
 public:
  explicit Random(uint64_t seed);

  void Seed(uint64_t seed);
  // A uniform whole number in [a, b], both ends included (the ends may come in either order).
  int Range(int a, int b);
  // A uniform float in [a, b].
  float Range(float a, float b);
  // A uniform float in [0, 1], both ends included.
  float Value();
  // A uniform index in [0, count); 0 when count is 0.
  size_t Index(size_t count);
  // A uniformly chosen element; the fallback (with an error line) when the list is empty.
  template <typename T>
  T Pick(std::span<const T> items, T fallback = T{}) {
    if (items.empty()) {
      LogEmptyPick();
      return fallback;
    }
    return items[Index(items.size())];
  }
  // A random (version 4) GUID as lower-case hyphenated text.
  std::string Guid();
  uint32_t NextU32() { return static_cast<uint32_t>(engine_()); }

 private:
  // Uniform in [0, bound) by rejection, free of modulo bias.
  uint64_t Below(uint64_t bound);
  static void LogEmptyPick();

  std::mt19937 engine_;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <random>

#include "match/RandomSource.h"

// A seeded random source for tests (reproducible draws).
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
  int Range(int a, int b) override { return std::uniform_int_distribution<int>(a, b)(engine_); }
  float Range(float a, float b) override {
    return std::uniform_real_distribution<float>(a, b)(engine_);
  }

 private:
  std::mt19937 engine_;
};

// Always draws the same end of every range: the worst case for "redraw until valid" loops.
class StuckRandom final : public RandomSource {
 public:
  explicit StuckRandom(bool high) : high_(high) {}
  int Range(int a, int b) override { return high_ ? b : a; }
  float Range(float a, float b) override { return high_ ? b : a; }

 private:
  bool high_;
};

#pragma once

#include <cstddef>

#include "engine/core/Random.h"

// The random draws of the match rules, question generation and the bot. The game runs them
// on the engine's seeded random; tests may script them.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniformly drawn whole number from a to b, both ends included (a <= b).
  virtual int Range(int a, int b) = 0;
  // A uniformly drawn number from a to b.
  virtual float Range(float a, float b) = 0;
};

// The engine's seeded random source seen as a RandomSource.
class EngineRandomSource final : public RandomSource {
 public:
  explicit EngineRandomSource(engine::Random& random) : random_(random) {}
  int Range(int a, int b) override { return random_.Range(a, b); }
  float Range(float a, float b) override { return random_.Range(a, b); }

 private:
  engine::Random& random_;
};

// Shuffles in place the way the answer positions have always been shuffled: every position
// swaps with one drawn over the whole array (not only the part after it).
template <typename T, size_t N>
void ShuffleWholeArray(T (&items)[N], RandomSource& random) {
  for (size_t i = 0; i < N; ++i) {
    const int j = random.Range(0, static_cast<int>(N) - 1);
    T held = items[i];
    items[i] = items[j];
    items[j] = held;
  }
}

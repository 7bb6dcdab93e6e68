#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "match/RandomSource.h"

// A random source that answers from a script: whole-number draws return the scripted numbers,
// real draws return the scripted position inside the asked range (0 the low end, 1 the high
// end). A draw beyond the script fails the test.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(const std::vector<float>& positions, const std::vector<int>& wholes = {})
      : positions_(positions.begin(), positions.end()), wholes_(wholes.begin(), wholes.end()) {}

  int Range(int a, int b) override {
    if (wholes_.empty()) {
      ADD_FAILURE() << "unscripted whole-number draw";
      return a;
    }
    const int value = wholes_.front();
    wholes_.pop_front();
    EXPECT_TRUE(value >= a && value <= b) << value << " outside " << a << ".." << b;
    return value;
  }
  float Range(float a, float b) override {
    if (positions_.empty()) {
      ADD_FAILURE() << "unscripted real draw";
      return a;
    }
    const float t = positions_.front();
    positions_.pop_front();
    if (t <= 0) return a;
    if (t >= 1) return b;
    return a + (b - a) * t;
  }
  bool Done() const { return positions_.empty() && wholes_.empty(); }

 private:
  std::deque<float> positions_;
  std::deque<int> wholes_;
};

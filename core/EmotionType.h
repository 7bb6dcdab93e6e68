#pragma once

#include <cstdint>

// The emotions a player can send during a match; each feeling has two variants, the second one
// number higher.
enum class EmotionType : int32_t {
  Fear = 0,
  Fear2 = 1,
  Anger = 2,
  Anger2 = 3,
  Happiness = 4,
  Happiness2 = 5,
  Sadness = 6,
  Sadness2 = 7,
  Excitement = 8,
  Excitement2 = 9,
  Proud = 10,
  Proud2 = 11,
  None = 12,
};

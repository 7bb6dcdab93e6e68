/*
 * Turns the raw draws of one Mersenne Twister into integers, floats and GUID text. Integer ranges
 * and indexes go through Below, float ranges through Value. They share one engine state, so
 * repeating a run from a seed needs the same calls in the same order.
 */
#include "engine/core/Random.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Random::Random(uint64_t seed) {
  Seed(seed);
}

void Random::Seed(uint64_t seed) {
  std::seed_seq seq{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
  engine_.seed(seq);
}

uint64_t Random::Below(uint64_t bound) {
  // Returns without a draw, so these bounds leave the sequence where it was.
  if (bound <= 1) return 0;
  // 64 random bits from two draws; reject the top slice that would bias the remainder.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  for (;;) {
    // Drawn in its own statement, because within one expression the order of the two draws would
    // be unspecified.
    const uint64_t hi = NextU32();
    const uint64_t x = (hi << 32) | NextU32();
    if (x < limit) return x % bound;
  }
}

int Random::Range(int a, int b) {
  if (a > b) std::swap(a, b);
  // Widened to 64 bits so that the full int range, 2^32 values, fits. Range(3, -2) swaps its ends
  // and gets a span of 6, so Below yields offsets 0 to 5 from -2.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(Below(span)));
}

float Random::Value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches both 0 and 1.
  constexpr float kMax = static_cast<float>((1u << 24) - 1);
  return static_cast<float>(NextU32() >> 8) / kMax;
}

float Random::Range(float a, float b) {
  return a + (b - a) * Value();
}

size_t Random::Index(size_t count) {
  return static_cast<size_t>(Below(count));
}

std::string Random::Guid() {
  uint8_t bytes[16];
  for (int i = 0; i < 16; i += 4) {
    const uint32_t v = NextU32();
    // Shifts fix the byte order, so a seed gives the same GUID on any machine.
    for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0x0F]);
  }
  return out;
}

void Random::LogEmptyPick() {
  Log::Error("[Random] Pick from an empty list");
}

}  // namespace engine

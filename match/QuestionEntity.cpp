/*
 * Turns two operands into one arithmetic question. GenerateFactor draws the operands and passes
 * them to the subclass's GenerateCorrectResult, which adjusts them, computes the true result and
 * calls GenerateOperator. That step asks the virtual GenerateFakeResults for three distractors and
 * then arranges the answers in the message. Randomness comes from the one RandomSource, so the
 * order and number of draws are part of the behaviour: an added or moved draw changes what a
 * seeded or scripted source produces.
 */
#include "match/QuestionEntity.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "engine/core/Log.h"
#include "match/RandomSource.h"
#include "match/WholeNumber.h"

namespace {

using Whole = std::int64_t;

// Every intermediate is computed in 64 bits; what reaches a message is clamped to int range.
float ToResult(Whole value) {
  value =
      std::clamp<Whole>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  return static_cast<float>(value);
}

// A result clamped to the largest int becomes 2147483648 as a float, one more than an int holds,
// so a plain cast back would be undefined. The clamped conversion gives 2147483647 instead.
Whole ToWhole(float value) {
  return WholeNumber::TruncateClamped(value);
}

// No table holds 0, so adding an offset always moves away from the base value.
constexpr int kNearOffsets[] = {1, 2, -1, -2};
constexpr int kTenOffsets[] = {10, 11, 12, -10, -11, -12};
constexpr int kHundredOffsets[] = {100, 101, 102, -100, -101, -102};

}  // namespace

// The caller owns the generator, which keeps a reference to `random`, so the source has to outlive
// it. The case numbers must agree with each class's GetOperatorIndex, which is what goes into the
// message.
std::unique_ptr<QuestionEntity> QuestionEntity::Create(int operatorIndex, RandomSource& random,
                                                       bool isTrueFalse) {
  switch (operatorIndex) {
    case 0:
      return std::make_unique<AdditionEntity>(random, isTrueFalse);
    case 1:
      return std::make_unique<SubtractionEntity>(random, isTrueFalse);
    case 2:
      return std::make_unique<MultiplicationEntity>(random, isTrueFalse);
    case 3:
      return std::make_unique<DivisionEntity>(random, isTrueFalse);
    default:
      return nullptr;
  }
}

// RandomSource::Range requires its lower bound first, so an inverted range is answered without a
// draw: lo 5 and hi 3 give 5.
int QuestionEntity::Draw(int lo, int hi) {
  return lo > hi ? lo : random_.Range(lo, hi);
}

// Redrawing, rather than raising a low value to the floor, keeps the choice even among the valid
// candidates. `draw` has to consume fresh randomness on each call. The cap ends the loop even when
// a source keeps returning the same invalid value.
template <typename DrawFn>
int QuestionEntity::DrawAtLeast(int floor, int fallback, DrawFn draw) {
  for (int attempt = 0; attempt < MAX_REDRAWS; ++attempt) {
    const Whole value = draw();
    if (value >= floor)
      return static_cast<int>(std::min<Whole>(value, std::numeric_limits<int>::max()));
  }
  return std::max(fallback, floor);
}

// With min 2, max 5 and extra 10, span and last are both 4: indexes 0 to 3 give 2 to 5 and index 4
// gives 10, each with a chance of one in five. An extra of -1 means there is no extra value.
QuestionMessage QuestionEntity::GenerateFactor(int min, int max, IntPair number2Range, int extra,
                                               int ageCategoryBased) {
  int a = 0;
  int b = 0;
  if (extra == -1) {
    a = Draw(min, max);
    b = Draw(min, max);
  } else {
    // The pool is min..max in ascending order, then extra (which may repeat a pooled value).
    const Whole span = max >= min ? static_cast<Whole>(max) - min + 1 : 0;
    // The cap keeps the highest index within an int for very wide ranges. When max is below min,
    // last is 0 and the only index picks extra.
    const int last = static_cast<int>(std::min<Whole>(span, std::numeric_limits<int>::max() - 1));
    auto pick = [&] {
      const int index = random_.Range(0, last);
      return index < last ? min + index : extra;
    };
    a = pick();
    b = pick();
  }
  // This replaces the second operand after it was drawn, so a set range costs one more draw rather
  // than saving one.
  if (number2Range.IsSet()) b = Draw(number2Range.x, number2Range.y);
  return GenerateCorrectResult(a, b, ageCategoryBased);
}

// The correct result goes into the message twice, as the reference and as one of the four answers,
// so the answers can be reordered without losing track of the right one.
QuestionMessage QuestionEntity::GenerateOperator(float number1, float number2, float correctResult,
                                                 int ageCategoryBased) {
  const auto fakes = GenerateFakeResults(correctResult, ageCategoryBased, number1, number2);
  QuestionMessage message(number1, number2, correctResult, correctResult, fakes[0], fakes[1],
                          fakes[2], GetOperatorIndex());
  if (isTrueFalse_) {
    // The statement shows the correct result or one of the distractors, equally likely.
    float pair[2] = {correctResult, fakes[static_cast<size_t>(random_.Range(0, 2))]};
    // Each of the two positions swaps with position 0 or 1. Of the four possible pairs of draws,
    // two exchange the values and two leave them, which gives even odds. Only result1 is then
    // overwritten.
    ShuffleWholeArray(pair, random_);
    message.result1 = pair[0];
  } else {
    message.ShuffleResults(random_);
  }
  engine::Log::Debugf("[QuestionEntity] Results: {} {} {} {}", message.result1, message.result2,
                      message.result3, message.result4);
  return message;
}

// Addition and subtraction use this version. The distractors are drawn in the order p, q, r
// because r may build on the earlier two.
std::array<float, 3> QuestionEntity::GenerateFakeResults(float correctResult, int ageCategoryBased,
                                                         float /*number1*/, float /*number2*/) {
  const Whole correct = ToWhole(correctResult);
  auto plus = [&](Whole base, std::span<const int> offsets) {
    return base +
           offsets[static_cast<size_t>(random_.Range(0, static_cast<int>(offsets.size()) - 1))];
  };
  // The fallback is computed in 64 bits and clamped here, so a correct result near the int limit
  // cannot overflow when an offset is added.
  auto atLeastZero = [&](Whole fallback, auto draw) {
    return DrawAtLeast(
        0, static_cast<int>(std::clamp<Whole>(fallback, 0, std::numeric_limits<int>::max())), draw);
  };
  switch (ageCategoryBased) {
    case 0: {
      constexpr int one[] = {1, -1};
      constexpr int two[] = {2, -2};
      constexpr int three[] = {3, -3};
      // The three distances 1, 2 and 3 keep the distractors apart from each other. With a correct
      // result of 0, the negative candidates are redrawn and the answers become 1, 2 and 3.
      const int p = atLeastZero(correct + 1, [&] { return plus(correct, one); });
      const int q = atLeastZero(correct + 2, [&] { return plus(correct, two); });
      const int r = atLeastZero(correct + 3, [&] { return plus(correct, three); });
      return {ToResult(p), ToResult(q), ToResult(r)};
    }
    case 1:
    case 2: {
      constexpr int three[] = {3, -3};
      const int p = atLeastZero(correct + 2, [&] { return plus(correct, kNearOffsets); });
      const int q = atLeastZero(correct + 12, [&] { return plus(correct, kTenOffsets); });
      // p lies at most 2 from the correct result, so a step of 3 cannot land on it: correct 7 and
      // p 8 give 5 or 11. q lies at least 10 away and stays at least 8 away after a near step.
      const int r = atLeastZero(Whole{p} + 3, [&] {
        return random_.Range(0, 1) == 0 ? plus(p, three) : plus(q, kNearOffsets);
      });
      return {ToResult(p), ToResult(q), ToResult(r)};
    }
    case 3: {
      const int p = atLeastZero(correct + 12, [&] { return plus(correct, kTenOffsets); });
      const int q = atLeastZero(correct + 102, [&] { return plus(correct, kHundredOffsets); });
      // The base is the correct result, p or q, so the near neighbours do not always give the
      // right answer away. With correct 50 and p 61, r may be 48 or 63, but not 50 or 61.
      const int r = atLeastZero(correct + 2, [&] {
        const Whole bases[] = {correct, p, q};
        return plus(bases[random_.Range(0, 2)], kNearOffsets);
      });
      return {ToResult(p), ToResult(q), ToResult(r)};
    }
    default:
      // Another category gets -1 three times, a value the cases above cannot return because their
      // floor is 0.
      return {-1.0f, -1.0f, -1.0f};
  }
}

QuestionMessage AdditionEntity::GenerateCorrectResult(int a, int b, int ageCategoryBased) {
  return GenerateOperator(static_cast<float>(a), static_cast<float>(b), ToResult(Whole{a} + b),
                          ageCategoryBased);
}

// Ordering the operands keeps the difference from going below zero: 3 and 8 become 8 - 3 = 5.
QuestionMessage SubtractionEntity::GenerateCorrectResult(int a, int b, int ageCategoryBased) {
  const int larger = std::max(a, b);
  const int smaller = std::min(a, b);
  return GenerateOperator(static_cast<float>(larger), static_cast<float>(smaller),
                          ToResult(Whole{larger} - smaller), ageCategoryBased);
}

// A product or quotient distractor can only reach 1 with operands of 1 or more, so smaller
// operands are raised to 1.
QuestionMessage MultiplicationEntity::GenerateCorrectResult(int a, int b, int ageCategoryBased) {
  a = std::max(a, 1);
  b = std::max(b, 1);
  return GenerateOperator(static_cast<float>(a), static_cast<float>(b), ToResult(Whole{a} * b),
                          ageCategoryBased);
}

// Moves one operand by a small step, so the distractors look like slips in the times table. For 6
// x 7, p is 36 or 48, q is 35 or 49, and r is 28, 30, 54 or 56. An operand of 1 stepped down gives
// 0, which is redrawn.
std::array<float, 3> MultiplicationEntity::GenerateFakeResults(float /*correctResult*/,
                                                               int /*ageCategoryBased*/,
                                                               float number1, float number2) {
  const Whole a = ToWhole(number1);
  const Whole b = ToWhole(number2);
  auto sign = [&](int step) { return random_.Range(0, 1) == 0 ? step : -step; };
  auto fallback = [](Whole value) {
    return static_cast<int>(std::clamp<Whole>(value, 1, std::numeric_limits<int>::max()));
  };
  const int p = DrawAtLeast(1, fallback(a * (b + 1)), [&] { return a * (b + sign(1)); });
  const int q = DrawAtLeast(1, fallback(b * (a + 1)), [&] { return b * (a + sign(1)); });
  const int r = DrawAtLeast(1, fallback(a * (b + 2)), [&] {
    return random_.Range(0, 1) == 0 ? a * (b + sign(2)) : b * (a + sign(2));
  });
  return {ToResult(p), ToResult(q), ToResult(r)};
}

// Works backwards from the answer: a is the quotient and b the divisor, so 6 and 7 become 42 / 7 =
// 6 with no remainder. Raising b to 1 also rules out a zero divisor.
QuestionMessage DivisionEntity::GenerateCorrectResult(int a, int b, int ageCategoryBased) {
  a = std::max(a, 1);
  b = std::max(b, 1);
  return GenerateOperator(ToResult(Whole{a} * b), static_cast<float>(b), static_cast<float>(a),
                          ageCategoryBased);
}

// Shifts the dividend by one, two and three whole divisors before dividing. For 42 / 7 that gives
// 5 or 7, then 4 or 8, then 3 or 9, so the three cannot coincide there.
std::array<float, 3> DivisionEntity::GenerateFakeResults(float /*correctResult*/,
                                                         int /*ageCategoryBased*/, float number1,
                                                         float number2) {
  const Whole dividend = ToWhole(number1);
  // The method is public and may be called without GenerateCorrectResult, so the divisor is raised
  // again before it is divided by.
  const Whole divisor = std::max<Whole>(ToWhole(number2), 1);
  std::array<float, 3> results{};
  for (int k = 1; k <= 3; ++k) {
    const Whole fallback =
        std::clamp<Whole>((dividend + k * divisor) / divisor, 1, std::numeric_limits<int>::max());
    const int value = DrawAtLeast(1, static_cast<int>(fallback), [&] {
      const Whole step = (random_.Range(0, 1) == 0 ? k : -k) * divisor;
      return (dividend + step) / divisor;
    });
    results[static_cast<size_t>(k - 1)] = ToResult(value);
  }
  return results;
}

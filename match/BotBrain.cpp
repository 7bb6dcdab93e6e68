/*
 * Holds the bot's accuracy and mood models: the chance in percent that it answers correctly, and
 * the emotion it shows for the current score. The static functions take all they need as
 * arguments, including the random source, and pick between a model scaled from the player's record
 * and a base table by level and mode. The caller compares the chance with its own draw. The member
 * form of Think instead sums three weighted factors held in the component.
 */
#include "match/BotBrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "match/BotMessage.h"
#include "match/RandomSource.h"

namespace {

// Below this draw (percent) a level-4 bot takes its rare special range.
constexpr float kSpecialDrawLimit = 2.14f;
// A floor of 15 still lets the weakest result succeed now and then; it bounds the ordinary draws,
// not the special level-4 range of DDAAlgorithm.
constexpr float kMinChance = 15.0f;
constexpr float kMaxChance = 100.0f;

// The accuracy shift of each level (index 0 unused); any other level gets no shift.
float AccuracyShift(int level) {
  // Added to a band that is later raised by 100, so level 1 ends up at 0 to 100% of the player's
  // accuracy and level 7 at 100 to 200% before clamping.
  switch (level) {
    case 1:
      return -100.0f;
    case 2:
      return -83.34f;
    case 3:
      return -66.67f;
    case 4:
      return -50.0f;
    case 5:
      return -33.33f;
    case 6:
      return -19.66f;
    default:
      return 0.0f;
  }
}

// Adds 0 or 1 to the enumerator's number, so each emotion passed in must be directly followed by
// its second form in EmotionType.
EmotionType Variant(EmotionType first, int v) {
  return static_cast<EmotionType>(static_cast<int>(first) + v);
}

// Rule 5: the emotion by the score difference (bot minus player) and the draw f.
EmotionType ByDifference(int difference, float f, int v) {
  using E = EmotionType;
  // The thresholds are cumulative: at difference 1, f = 55 passes the 40 test and gives Proud. A
  // tie and differences without a case, such as 3 or -4, show nothing.
  switch (difference) {
    case 1:
      if (f < 40) return Variant(E::Happiness, v);
      if (f < 60) return E::Proud;
      if (f < 70) return Variant(E::Fear, v);
      return E::None;
    case 2:
      if (f < 40) return Variant(E::Happiness, v);
      if (f < 70) return Variant(E::Proud, v);
      return E::None;
    case 5:
      if (f < 60) return Variant(E::Proud, v);
      if (f < 80) return Variant(E::Happiness, v);
      return E::None;
    case -1:
      if (f < 50) return Variant(E::Anger, v);
      if (f < 70) return Variant(E::Sadness, v);
      if (f < 80) return Variant(E::Fear, v);
      return E::None;
    case -2:
      if (f < 40) return Variant(E::Anger, v);
      if (f < 70) return Variant(E::Sadness, v);
      return E::None;
    case -5:
      if (f < 40) return E::Sadness;
      if (f < 70) return Variant(E::Anger, v);
      return E::None;
    default:
      return E::None;
  }
}

// A draw from the factor's range for `value`, weighted by its share and rounded (ties to even).
float FactorScore(const BotBrainFactor& factor, float value, RandomSource& random) {
  // A value at or below x takes the first range, at or above y the third, and in between the
  // second; x is tested first.
  const auto& range = factor.x >= value   ? factor.scores[0]
                      : factor.y <= value ? factor.scores[2]
                                          : factor.scores[1];
  // A draw of 60 with share 30 gives 18; a product of 2.5 rounds to 2 and 3.5 to 4.
  return std::nearbyint(random.Range(range.first, range.second) * factor.z / 100.0f);
}

}  // namespace

float BotBrain::baseAIRatio(int botDiff, int modeDiff, RandomSource& random) {
  if (botDiff == 4 && random.Range(0.0f, 100.0f) <= kSpecialDrawLimit) {
    switch (modeDiff) {
      case 1:
        return random.Range(80.0f, 90.0f);
      case 2:
        return random.Range(75.0f, 85.0f);
      default:
        return random.Range(85.0f, 95.0f);
    }
  }
  // Made zero-based, so that band 1 brings no reduction.
  const int a = BotMessage::GetDifficultyFromRatio(random.Range(0.0f, 100.0f)) - 1;
  float lo = 80.0f;
  float hi = 90.0f;
  if (modeDiff == 1) {
    lo = 75.0f;
    hi = 85.0f;
  } else if (modeDiff == 2) {
    lo = 70.0f;
    hi = 80.0f;
  }
  // Each level adds 5 points and each band takes off 10. Level 4 with band 4 gives 15 - 30 = -15,
  // turning 80 to 90 into 65 to 75. Level 7 with band 1 gives 110 to 120, which the clamp cuts to
  // 100.
  const float shift = 5.0f * static_cast<float>(botDiff - 1) - 10.0f * static_cast<float>(a);
  return std::clamp(random.Range(lo + shift, hi + shift), kMinChance, kMaxChance);
}

float BotBrain::DDAAlgorithm(float avgSuccess, int botDiff, RandomSource& random) {
  if (botDiff == 4 && random.Range(0.0f, 100.0f) <= kSpecialDrawLimit) {
    return random.Range(47.72f, 49.86f) * avgSuccess / 100.0f;
  }
  const auto band = GetMinMaxOfIntervalIndex(GetIndexOfIntervalRatio(random.Range(0.0f, 100.0f)));
  const float shift = AccuracyShift(botDiff);
  const float drawn = random.Range(band.first + shift, band.second + shift);
  // With an average of 80, level 4 and band 4, the factor runs from 65.87% to 134.13%, giving
  // about 52.7 to 107.3 before the clamp.
  return std::clamp((drawn + 100.0f) * avgSuccess / 100.0f, kMinChance, kMaxChance);
}

EmotionType BotBrain::GetNextEmotion(int botScore, int playerScore, int botWinConsecutively,
                                     int playerWinConsecutively, int matchsame,
                                     bool ispreviousBotLose, RandomSource& random) {
  using E = EmotionType;
  const float f = random.Range(0.0f, 100.0f);
  // Both draws are made before any rule is tested, so each call uses up the same number of them
  // whichever emotion results.
  const int v = random.Range(0, 99) % 2 == 1 ? 1 : 0;

  // Before the first point the match count with this bot decides; a count below 1 falls through to
  // the rules below.
  if (botScore == 0 && playerScore == 0) {
    if (matchsame == 1) return f < 80 ? Variant(E::Excitement, v) : E::None;
    if (matchsame >= 2) {
      if (ispreviousBotLose) return f < 60 ? Variant(E::Anger, v) : E::None;
      if (f < 20) return Variant(E::Excitement, v);
      if (f < 40) return Variant(E::Proud, v);
      return E::None;
    }
  }
  // The player's streak is tested first, so it wins when both stand at 4.
  if (playerWinConsecutively == 4) {
    if (f < 30) return Variant(E::Fear, v);
    if (f < 50) return Variant(E::Anger, v);
    return E::None;
  }
  if (botWinConsecutively == 4) {
    if (f < 30) return Variant(E::Happiness, v);
    if (f < 50) return Variant(E::Proud, v);
    return E::None;
  }
  return ByDifference(botScore - playerScore, f, v);
}

int BotBrain::GetIndexOfIntervalRatio(float ratio) {
  return BotMessage::GetDifficultyFromRatio(ratio);
}

// The bands meet end to end from 0 to 100, with the widest, 68.26, in the middle. An index outside
// 1 to 6 gives the top band.
std::pair<float, float> BotBrain::GetMinMaxOfIntervalIndex(int index) {
  switch (index) {
    case 1:
      return {0.0f, 0.14f};
    case 2:
      return {0.14f, 2.28f};
    case 3:
      return {2.28f, 15.87f};
    case 4:
      return {15.87f, 84.13f};
    case 5:
      return {84.13f, 97.72f};
    case 6:
      return {97.72f, 99.86f};
    default:
      return {99.86f, 100.0f};
  }
}

float BotBrain::Think(int botDiff, int playerDiff, float avgCorrect, float /*avgTime*/,
                      int playerQCount, int /*operationIndex*/, RandomSource& random) {
  return playerQCount > 9 ? DDAAlgorithm(avgCorrect, botDiff, random)
                          : baseAIRatio(botDiff, playerDiff, random);
}

// Weights of 40, 30 and 30 with a draw of 50 for each factor give 20 + 15 + 15 = 50. The sum is
// not clamped, so its range depends on the configured weights and scores.
float BotBrain::Think(float playerRank, float questionLeft, float scoreDistance,
                      RandomSource& random) const {
  const float chance = FactorScore(playerRankIndex, playerRank, random) +
                       FactorScore(questionLeftIndex, questionLeft, random) +
                       FactorScore(scoreDistanceIndex, scoreDistance, random);
  engine::Log::Debugf("[Bot Brain] Correctness Chance: {}", chance);
  return chance;
}

bool BotBrain::ValidateFactors() const {
  // A total equal to the maximum passes. Think does not call this check itself.
  if (playerRankIndex.z + questionLeftIndex.z + scoreDistanceIndex.z > MAX_PERCENTAGE) {
    engine::Log::Warningf("Your total value exceeds max percentage : {0}. Please edit correctly.",
                          MAX_PERCENTAGE);
    return false;
  }
  return true;
}

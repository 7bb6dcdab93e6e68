#pragma once

#include <array>
#include <utility>

#include "core/EmotionType.h"
#include "engine/core/Component.h"

class RandomSource;

// One factor of the bot's alternative accuracy model: below `x` the first range applies, from
// `y` up the third, the second in between; `z` is the factor's share of the chance in percent.
struct BotBrainFactor {
  float x = 0;
  float y = 0;
  float z = 0;
  std::array<std::pair<float, float>, 3> scores{};
};

// The bot's decisions that do not depend on time: how likely it is to answer right, and which
// emotion it shows. Every draw comes from the RandomSource it is given, so a seed (or a script
// in tests) fixes the outcome.
class BotBrain : public engine::Component {
 public:
  static constexpr float MAX_PERCENTAGE = 100;

  // The chance of a correct answer, percent, for a player with too few recorded answers: by the
  // bot's level (1 weakest to 7 strongest) and the player's difficulty index.
  static float baseAIRatio(int botDiff, int modeDiff, RandomSource& random);
  // The chance of a correct answer, percent, from the player's own recorded share of correct
  // answers (percent) and the bot's level.
  static float DDAAlgorithm(float avgSuccess, int botDiff, RandomSource& random);

  // The emotion the bot shows with the next question.
  static EmotionType GetNextEmotion(int botScore, int playerScore, int botWinConsecutively,
                                    int playerWinConsecutively, int matchsame,
                                    bool ispreviousBotLose, RandomSource& random);

  // The band (1 to 7) of a percentage, and the range a band covers (the last band's range for
  // an index outside 1 to 7).
  static int GetIndexOfIntervalRatio(float ratio);
  static std::pair<float, float> GetMinMaxOfIntervalIndex(int index);

  // The same chance as the live model: from the record with 10 or more answers, else the base.
  static float Think(int botDiff, int playerDiff, float avgCorrect, float avgTime, int playerQCount,
                     int operationIndex, RandomSource& random);
  // The alternative model built from this component's three factors (not used in matches).
  float Think(float playerRank, float questionLeft, float scoreDistance,
              RandomSource& random) const;
  // The alternative model's factors may not add up to more than MAX_PERCENTAGE; false (with a
  // log line) when they do.
  bool ValidateFactors() const;

  BotBrainFactor playerRankIndex;
  BotBrainFactor questionLeftIndex;
  BotBrainFactor scoreDistanceIndex;
};

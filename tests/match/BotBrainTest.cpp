#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedRandom.h"
#include "TestRandom.h"
#include "match/BotBrain.h"

namespace {

using E = EmotionType;

// Every rule of the bot's emotion: (scores, streaks, matches with the bot, previous loss) and
// the two draws (f in percent, then the whole number whose oddness picks the variant).
TEST(BotBrain, NextEmotionFollowsItsTable) {
  struct Case {
    int bot, player, botStreak, playerStreak, matchsame;
    bool previousBotLose;
    float f;
    int whole;
    E expected;
  };
  const Case cases[] = {
      // First question of the first bot match.
      {0, 0, 0, 0, 1, false, 79.9f, 3, E::Excitement2},
      {0, 0, 0, 0, 1, false, 10, 4, E::Excitement},
      {0, 0, 0, 0, 1, true, 80, 3, E::None},
      // First question of a rematch.
      {0, 0, 0, 0, 2, true, 59, 1, E::Anger2},
      {0, 0, 0, 0, 2, true, 60, 1, E::None},
      {0, 0, 0, 0, 3, false, 19, 0, E::Excitement},
      {0, 0, 0, 0, 3, false, 20, 1, E::Proud2},
      {0, 0, 0, 0, 3, false, 40, 1, E::None},
      // No match counted yet: nothing matches but the score rule, and 0 gives None.
      {0, 0, 0, 0, 0, false, 0, 1, E::None},
      // Streaks.
      {1, 0, 1, 4, 1, false, 10, 1, E::Fear2},
      {1, 0, 1, 4, 1, false, 30, 0, E::Anger},
      {0, 1, 4, 1, 1, false, 40, 0, E::Proud},
      {0, 1, 4, 1, 1, false, 50, 0, E::None},
      // Bot ahead.
      {1, 0, 1, 1, 1, false, 39, 1, E::Happiness2},
      {1, 0, 1, 1, 1, false, 40, 1, E::Proud},
      {1, 0, 1, 1, 1, false, 59, 1, E::Proud},
      {1, 0, 1, 1, 1, false, 65, 1, E::Fear2},
      {1, 0, 1, 1, 1, false, 70, 1, E::None},
      {3, 1, 1, 1, 1, false, 50, 1, E::Proud2},
      {3, 1, 1, 1, 1, false, 70, 1, E::None},
      {5, 0, 1, 1, 1, false, 59, 0, E::Proud},
      {5, 0, 1, 1, 1, false, 79, 1, E::Happiness2},
      {5, 0, 1, 1, 1, false, 80, 1, E::None},
      // Player ahead.
      {0, 1, 1, 1, 1, false, 49, 1, E::Anger2},
      {0, 1, 1, 1, 1, false, 50, 0, E::Sadness},
      {0, 1, 1, 1, 1, false, 75, 1, E::Fear2},
      {0, 1, 1, 1, 1, false, 80, 1, E::None},
      {1, 3, 1, 1, 1, false, 39, 0, E::Anger},
      {1, 3, 1, 1, 1, false, 69, 1, E::Sadness2},
      {1, 3, 1, 1, 1, false, 70, 1, E::None},
      {0, 5, 1, 1, 1, false, 10, 1, E::Sadness},
      {0, 5, 1, 1, 1, false, 40, 1, E::Anger2},
      {0, 5, 1, 1, 1, false, 70, 1, E::None},
      // Differences without a row.
      {3, 0, 1, 1, 1, false, 0, 1, E::None},
      {0, 4, 1, 1, 1, false, 0, 1, E::None},
      {2, 2, 1, 1, 1, false, 0, 1, E::None},
      {7, 0, 1, 1, 1, false, 0, 1, E::None},
  };
  for (const Case& c : cases) {
    ScriptedRandom random({c.f / 100.0f}, {c.whole});
    EXPECT_EQ(BotBrain::GetNextEmotion(c.bot, c.player, c.botStreak, c.playerStreak, c.matchsame,
                                       c.previousBotLose, random),
              c.expected)
        << c.bot << "-" << c.player << " f " << c.f << " whole " << c.whole;
    EXPECT_TRUE(random.Done());
  }
}

TEST(BotBrain, FirstEmotionOfABotMatchIsExcitementFourTimesOutOfFive) {
  SeededRandom random(7);
  int excitement = 0;
  int variants = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) {
    const E e = BotBrain::GetNextEmotion(0, 0, 0, 0, 1, false, random);
    ASSERT_TRUE(e == E::Excitement || e == E::Excitement2 || e == E::None);
    if (e != E::None) ++excitement;
    if (e == E::Excitement2) ++variants;
  }
  EXPECT_NEAR(excitement / static_cast<double>(draws), 0.8, 0.01);
  EXPECT_NEAR(variants / static_cast<double>(excitement), 0.5, 0.02);
}

// The chance of a right answer stays within 15 to 100 percent, except the level-4 bot's rare
// special draw, which is returned as drawn.
TEST(BotBrain, CorrectChanceIsClampedExceptTheSpecialDraw) {
  struct Case {
    std::string what;
    bool fromRecord;
    int level, difficulty;
    float avgSuccess;
    std::vector<float> draws;  // positions in the asked ranges
    float expected;
  };
  const Case cases[] = {
      // Base: band 7 (a = 6) at level 1 and difficulty 2 ranges 10..20, clamped up.
      {"base floor", false, 1, 2, 0, {0.9999f, 0}, 15},
      // Base: band 1 (a = 0) at level 7 ranges 110..120, clamped down.
      {"base ceiling", false, 7, 0, 0, {0, 1}, 100},
      // Base: band 4 at level 4, difficulty 1: 75 + 15 - 30 .. 85 + 15 - 30.
      {"base middle", false, 4, 1, 0, {0.5f, 0.5f, 0}, 60},
      {"base special", false, 4, 1, 0, {0.02f, 0.5f}, 85},
      // Record: band 7 at level 7 with a perfect record: 199.86 .. 200, clamped.
      {"record ceiling", true, 7, 0, 100, {1, 0}, 100},
      // Record: band 1 at level 1: 0 .. 0.14 of the record, clamped up.
      {"record floor", true, 1, 0, 80, {0, 0}, 15},
      // Record: band 4 at level 4: 65.87 .. 134.13 percent of the record.
      {"record middle", true, 4, 0, 50, {0.1f, 0.5f, 0}, 32.935f},
      // Level 4's special draw: 47.72 % of a 10 % record, below the floor and kept.
      {"record special", true, 4, 0, 10, {0.01f, 0}, 4.772f},
  };
  for (const Case& c : cases) {
    ScriptedRandom random(c.draws);
    const float chance = c.fromRecord ? BotBrain::DDAAlgorithm(c.avgSuccess, c.level, random)
                                      : BotBrain::baseAIRatio(c.level, c.difficulty, random);
    EXPECT_NEAR(chance, c.expected, 1e-3) << c.what;
    EXPECT_TRUE(random.Done()) << c.what;
  }
}

TEST(BotBrain, AlternativeModelSumsItsWeightedFactors) {
  BotBrain brain;
  brain.playerRankIndex = {3, 7, 40, {{{80, 100}, {50, 80}, {20, 50}}}};
  brain.questionLeftIndex = {2, 6, 30, {{{60, 90}, {40, 70}, {20, 50}}}};
  brain.scoreDistanceIndex = {-2, 2, 30, {{{70, 100}, {40, 70}, {10, 40}}}};
  EXPECT_TRUE(brain.ValidateFactors());
  // Rank 2 takes the first range (x >= value), 4 questions left the middle one, a distance of
  // 5 the third (y <= value); each low end weighted: 80 x 0.4 + 40 x 0.3 + 10 x 0.3.
  ScriptedRandom random({0, 0, 0});
  EXPECT_FLOAT_EQ(brain.Think(2, 4, 5, random), 32 + 12 + 3);
  brain.scoreDistanceIndex.z = 31;
  EXPECT_FALSE(brain.ValidateFactors());
}

}  // namespace

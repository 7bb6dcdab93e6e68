/*
 * Checks the rating arithmetic with tables of cases. The K factor sets how far one match can move
 * a rating; DeltaElo scales it by the gap between the actual result and the expected score, then
 * rounds. The last test covers correct answers per minute.
 */
#include <gtest/gtest.h>

#include "match/MatchRating.h"

namespace {

TEST(MatchRating, RatingFactorByMatchCountAndDifficulty) {
  struct Case {
    int matches, difficulty;
    float k;
  };
  // K is 20 below 30 matches, 10 from 30 to 59 and 5 from 60. Difficulty 1 multiplies it by 1.5
  // and 2 doubles it, so 70 matches at 1 give 7.5; the indexes 3 and -1 leave it as it is.
  const Case cases[] = {{0, 0, 20},  {29, 0, 20}, {30, 0, 10}, {59, 0, 10},
                        {60, 0, 5},  {10, 1, 30}, {45, 1, 15}, {70, 1, 7.5f},
                        {10, 2, 40}, {70, 2, 10}, {10, 3, 20}, {10, -1, 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(MatchRating::KFactor(c.matches, c.difficulty), c.k)
        << c.matches << " " << c.difficulty;
  }
}

TEST(MatchRating, DeltaEloRoundsUpTowardPositiveInfinity) {
  struct Case {
    int own, opponent, matches, difficulty;
    bool win;
    int delta;
  };
  // Equal ratings expect a score of 0.5, so K 20 moves them by 10 either way. A 1200 player
  // expects about 0.76 against 1000, so a win adds only about 0.24 of K.
  const Case cases[] = {
      {1000, 1000, 10, 0, true, 10},   {1000, 1000, 10, 0, false, -10},
      {1200, 1000, 10, 0, false, -15},  // -15.19 rounds up to -15
      {1200, 1000, 10, 0, true, 5},     // 4.81 rounds up to 5
      {1000, 1000, 45, 1, true, 8},     // K 15: 7.5 rounds up to 8
      {1000, 1000, 70, 2, false, -5},   // K 10
      {1000, 1000, 70, 0, false, -2},   // K 5: -2.5 rounds up to -2
      {1000, 1000, 70, 0, true, 3},     // 2.5 rounds up to 3
      {1000, 1400, 0, 0, true, 19},     // an upset: 20 x 0.909 = 18.2
      {1000, 1400, 0, 0, false, -1},    // an expected loss: -1.8 rounds up to -1
      {0, 0, 0, 3, false, -10},         // index 3 keeps K
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchRating::DeltaElo(c.own, c.opponent, c.matches, c.difficulty, c.win), c.delta)
        << c.own << " vs " << c.opponent << " n " << c.matches << " d " << c.difficulty
        << (c.win ? " win" : " loss");
  }
}

TEST(MatchRating, AverageSpeedIsRoundedToTwoDecimalsTiesToEven) {
  struct Case {
    int correct;
    float seconds;
    float speed;
  };
  // Speed is correct / seconds x 60: 7 in 30 s gives 14. Zero seconds gives 0 instead of a
  // division by zero.
  const Case cases[] = {
      {7, 30, 14.0f}, {3, 32, 5.62f},  // 5.625 rounds to even
      {1, 32, 1.88f},                  // 1.875 rounds to even
      {1, 7, 8.57f},  {0, 30, 0.0f},  {5, 0, 0.0f}, {0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(MatchRating::AverageSpeedPerMinute(c.correct, c.seconds), c.speed)
        << c.correct << " in " << c.seconds;
  }
}

}  // namespace

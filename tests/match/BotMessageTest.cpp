#include <gtest/gtest.h>

#include "match/BotMessage.h"

namespace {

TEST(BotMessage, LevelBandsIncludeTheirUpperLimit) {
  struct Case {
    float ratio;
    int band;
  };
  // The last four limits compare in double precision, where 84.13f (84.1299...) is inside
  // band 4 while 97.72f (97.7200012...) and 99.86f (99.8600006...) fall past their limits.
  const Case cases[] = {{0, 1},      {0.14f, 1},  {0.15f, 2},  {2.28f, 2},  {2.29f, 3},
                        {15.87f, 3}, {15.88f, 4}, {84.13f, 4}, {84.14f, 5}, {97.71f, 5},
                        {97.72f, 6}, {99.85f, 6}, {99.86f, 7}, {100, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(BotMessage::GetDifficultyFromRatio(c.ratio), c.band) << c.ratio;
  }
}

TEST(BotMessage, WholeNumberDrawsGiveTheDocumentedLevelShares) {
  int counts[8] = {};
  for (int r = 0; r <= 99; ++r) counts[BotMessage::GetDifficultyFromRatio(static_cast<float>(r))]++;
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[3], 13);
  EXPECT_EQ(counts[4], 69);
  EXPECT_EQ(counts[5], 13);
  EXPECT_EQ(counts[6], 2);
  EXPECT_EQ(counts[7], 0);
}

}  // namespace

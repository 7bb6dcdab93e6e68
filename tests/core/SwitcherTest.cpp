/*
 * Steps a switcher over 0 to 2 past both ends: Next from 2 gives 0, Prev from 0 gives 2, and the
 * callback gets each value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Switcher.h"

TEST(SwitcherTest, WrapsAtBothEndsAndReportsEachValue) {
  std::vector<int32_t> seen;
  auto record = [&seen](int32_t v) { seen.push_back(v); };
  Switcher atEnd(0, 2, 2);
  EXPECT_EQ(atEnd.Next(record), 0);
  EXPECT_EQ(atEnd.Next(record), 1);
  Switcher atStart(0, 2, 0);
  EXPECT_EQ(atStart.Prev(record), 2);
  EXPECT_EQ(atStart.Prev(record), 1);
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 1}));
  EXPECT_EQ(atStart.currentValue, 1);
}

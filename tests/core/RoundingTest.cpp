/*
 * Checks that rounding to a given number of decimals sends exact ties to the even neighbour: 12.25
 * gives 12.2, 0.75 gives 0.8 and 50.5 gives 50.
 */
#include <gtest/gtest.h>

#include "core/Rounding.h"

TEST(RoundingTest, OneDecimalTiesToEven) {
  struct Row {
    float value;
    float expected;
  };
  const Row rows[] = {{12.25f, 12.2f},     {12.35f, 12.4f}, {0.25f, 0.2f},   {0.75f, 0.8f},
                      {2.0f / 3.0f, 0.7f}, {1.0f, 1.0f},    {-0.25f, -0.2f}, {9.96f, 10.0f}};
  for (const Row& row : rows) {
    EXPECT_FLOAT_EQ(Rounding::RoundHalfEvenF(row.value, 1), row.expected) << row.value;
  }
  EXPECT_DOUBLE_EQ(Rounding::RoundHalfEven(50.5, 0), 50.0);
  EXPECT_DOUBLE_EQ(Rounding::RoundHalfEven(51.5, 0), 52.0);
}

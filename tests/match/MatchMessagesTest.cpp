/*
 * Checks QuestionMessage on its own, without a running match: which offered results count as
 * wrong, how they become whole numbers, that shuffling loses none, and which received questions
 * are accepted. Most tests walk a table of messages and compare each outcome with the expected
 * one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "TestRandom.h"
#include "engine/core/Log.h"
#include "match/MatchMessages.h"

namespace {

QuestionMessage WithResults(float correct, float r1, float r2, float r3, float r4) {
  return QuestionMessage(6, 2, correct, r1, r2, r3, r4, 0);
}

TEST(QuestionMessage, CollectWrongResultsRemovesTheFirstCorrectValueOnly) {
  struct Case {
    QuestionMessage question;
    std::vector<float> expected;
  };
  const Case cases[] = {
      // True/false statement showing the correct result: the three others remain.
      {WithResults(8, 8, 7, 9, 10), {7, 9, 10}},
      // Statement showing a wrong result (0): no value equals the correct one, all four remain.
      {WithResults(8, 0, 7, 9, 10), {0, 7, 9, 10}},
      // A correct result of 0 removes exactly one 0.
      {WithResults(0, 0, 0, 1, 2), {0, 1, 2}},
      // The correct result somewhere after result1 is removed where it stands.
      {WithResults(5, 4, 6, 5, 5), {4, 6, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.question.CollectWrongResults(), c.expected);
  }
}

TEST(QuestionMessage, CollectResultsTruncatesInOrderAndNeverOverflows) {
  EXPECT_EQ(WithResults(0, 12.0f, 7.0f, 15.0f, 3.0f).CollectResults(),
            (std::vector<int>{12, 7, 15, 3}));
  // Fractions are cut toward zero, so -2.7 gives -2; NaN gives 0 and 1e20 stops at the largest
  // int. A bare cast of the last two would be undefined behaviour.
  EXPECT_EQ(WithResults(0, -2.7f, 2.7f, std::nanf(""), 1e20f).CollectResults(),
            (std::vector<int>{-2, 2, 0, std::numeric_limits<int>::max()}));
}

TEST(QuestionMessage, ShuffleResultsKeepsTheFourValuesAndMovesThem) {
  SeededRandom random(7);
  bool moved = false;
  for (int i = 0; i < 50; ++i) {
    QuestionMessage question = WithResults(1, 1, 2, 3, 4);
    question.ShuffleResults(random);
    auto results = question.CollectResults();
    // One shuffle may leave the order as it was, so a single change in 50 rounds is enough. The
    // order is compared before the sort, which would hide it.
    moved = moved || results != std::vector<int>{1, 2, 3, 4};
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{1, 2, 3, 4}));
  }
  EXPECT_TRUE(moved);
}

TEST(QuestionMessage, ValidationRejectsUnsoundReceivedQuestions) {
  engine::LogCapture capture;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    QuestionMessage question;
    bool valid;
  };
  // The rejected rows vary 12 / 4 = 3 in one field: an operator outside 0 to 3, a value that is
  // not finite, a fraction, or 3e9, which is above the int maximum of 2147483647.
  const Case cases[] = {
      {QuestionMessage(12, 4, 3, 3, 2, 1, 6, 3), true},
      {QuestionMessage(-5, 0, -5, -5, 0, 1, 2, 1), true},  // whole values, whatever their sign
      {QuestionMessage(12, 4, 3, 3, 2, 1, 6, 4), false},
      {QuestionMessage(12, 4, 3, 3, 2, 1, 6, -1), false},
      {QuestionMessage(nan, 4, 3, 3, 2, 1, 6, 0), false},
      {QuestionMessage(12, 4, 3, 3, 2, 1, inf, 0), false},
      {QuestionMessage(12, 4, -inf, 3, 2, 1, 6, 0), false},
      {QuestionMessage(12, 4.5f, 3, 3, 2, 1, 6, 0), false},
      {QuestionMessage(12, 4, 3, 3e9f, 2, 1, 6, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.question.IsValid(), c.valid)
        << c.question.number1 << " " << c.question.operatorIndex;
  }
  EXPECT_TRUE(capture.Contains("[QuestionMessage] Dropped"));
}

}  // namespace

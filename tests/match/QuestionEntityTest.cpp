/*
 * Checks the question generators of the four arithmetic operations, numbered 0 to 3, by drawing
 * many questions and testing what they show. Most tests follow one road: Create picks a generator
 * for an operation, GenerateFactor turns a range and an age into operands, a correct result and
 * four offered results, and the test reads these back from the message. Others call
 * GenerateFakeResults or GenerateCorrectResult directly to pin down one step. The random source is
 * passed in, so seeded draws make the statistical checks repeatable and stuck draws force the
 * redraw limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "TestRandom.h"
#include "engine/core/Log.h"
#include "match/ModeAssets.h"
#include "match/QuestionEntity.h"

namespace {

// Logging is a global switch, so it goes off before each test and on again afterwards; TearDown
// sets it on whatever its state was before.
class QuestionEntityTest : public testing::Test {
 protected:
  void SetUp() override { engine::Log::SetEnabled(false); }
  void TearDown() override { engine::Log::SetEnabled(true); }
};

// Results travel as floats; the cast cuts off any fraction, so the checks compare whole numbers
// and can use % and std::abs on ints.
int I(float value) {
  return static_cast<int>(value);
}

// Offsets that a distractor of addition or subtraction may carry, by age category.
int MaxOffset(int age, int slot) {
  // Rows are ages 0 to 3 and there is no bounds check. The last column is the widest reach: at age
  // 1 a distractor lies up to 12 away and another up to 2 from that one, so 12 + 2 = 14; at age 3
  // it is 102 + 2 = 104.
  static const int offsets[4][3] = {{1, 2, 3}, {2, 12, 14}, {2, 12, 14}, {12, 102, 104}};
  return offsets[age][slot];
}

// Operands and results of every operation and age band of the shipped data, over many seeded
// draws: the ranges of the profile, the correct result, and the distractor rules.
TEST_F(QuestionEntityTest, GeneratedQuestionsFollowTheProfilesAndDistractorRules) {
  const auto& categories = ModeAssets::AgeCategories();
  ASSERT_EQ(categories.size(), 4u);
  SeededRandom random(2024);
  for (const AgeCategory& category : categories) {
    // The id is used as a row index in MaxOffset, so it must parse to 0 to 3.
    const int age = std::stoi(category.id);
    for (const Profile& profile : category.profiles) {
      SCOPED_TRACE("age " + category.id + " operation " + std::to_string(profile.operationId));
      const int lo = profile.min;
      // The extra value belongs to the operand pool as well and may lie above max, so it can raise
      // the upper end.
      const int hi = std::max(profile.max, profile.extra);
      // Without a range of its own the second operand is held to the bounds of the first.
      const int lo2 = profile.number2Range.IsSet() ? profile.number2Range.x : lo;
      const int hi2 = profile.number2Range.IsSet() ? profile.number2Range.y : hi;
      for (int i = 0; i < 500; ++i) {
        auto entity = QuestionEntity::Create(profile.operationId, random, false);
        ASSERT_NE(entity, nullptr);
        const QuestionMessage q = entity->GenerateFactor(profile, age);
        ASSERT_TRUE(q.IsValid());
        EXPECT_EQ(q.operatorIndex, profile.operationId);
        const int n1 = I(q.number1), n2 = I(q.number2), c = I(q.corrrectResult);
        // A multiset keeps repeated offers, which multiplication may produce, for example 2, 2 and
        // 3 as the distractors of 1 x 1.
        std::multiset<int> shown{I(q.result1), I(q.result2), I(q.result3), I(q.result4)};
        ASSERT_EQ(shown.count(c) >= 1, true) << "the correct result is offered";
        std::vector<int> wrong;
        for (float w : q.CollectWrongResults()) wrong.push_back(I(w));
        ASSERT_EQ(wrong.size(), 3u);
        switch (profile.operationId) {
          case 0:
          case 1: {
            if (profile.operationId == 0) {
              EXPECT_EQ(c, n1 + n2);
            } else {
              EXPECT_GE(n1, n2);
              EXPECT_EQ(c, n1 - n2);
            }
            // Subtraction shows the larger operand first, so position does not tell which range an
            // operand came from; the smaller and larger are checked against both ranges joined.
            EXPECT_GE(std::min(n1, n2), std::min(lo, lo2));
            EXPECT_LE(std::max(n1, n2), std::max(hi, hi2));
            for (int w : wrong) {
              EXPECT_GE(w, 0);
              EXPECT_NE(w, c);
              EXPECT_LE(std::abs(w - c), MaxOffset(age, 2));
            }
            break;
          }
          case 2: {
            EXPECT_GE(n1, std::max(lo, 1));
            EXPECT_LE(n1, hi);
            EXPECT_GE(n2, std::max(lo2, 1));
            EXPECT_LE(n2, hi2);
            EXPECT_EQ(c, n1 * n2);
            for (int w : wrong) EXPECT_GE(w, 1);
            break;
          }
          case 3: {
            // This must stop the test before the next line, where a zero divisor would make n1 %
            // n2 undefined.
            ASSERT_GE(n2, 1);
            EXPECT_EQ(n1 % n2, 0);
            EXPECT_EQ(c, n1 / n2);
            // The profile's range bounds the quotient, not the dividend: 3 and 4 are shown as 12 /
            // 4 = 3, and 12 may lie far above hi.
            EXPECT_GE(c, std::max(lo, 1));
            EXPECT_LE(c, hi);
            EXPECT_GE(n2, std::max(lo2, 1));
            EXPECT_LE(n2, hi2);
            for (int w : wrong) EXPECT_GE(w, 1);
            break;
          }
        }
      }
    }
  }
}

TEST_F(QuestionEntityTest, AdditionAndSubtractionDistractorsByAgeCategory) {
  SeededRandom random(11);
  AdditionEntity entity(random, false);
  for (int age = 0; age <= 3; ++age) {
    std::set<int> seenR;
    for (int i = 0; i < 2000; ++i) {
      const int correct = i % 2 == 0 ? 0 : 50;  // 0: the redraws must keep every value >= 0
      const auto fakes = entity.GenerateFakeResults(static_cast<float>(correct), age, 0, 0);
      const int p = I(fakes[0]), q = I(fakes[1]), r = I(fakes[2]);
      for (int v : {p, q, r}) EXPECT_GE(v, 0);
      // Distances are unsigned, but the check for values >= 0 fixes the side in places: at age 3
      // with 50 correct, Q cannot be 50 - 100 = -50 and must be 150 to 152.
      const int dp = std::abs(p - correct), dq = std::abs(q - correct);
      switch (age) {
        case 0:
          EXPECT_EQ(dp, 1);
          EXPECT_EQ(dq, 2);
          EXPECT_EQ(std::abs(r - correct), 3);
          break;
        case 1:
        case 2:
          EXPECT_TRUE(dp == 1 || dp == 2);
          EXPECT_TRUE(dq >= 10 && dq <= 12);
          // R is P +- 3 or Q + {+-1, +-2}.
          EXPECT_TRUE(std::abs(r - p) == 3 || (std::abs(r - q) >= 1 && std::abs(r - q) <= 2))
              << p << " " << q << " " << r;
          break;
        case 3:
          EXPECT_TRUE(dp >= 10 && dp <= 12);
          EXPECT_TRUE(dq >= 100 && dq <= 102);
          // R may sit 1 or 2 away from the correct result, P or Q. With 50 correct, P = 61 and Q =
          // 151, values such as 49, 63 and 150 all pass.
          EXPECT_TRUE((std::abs(r - correct) >= 1 && std::abs(r - correct) <= 2) ||
                      (std::abs(r - p) >= 1 && std::abs(r - p) <= 2) ||
                      (std::abs(r - q) >= 1 && std::abs(r - q) <= 2));
          break;
      }
      // Only the draws around 50 count, because around 0 the ban on negative values narrows the
      // choice. At age 0 this leaves just -3 and 3, hence the limit of more than one below.
      if (correct == 50) seenR.insert(r - correct);
    }
    EXPECT_GT(seenR.size(), 1u) << "R is drawn, not fixed, at age " << age;
  }
  // Age 4 has no offset rule, and all three slots come back as -1.
  const auto other = entity.GenerateFakeResults(10, 4, 0, 0);
  EXPECT_EQ(other, (std::array<float, 3>{-1, -1, -1}));
}

TEST_F(QuestionEntityTest, MultiplicationAndDivisionDistractors) {
  SeededRandom random(5);
  MultiplicationEntity multiplication(random, false);
  DivisionEntity division(random, false);
  std::set<int> p12x4, q12x4, r12x4, p, q, r;
  for (int i = 0; i < 500; ++i) {
    // 1 x 1: 1 x 0 is never offered, so P = 2, Q = 2 and R = 3.
    EXPECT_EQ(multiplication.GenerateFakeResults(1, 0, 1, 1), (std::array<float, 3>{2, 2, 3}));
    const auto m = multiplication.GenerateFakeResults(12, 0, 3, 4);
    p12x4.insert(I(m[0]));
    q12x4.insert(I(m[1]));
    r12x4.insert(I(m[2]));
    // 12 / 4 (a = 3, b = 4): quotient 3 +- 1, +- 2, +- 3, never 0.
    const auto d = division.GenerateFakeResults(3, 0, 12, 4);
    p.insert(I(d[0]));
    q.insert(I(d[1]));
    r.insert(I(d[2]));
  }
  // The sets are compared whole, so a value that is never drawn fails just like a forbidden one;
  // 500 draws give each value ample chance to appear.
  EXPECT_EQ(p12x4, (std::set<int>{9, 15}));         // 3 x (4 +- 1)
  EXPECT_EQ(q12x4, (std::set<int>{8, 16}));         // 4 x (3 +- 1)
  EXPECT_EQ(r12x4, (std::set<int>{6, 18, 4, 20}));  // 3 x (4 +- 2) or 4 x (3 +- 2)
  EXPECT_EQ(p, (std::set<int>{2, 4}));
  EXPECT_EQ(q, (std::set<int>{1, 5}));
  // 3 - 3 = 0 is never offered, which leaves only 3 + 3.
  EXPECT_EQ(r, (std::set<int>{6}));
}

TEST_F(QuestionEntityTest, OperandEdgeCases) {
  SeededRandom random(3);
  struct Case {
    int operation;
    int min, max, extra;
    // The flat rows below fill this pair with their fifth and sixth numbers; -1, -1 means no
    // second range. The last three numbers are the expected operands and result.
    IntPair range;
    float number1, number2, correct;
  };
  const Case cases[] = {
      // min > max with an extra value: the pool holds only the extra value.
      {0, 9, 2, 6, -1, -1, 6, 6, 12},
      // min > max and no extra value: min is used.
      {0, 9, 2, -1, -1, -1, 9, 9, 18},
      // Subtraction of equal operands gives 0.
      {1, 7, 7, -1, -1, -1, 7, 7, 0},
      // Multiplication and division operands below 1 are raised to 1.
      {2, 0, 0, -1, -1, -1, 1, 1, 1},
      {3, -3, -3, -1, -1, -1, 1, 1, 1},
      {3, 5, 5, -1, 0, 0, 5, 1, 5},
      // The second operand range replaces the second operand: division shows a x b / b.
      {3, 3, 3, -1, 4, 4, 12, 4, 3},
      // An empty second range takes its first end.
      {0, 1, 1, -1, 8, 2, 1, 8, 9},
  };
  for (const Case& c : cases) {
    // Each row leaves one possible value per operand, so the expectations hold for any draw and in
    // both question modes.
    for (bool trueFalse : {false, true}) {
      auto entity = QuestionEntity::Create(c.operation, random, trueFalse);
      const QuestionMessage q = entity->GenerateFactor(c.min, c.max, c.range, c.extra, 0);
      EXPECT_EQ(q.number1, c.number1) << c.operation << " " << c.min << " " << c.max;
      EXPECT_EQ(q.number2, c.number2) << c.operation << " " << c.min << " " << c.max;
      EXPECT_EQ(q.corrrectResult, c.correct) << c.operation << " " << c.min << " " << c.max;
      EXPECT_TRUE(q.IsValid());
    }
  }
  // Subtraction of equal operands never offers a negative result.
  SubtractionEntity subtraction(random, false);
  for (int i = 0; i < 200; ++i) {
    // The correct result is 0, so any downward offset would be negative; i % 4 runs through the
    // ages.
    const auto q = subtraction.GenerateCorrectResult(4, 4, i % 4);
    for (float v : {q.result1, q.result2, q.result3, q.result4}) EXPECT_GE(v, 0);
  }
}

// A random source that always draws the same end would keep a literal "redraw until valid"
// loop going for ever; the generators stop after a bounded number of redraws and fall back to
// a valid value.
TEST_F(QuestionEntityTest, RedrawsAreBoundedAndFallBackToValidValues) {
  for (bool high : {false, true}) {
    StuckRandom random(high);
    for (int age = 0; age <= 3; ++age) {
      AdditionEntity addition(random, false);
      for (float v : addition.GenerateFakeResults(0, age, 0, 0)) EXPECT_GE(v, 0);
    }
    MultiplicationEntity multiplication(random, true);
    for (float v : multiplication.GenerateFakeResults(1, 0, 1, 1)) EXPECT_GE(v, 1);
    DivisionEntity division(random, false);
    // With a quotient of 1, each step down gives 0 or less, so a source stuck at the low end can
    // never draw a valid value by itself.
    for (float v : division.GenerateFakeResults(1, 0, 4, 4)) EXPECT_GE(v, 1);
    for (int op = 0; op <= 3; ++op) {
      // The flag also selects the mode, so true/false questions run with the high end and multiple
      // choice with the low end.
      auto entity = QuestionEntity::Create(op, random, high);
      EXPECT_TRUE(entity->GenerateFactor(0, 0, {}, -1, 0).IsValid());
    }
  }
}

TEST_F(QuestionEntityTest, TrueFalseStatementsAreTrueAboutHalfTheTime) {
  SeededRandom random(99);
  int trueStatements = 0;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    auto entity = QuestionEntity::Create(i % 4, random, true);
    const QuestionMessage q = entity->GenerateFactor(2, 9, {}, -1, i % 4);
    const auto wrong = q.CollectWrongResults();
    if (q.result1 == q.corrrectResult) {
      ++trueStatements;
      EXPECT_EQ(wrong.size(), 3u);
    } else {
      // A false statement shows one of the distractors.
      EXPECT_TRUE(q.result1 == q.result2 || q.result1 == q.result3 || q.result1 == q.result4);
      // The distractor shown in result1 also keeps its own slot, so all four slots are wrong and
      // one value appears twice.
      EXPECT_EQ(wrong.size(), 4u);
    }
  }
  // The tolerance is 200 either side of 2000.
  EXPECT_NEAR(trueStatements, kDraws / 2, kDraws / 20);
}

TEST_F(QuestionEntityTest, MultipleChoiceOffersTheCorrectResultAtEveryPosition) {
  SeededRandom random(1);
  int positions[4] = {};
  for (int i = 0; i < 2000; ++i) {
    AdditionEntity entity(random, false);
    const QuestionMessage q = entity.GenerateCorrectResult(20, 22, 1);
    const float results[4] = {q.result1, q.result2, q.result3, q.result4};
    EXPECT_EQ(std::count(results, results + 4, 42.0f), 1);
    positions[std::find(results, results + 4, 42.0f) - results]++;
  }
  // An even spread would put about 500 in each slot, so 200 leaves wide room for chance.
  for (int count : positions) EXPECT_GT(count, 200);
}

TEST_F(QuestionEntityTest, OnlyTheFourOperationsHaveGenerators) {
  SeededRandom random(1);
  // Other indexes yield a null pointer, which callers must check before use.
  for (int index : {-1, 4, 5, 100})
    EXPECT_EQ(QuestionEntity::Create(index, random, false), nullptr);
  for (int index = 0; index <= 3; ++index) {
    EXPECT_EQ(QuestionEntity::Create(index, random, false)->GetOperatorIndex(), index);
  }
}

}  // namespace

/*
 * Pins down how text becomes a question type: an exact, case-sensitive name or a whole number from
 * 0 to 2 is accepted, and other text yields the caller's fallback.
 */
#include <gtest/gtest.h>

#include "match/QuestionTypeText.h"

namespace {

using QuestionEnums::Type;

TEST(QuestionTypeText, AcceptsNamesAndNumbersAndFallsBackOtherwise) {
  struct Case {
    const char* text;
    // Chosen to expose a looser parse: "1x" read as 1 would give Chronometer, while the fallback
    // is Boolean. "01" is still accepted as 1.
    Type fallback;
    Type expected;
  };
  const Case cases[] = {
      {"Boolean", Type::Chronometer, Type::Boolean},
      {"Chronometer", Type::Boolean, Type::Chronometer},
      {"Minigame2048", Type::Boolean, Type::Minigame2048},
      {"0", Type::Chronometer, Type::Boolean},
      {"1", Type::Boolean, Type::Chronometer},
      {"2", Type::Boolean, Type::Minigame2048},
      {"", Type::Chronometer, Type::Chronometer},
      {"", Type::Boolean, Type::Boolean},
      {"3", Type::Boolean, Type::Boolean},
      {"-1", Type::Chronometer, Type::Chronometer},
      {"01", Type::Boolean, Type::Chronometer},
      {"1x", Type::Boolean, Type::Boolean},
      {" 1", Type::Boolean, Type::Boolean},
      {"boolean", Type::Chronometer, Type::Chronometer},
      {"99999999999999999999", Type::Boolean, Type::Boolean},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseQuestionTypeText(c.text, c.fallback), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace

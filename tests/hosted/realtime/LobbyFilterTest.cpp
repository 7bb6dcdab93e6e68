/*
 * Pins down which filter texts Parse accepts and what a parsed filter matches. Both tests walk a
 * table: the first counts the conditions of the optional that Parse returns, the second runs
 * Matches on one property map together with the list of keys the room exposes.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosted/realtime/LobbyFilter.h"

namespace hosted::realtime {
namespace {

TEST(LobbyFilterTest, ParsesOnlyKeyEqualsLiteralJoinedByAnd) {
  struct Case {
    std::string text;
    int conditions;  // -1: not a filter
  };
  std::string tooMany;
  // The <= makes the loop run once more than the limit, so the text holds kMaxConditions + 1
  // well-formed conditions and fails on their number alone.
  for (std::size_t i = 0; i <= LobbyFilter::kMaxConditions; ++i) {
    tooMany += (i ? " AND " : "") + std::string("K = \"v\"");
  }
  const Case cases[] = {
      {R"(C1 = "2" AND C2 = "Boolean")", 2},
      {R"(C0 = "012" AND C1 = "1" AND C2 = "0" AND C3 = "1")", 4},
      {R"(  C1="2"AnD	C2 = "x"  )", 2},
      {R"(C1 = "2"AND C2 = "x")", 2},
      {R"(key_1 = "")", 1},
      {"", 0},
      {"   ", 0},
      {R"(C1 = 2)", -1},
      {R"(C1 == "2")", -1},
      {R"(C1 = '2')", -1},
      {R"(C1 = "2" OR C2 = "x")", -1},
      {R"(C1 = "2" AND)", -1},
      {R"(C1 = "2" ANDC2 = "x")", -1},
      {R"(C1 = "2" C2 = "x")", -1},
      {R"(1C = "2")", -1},
      {R"(C1 = "open)", -1},
      {R"(C1 = "2"))", -1},
      {R"(C1 = "2"; DELETE FROM rooms)", -1},
      {tooMany, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto f = LobbyFilter::Parse(c.text);
    if (c.conditions < 0) {
      EXPECT_FALSE(f.has_value());
    } else {
      // Stops here on an empty optional, because the next line dereferences it.
      ASSERT_TRUE(f.has_value());
      EXPECT_EQ(f->Conditions().size(), static_cast<std::size_t>(c.conditions));
    }
  }
}

TEST(LobbyFilterTest, MatchesExposedKeysByExactText) {
  const RoomProperties props = {{"C1", std::string("2")},
                                {"C2", std::string("Boolean")},
                                {"QuestionType", 0},
                                {"Hidden", std::string("x")}};
  // Hidden is left out although its value fits the filter below, so that case can fail on exposure
  // alone.
  const std::vector<std::string> exposed = {"C1", "C2", "QuestionType"};
  struct Case {
    const char* filter;
    bool matches;
  };
  // The int 0 matches the quoted "0", while an absent key does not match even the empty text.
  const Case cases[] = {
      {R"(C1 = "2" AND C2 = "Boolean")", true},
      {R"(QuestionType = "0")", true},
      {R"(C2 = "boolean")", false},
      {R"(C1 = "2 ")", false},
      {R"(Hidden = "x")", false},
      {R"(Missing = "")", false},
      {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(LobbyFilter::Parse(c.filter)->Matches(props, exposed), c.matches);
  }
}

}  // namespace
}  // namespace hosted::realtime

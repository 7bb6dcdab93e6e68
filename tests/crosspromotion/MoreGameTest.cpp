/*
 * Checks which JSON texts are accepted as a list of promoted games. The game's own list must parse
 * and come back equal after being written out, optional fields may be left out, and a table of bad
 * texts must each be refused with an empty result. Two helpers build texts that are valid except
 * for the fragment a case puts in, so a refusal can be put down to that fragment.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/GameServices.h"
#include "crosspromotion/MoreGame.h"

namespace {

// `fields` is pasted in behind the last required field, so it must be empty or begin with a comma.
// Empty gives the smallest item that is accepted.
std::string Item(const std::string& fields) {
  return R"({"name": "NumberNest", "anim": "Nest", "downloadAndroid": "com.tavlin.nest")" + fields +
         "}";
}

// `items` goes inside the array, while `tail` lands at the top level behind "English" and needs a
// leading comma too, as in `, "config": {...}`.
std::string List(const std::string& items, const std::string& tail = "") {
  return R"({"version": 2, "English": {"items": [)" + items + "]}" + tail + "}";
}

TEST(MoreGameJsonTest, TheBuiltInListIsSoundAndSurvivesARoundTrip) {
  std::ifstream in(GameServices::GameDataPath() / "crosspromotion" / "DefaultMoreGames" /
                   "moregames.json");
  std::stringstream text;
  text << in.rdbuf();
  const auto list = MoreGameJson::Parse(text.str());
  // A file that could not be opened leaves the text empty, which Parse refuses, so the test stops
  // here before the list is dereferenced.
  ASSERT_TRUE(list.has_value());
  EXPECT_GE(list->English.items.size(), 2u);
  ASSERT_TRUE(list->config.has_value());
  // Both sides are optionals: a second parse that fails compares unequal to the list and fails the
  // test as well.
  EXPECT_EQ(MoreGameJson::Parse(MoreGameJson::ToJson(*list)), list);
}

TEST(MoreGameJsonTest, OptionalFieldsMayBeMissing) {
  const auto list = MoreGameJson::Parse(List(Item("")));
  ASSERT_TRUE(list.has_value());
  EXPECT_FALSE(list->config.has_value());
  ASSERT_EQ(list->English.items.size(), 1u);
  // A missing start weight reads as 0 and a missing link as an empty text.
  EXPECT_EQ(list->English.items[0].startWeight, 0);
  EXPECT_EQ(list->English.items[0].downloadLink, "");
  EXPECT_EQ(list->version, 2);
  // A game name may hold blanks (the analytics name rule removes them).
  EXPECT_TRUE(MoreGameJson::Parse(List(R"({"name": "Number Nest", "anim": "Nest",
                                           "downloadAndroid": "com.tavlin.nest"})")));
}

// Settings come from outside: a text is used whole or not at all.
TEST(MoreGameJsonTest, RefusesHostileAndBrokenLists) {
  // Every one of the 33 items is valid by itself, so only their number can get the list refused.
  // The comma goes before each item but the first.
  const std::string many = [] {
    std::string items;
    for (int i = 0; i < 33; ++i) items += (i ? "," : "") + Item("");
    return items;
  }();
  // Several cases are near misses that pin down one rule. The long text is a valid list followed
  // by 70 * 1024 blanks, which JSON allows, so its length is what gets it refused. The start
  // weight 2147483647 fits a 32-bit int, so the accepted range is narrower than the type. Numbers
  // given as text, and fractions where whole numbers belong, are refused instead of converted.
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"not JSON", "{version: 1"},
      {"not an object", "[1, 2]"},
      {"empty", ""},
      {"too long", List(Item("")) + std::string(70 * 1024, ' ')},
      {"no version", R"({"English": {"items": []}})"},
      {"fractional version", R"({"version": 1.5, "English": {"items": []}})"},
      {"version as text", R"({"version": "3", "English": {"items": []}})"},
      {"no English", R"({"version": 1})"},
      {"items not a list", R"({"version": 1, "English": {"items": {}}})"},
      {"too many items", List(many)},
      {"item not an object", List("7")},
      {"no name", List(R"({"anim": "Nest", "downloadAndroid": "com.a"})")},
      {"no package id", List(R"({"name": "A", "anim": "Nest"})")},
      {"anim leaves its folder",
       List(R"({"name": "A", "anim": "../../x", "downloadAndroid": "a.b"})")},
      {"anim with a slash", List(R"({"name": "A", "anim": "a/b", "downloadAndroid": "a.b"})")},
      {"anim too long", List(R"({"name": "A", "anim": ")" + std::string(40, 'a') +
                             R"(", "downloadAndroid": "a.b"})")},
      {"name with a control character",
       List(R"({"name": "A\u0007", "anim": "Nest", "downloadAndroid": "a.b"})")},
      {"name with markup",
       List(R"({"name": "<b>A</b>", "anim": "Nest", "downloadAndroid": "a.b"})")},
      {"package id with a query",
       List(R"({"name": "A", "anim": "Nest", "downloadAndroid": "a.b&x=1"})")},
      {"package id with a scheme",
       List(R"({"name": "A", "anim": "Nest", "downloadAndroid": "javascript:alert"})")},
      {"start weight as text", List(Item(R"(, "startWeight": "100")"))},
      {"start weight out of range", List(Item(R"(, "startWeight": 2147483647)"))},
      {"showOnIOS not a flag", List(Item(R"(, "showOnIOS": "yes")"))},
      {"config not an object", List(Item(""), R"(, "config": "fast")")},
      {"negative shown items", List(Item(""), R"(, "config": {"numberOfShownItems": -1})")},
      {"too many shown items", List(Item(""), R"(, "config": {"numberOfShownItems": 1000})")},
      {"negative show reduction", List(Item(""), R"(, "config": {"showWeightToReduce": -5})")},
      {"huge click reduction",
       List(Item(""), R"(, "config": {"clickWeightToReduce": 99999999999})")},
      {"fractional threshold",
       List(Item(""), R"(, "config": {"consecutiveShowTimeToMassReduce": 2.5})")},
  };
  for (const auto& c : cases) {
    // The check does not stop the loop, so one run reports each text that was wrongly accepted,
    // named by its `why`.
    EXPECT_FALSE(MoreGameJson::Parse(c.text).has_value()) << c.why;
  }
}

}  // namespace

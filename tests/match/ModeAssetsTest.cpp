/*
 * Checks the mode data that ships with the game and the parsers that read such data from JSON
 * text. The accessors for shipped data return ready containers, which are tested against the
 * ranges and combinations a match relies on. The parsers return an optional: it is empty when the
 * text is unsound, and a log line containing "rejected" goes with it. LogCapture is how the tests
 * see that line, so a capture must exist before the parser is called.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "match/ModeAssets.h"

namespace {

TEST(ModeAssets, ShippedAgeCategoriesCoverEveryBandAndOperation) {
  const auto& categories = ModeAssets::AgeCategories();
  ASSERT_EQ(categories.size(), 4u);
  for (size_t i = 0; i < categories.size(); ++i) {
    const AgeCategory& category = categories[i];
    EXPECT_EQ(category.id, std::to_string(i));
    std::set<int> operations;
    for (const Profile& profile : category.profiles) {
      operations.insert(profile.operationId);
      EXPECT_LE(profile.min, profile.max);
      // Ids 2 and 3 are multiplication and division. A lower bound of 1 keeps 0 out of their
      // ranges, and so out of the divisors.
      if (profile.operationId >= 2) {
        EXPECT_GE(profile.min, 1) << "band " << i;
        // A profile without this range holds {-1, -1}, which would fail the bound, so only a set
        // range is checked.
        if (profile.number2Range.IsSet()) {
          EXPECT_GE(profile.number2Range.x, 1) << "band " << i;
        }
      }
    }
    // The set merges several profiles of one operation, so repeats pass while a missing or unknown
    // id fails.
    EXPECT_EQ(operations, (std::set<int>{0, 1, 2, 3})) << "band " << i;
    EXPECT_EQ(category.profiles.front().operationId, 0) << "Addition comes first";
  }
}

TEST(ModeAssets, UnsoundAgeCategoryFilesAreRejectedWithALogLine) {
  const char* bad[] = {
      "not json",
      "[]",
      R"({"ageCategories": 3})",
      R"({"ageCategories": [{"id": 0, "profiles": []}]})",
      R"({"ageCategories": [{"id": "x", "profiles": []}]})",
      R"({"ageCategories": [{"id": "0"}]})",
      R"({"ageCategories": [{"id": "0", "profiles": [{"operationId": 4, "min": 1, "max": 2}]}]})",
      R"({"ageCategories": [{"id": "0", "profiles": [{"operationId": 0, "min": -5, "max": 2}]}]})",
      R"({"ageCategories": [{"id": "0", "profiles": [{"operationId": 0, "min": 1, "max": 1e10}]}]})",
      R"({"ageCategories": [{"id": "0", "profiles": [{"operationId": 0, "min": 1.5, "max": 2}]}]})",
      R"({"ageCategories": [{"id": "0", "profiles": [{"operationId": 0, "min": 1}]}]})",
      R"({"ageCategories": [{"id": "0", "profiles": [{"operationId": 0, "min": 1, "max": 2,
          "number2Range": [1]}]}]})",
      R"({"ageCategories": [{"id": "0", "profiles": [{"operationId": 0, "min": 1, "max": 2,
          "number2Range": [-1, 5000]}]}]})",
      R"({"ageCategories": [{"id": "0", "profiles": [{"operationId": 0, "min": 1, "max": 2,
          "extra": 99999}]}]})",
  };
  for (const char* text : bad) {
    // A fresh capture for each text stops the line logged for an earlier one from satisfying the
    // check.
    engine::LogCapture capture;
    EXPECT_FALSE(ModeAssets::ParseAgeCategories(text).has_value()) << text;
    EXPECT_TRUE(capture.Contains("[ModeAssets] AgeCategoryContainer rejected")) << text;
  }
  const auto good = ModeAssets::ParseAgeCategories(
      R"({"ageCategories": [{"id": "2", "profiles": [{"operationId": 3, "min": 2, "max": 9}]}]})");
  ASSERT_TRUE(good.has_value());
  // The absent fields come back as -1 and {-1, -1}. The id "2" at index 0 is accepted: the parser
  // does not tie an id to its position, though the shipped data does.
  EXPECT_EQ(good->at(0).profiles.at(0), (Profile{3, 2, 9, -1, {-1, -1}}));
}

}  // namespace

namespace {

TEST(ModeAssets, ShippedModesHaveSettingsForEveryPlayableType) {
  const auto& modes = ModeAssets::Modes();
  ASSERT_EQ(modes.size(), 3u);
  for (const ModeEntity& mode : modes) {
    std::set<QuestionEnums::Type> types;
    for (const auto& settings : mode.questionTypeEntities) {
      types.insert(settings.type);
      // An infinite mode adds 1, so a count of 0 passes only there (0 + 1 > 0).
      EXPECT_GT(settings.numberOfQuestion + (settings.isInfiniteQuestion ? 1 : 0), 0);
      if (!settings.isInfiniteTime) {
        EXPECT_GT(settings.time, 0.0f);
      }
    }
    // Minigame2048 is not demanded: ModeController answers default settings for a mode that lacks
    // it.
    EXPECT_TRUE(types.count(QuestionEnums::Type::Boolean) &&
                types.count(QuestionEnums::Type::Chronometer));
  }
  EXPECT_EQ(ModeAssets::QuestionTypes().size(), 3u);
  EXPECT_EQ(ModeAssets::DefaultOperations(),
            (std::vector<OperationEnums::Operation>{
                OperationEnums::Operation::Addition, OperationEnums::Operation::Subtraction,
                OperationEnums::Operation::Multiplication, OperationEnums::Operation::Division}));
}

TEST(ModeAssets, UnsoundModeFilesAreRejected) {
  engine::LogCapture capture;
  const char* badModes[] = {
      R"({"modes": [{"id": 3, "questionTypeEntities": []}]})",
      R"({"modes": [{"questionTypeEntities": []}]})",
      R"({"modes": [{"id": 0, "questionTypeEntities": [{"type": 5}]}]})",
      R"({"modes": [{"id": 0, "questionTypeEntities": [{"type": 0, "time": "long"}]}]})",
      R"({"modes": [{"id": 0, "questionTypeEntities": [{"type": 0, "time": -1}]}]})",
      R"({"modes": [{"id": 0, "questionTypeEntities": [{"type": 0, "numberOfQuestion": -2}]}]})",
      R"({"modes": [{"id": 0, "questionTypeEntities": [{"type": 0, "isInfiniteTime": 1}]}]})",
  };
  for (const char* text : badModes) EXPECT_FALSE(ModeAssets::ParseModes(text).has_value()) << text;
  // One bad entry refuses the whole list, even though 0 is a valid type.
  EXPECT_FALSE(ModeAssets::ParseQuestionTypes(R"({"types": [0, 3]})").has_value());
  EXPECT_FALSE(ModeAssets::ParseOperations(R"({"operations": [{"operation": 4}]})").has_value());
  EXPECT_FALSE(ModeAssets::ParseOperations(R"({"operations": [2]})").has_value());
  // One capture spans the whole test: 7 mode texts and 3 single calls make 10, so a parser that
  // logged twice or stayed silent would fail here.
  EXPECT_EQ(capture.Count("rejected"), std::size(badModes) + 3);

  // Absent settings take the record's defaults.
  const auto modes = ModeAssets::ParseModes(R"({"modes": [{"id": 2, "questionTypeEntities":
      [{"type": 1, "time": 12.5}]}]})");
  ASSERT_TRUE(modes.has_value());
  EXPECT_EQ(modes->at(0).id, ModeEnums::Type::Training);
  // Only the type and 12.5 come from the text. 12.5 is exact in binary, so plain equality works.
  EXPECT_EQ(modes->at(0).questionTypeEntities.at(0),
            (QuestionTypeEntity{QuestionEnums::Type::Chronometer, 15, 12.5f, false, true, false}));
}

}  // namespace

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
      if (profile.operationId >= 2) {
        EXPECT_GE(profile.min, 1) << "band " << i;
        if (profile.number2Range.IsSet()) {
          EXPECT_GE(profile.number2Range.x, 1) << "band " << i;
        }
      }
    }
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
    engine::LogCapture capture;
    EXPECT_FALSE(ModeAssets::ParseAgeCategories(text).has_value()) << text;
    EXPECT_TRUE(capture.Contains("[ModeAssets] AgeCategoryContainer rejected")) << text;
  }
  const auto good = ModeAssets::ParseAgeCategories(
      R"({"ageCategories": [{"id": "2", "profiles": [{"operationId": 3, "min": 2, "max": 9}]}]})");
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->at(0).profiles.at(0), (Profile{3, 2, 9, -1, {-1, -1}}));
}

}  // namespace

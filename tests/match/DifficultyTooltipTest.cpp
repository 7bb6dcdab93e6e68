/*
 * Checks the difficulty tooltip, a text joining the band's name, its profiles and a recommended
 * grade. Profiles are either passed in or, when the argument is left out, taken from the mode
 * data. The tooltip's grade word follows the current language, while the list from
 * DifficultyRecommendedGrade stays in English.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DifficultyEnums.h"
#include "core/GameServices.h"
#include "engine/core/Log.h"
#include "engine/locale/Localization.h"
#include "match/DifficultyTooltip.h"
#include "match/Profile.h"
#include "tests/core/CoreFixture.h"

namespace {

class GameConfigTest : public coretest::CoreTest {};

TEST_F(GameConfigTest, DifficultyTooltipListsTheBandsProfiles) {
  // Each row holds the operation, the lowest and highest number, and an extra number. An extra of
  // -1 means none, so the first row prints 1 - 10 and the second 2 - 5 and 3.
  const std::vector<Profile> profiles = {
      {0, 1, 10, -1, {}},
      {2, 2, 5, 3, {}},
  };
  EXPECT_EQ(DifficultyEnums::GetDifficultyTooltip(DifficultyEnums::Type::Elementary, profiles),
            "Elementary: Addition (1 - 10), Multiplication (2 - 5 and 3). "
            "Recommended for 1st - 2nd grade.");
  EXPECT_EQ(DifficultyEnums::GetDifficultyTooltip(DifficultyEnums::Type::Advance, {profiles[0]}),
            "Advanced: Addition (1 - 10). Recommended for 5th grade and +.");
  // A band without profiles lists none instead of reading a first element.
  EXPECT_EQ(DifficultyEnums::GetDifficultyTooltip(DifficultyEnums::Type::Intermediate, {}),
            "Intermediate: . Recommended for 3rd - 4th grade.");
}

TEST_F(GameConfigTest, TooltipGradeFollowsTheLanguageButTheKeptGradesDoNot) {
  // A language of its own, whose table has only the grade word.
  GameServices::Localization().AddTerms("xx", {{"Text_desc_grade", "Klasse"}});
  EXPECT_EQ(DifficultyEnums::DifficultyRecommendedGrade()[0], "1st - 2nd grade");
  SetLanguage("xx");
  EXPECT_EQ(DifficultyEnums::DifficultyRecommendedGrade()[0], "1st - 2nd grade");
  EXPECT_NE(DifficultyEnums::GetDifficultyTooltip(DifficultyEnums::Type::Elementary, {})
                .find("1st - 2nd Klasse"),
            std::string::npos);
}

TEST_F(GameConfigTest, TooltipOfTheModeDataAndOfABandThatDoesNotExist) {
  // The age categories of the mode data: the first band has profiles.
  const std::string tooltip =
      DifficultyEnums::GetDifficultyTooltip(DifficultyEnums::Type::Elementary);
  EXPECT_NE(tooltip.find("Elementary: "), std::string::npos);
  EXPECT_NE(tooltip.find("Addition ("), std::string::npos);
  engine::LogCapture log;
  // The cast makes a value outside the bands: name, list and grade come out empty, the fixed
  // punctuation stays and the log names the 9.
  EXPECT_EQ(DifficultyEnums::GetDifficultyTooltip(static_cast<DifficultyEnums::Type>(9)),
            ": . Recommended for .");
  EXPECT_TRUE(log.Contains("No age category 9"));
}

}  // namespace

/*
 * Checks the bot controller that the engine's template produces, and the parser that reads the
 * template's data. The first test takes the held instance, looks at the bot and brain it carries,
 * then instantiates the template again to see that the first instance stays. The second feeds
 * malformed records to the parser and then loads the shipped file.
 */
#include <gtest/gtest.h>

#include "match/Bot.h"
#include "match/BotBrain.h"
#include "match/BotController.h"
#include "tests/core/CoreFixture.h"

namespace {

class BotControllerTest : public coretest::CoreTest {};

TEST_F(BotControllerTest, TemplateCarriesTheBotAndItsBrainAndSurvivesScreenLoads) {
  BotController* controller = BotController::Instance();
  ASSERT_NE(controller, nullptr);
  Bot* bot = BotController::CurrentBot();
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->botName, "Bot");
  auto* brain = controller->GetComponent<BotBrain>();
  ASSERT_NE(brain, nullptr);
  // The z values are weights in percent, so the three factors together must make 100.
  EXPECT_FLOAT_EQ(
      brain->playerRankIndex.z + brain->questionLeftIndex.z + brain->scoreDistanceIndex.z, 100);
  EXPECT_TRUE(controller->gameObject().persistent());

  BotControllerExtension::SetPlayerRank(nullptr, 7);
  EXPECT_EQ(BotControllerExtension::GetPlayerRank(nullptr), 7);
  EXPECT_EQ(BotController::Instance(), controller);

  // A second copy of the template destroys itself; the first stays held.
  Engine().Templates().Instantiate(BotController::kTemplateName);
  // The count is taken after a frame, which gives the copy time to remove itself.
  Frame();
  EXPECT_EQ(Engine().FindObjectsOfType<BotController>().size(), 1u);
  EXPECT_EQ(BotController::Instance(), controller);
}

TEST(BotTemplateData, RejectsRecordsOfTheWrongShape) {
  const char* bad[] = {
      "",
      "[]",
      R"({"brain": {}})",
      R"({"botName": 3, "brain": {}})",
      R"({"botName": "B", "brain": {"playerRankIndex": {"x": 1, "y": 2, "z": 3,
          "scores": [[1, 2], [3, 4]]}}})",
  };
  for (const char* text : bad) EXPECT_FALSE(BotTemplateData::Parse(text).has_value()) << text;
  const auto shipped =
      BotTemplateData::Load(GameServices::GameDataPath() / "bot" / "BotController.json");
  EXPECT_EQ(shipped.botName, "Bot");
  EXPECT_FLOAT_EQ(shipped.scoreDistanceIndex.scores[2].second, 40);
}

}  // namespace

#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "engine/storage/SaveStore.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"

namespace matchtest {
namespace {

using ModeEnums::Type;
using QType = QuestionEnums::Type;
using Op = OperationEnums::Operation;

class ModeControllerTest : public MatchTest {
 protected:
  ModeControllerTest() {
    static const char kKey = 0;
    Bus().RegisterEvent(EventID::OnOperationChanged, nullptr,
                        EventCallback::Make(this, &kKey, [this](const std::any& payload) {
                          changes_.push_back(payload);
                        }));
  }

  void Toggle(Op operation, bool on) {
    Post(EventID::OnToggleOperation, OperationMessage{operation, on});
  }

  std::vector<std::any> changes_;
};

TEST_F(ModeControllerTest, FreshInstallHasOnlyAdditionOnAndFourAnswers) {
  ModeController& modes = Modes();
  EXPECT_EQ(modes.CurrentQuestionType(), QType::Chronometer);
  EXPECT_EQ(modes.CurrentAgeCategory.id, "0");
  EXPECT_EQ(modes.GetAllOperators(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(modes.GetCurrentOperators(), (std::vector<int>{0}));
  EXPECT_TRUE(modes.CheckIsOnlyOperationActivated());
  EXPECT_FALSE(modes.IsBot);
  EXPECT_EQ(ModeControllerExtension::ConvertCurrentOpEntityToString(nullptr), "add_");
}

TEST_F(ModeControllerTest, SwitchingOperations) {
  ModeController& modes = Modes();
  Toggle(Op::Addition, false);  // the only one on stays on, and nothing is posted
  EXPECT_EQ(modes.GetCurrentOperators(), (std::vector<int>{0}));
  EXPECT_TRUE(changes_.empty());

  Toggle(Op::Division, true);
  EXPECT_EQ(modes.GetCurrentOperators(), (std::vector<int>{0, 3}));
  ASSERT_EQ(changes_.size(), 1u);
  const auto* notice = std::any_cast<OperationMessage>(&changes_.back());
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(*notice, (OperationMessage{Op::Division, true}));

  Toggle(Op::Addition, false);  // no longer the only one
  EXPECT_EQ(modes.GetCurrentOperators(), (std::vector<int>{3}));
  EXPECT_EQ(ModeControllerExtension::ConvertCurrentOpEntityToString(nullptr), "div_");
  Post(EventID::OnToggleOperation, 3);  // not an operation message
  EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(ModeControllerTest, ChangingTheAgeCategoryRestoresTheDefaults) {
  ModeController& modes = Modes();
  Toggle(Op::Multiplication, true);
  changes_.clear();
  modes.ChangeCurrentDifficulty(2);
  EXPECT_EQ(PlayerData::LoadDifficulty(), 2);
  EXPECT_EQ(modes.CurrentAgeCategory.id, "2");
  EXPECT_EQ(modes.GetCurrentOperators(), (std::vector<int>{0}));
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_FALSE(changes_.back().has_value()) << "posted without payload";
}

// A band whose profiles lack Addition would leave nothing switched on after the change; its
// first operation is switched on. Two profiles of one operation make one entry; a switch of an
// operation the band lacks is ignored.
TEST_F(ModeControllerTest, ABandWithoutAdditionStillHasAnOperationOn) {
  OverrideModeAsset("AgeCategoryContainer", R"({"ageCategories": [
      {"id": "0", "profiles": [{"operationId": 0, "min": 1, "max": 9}]},
      {"id": "1", "profiles": [{"operationId": 2, "min": 1, "max": 5},
                               {"operationId": 3, "min": 1, "max": 5},
                               {"operationId": 2, "min": 6, "max": 9}]}]})");
  ModeController& modes = Modes();
  modes.ChangeCurrentDifficulty(1);
  EXPECT_EQ(modes.GetAllOperators(), (std::vector<int>{2, 3}));
  EXPECT_EQ(modes.GetCurrentOperators(), (std::vector<int>{2}));
  changes_.clear();
  Toggle(Op::Subtraction, true);
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(modes.GetCurrentOperators(), (std::vector<int>{2}));

  // Training draws from what is on: every question is a multiplication.
  OpenMatch(Type::Training, QType::Chronometer);
  Ready();
  EXPECT_EQ(LastQuestion().operatorIndex, 2);
}

TEST_F(ModeControllerTest, SettingsComeFromTheModeData) {
  ModeController& modes = Modes();
  modes.ChangeCurrentMode(Type::Training);
  modes.ChangeCurrentQuestionType(QType::Chronometer);
  EXPECT_EQ(modes.GetNumberOfQuestion(), 30);
  EXPECT_FLOAT_EQ(modes.GetTime(), 90.0f);
  EXPECT_FALSE(modes.IsResetTimeEachQuestion());
  modes.ChangeCurrentQuestionType(QType::Boolean);
  EXPECT_TRUE(modes.IsInfiniteQuestion());
  modes.ChangeCurrentMode(Type::Online);
  EXPECT_EQ(modes.GetNumberOfQuestion(), 10);
  // A combination the data lacks answers the record's defaults instead of failing.
  modes.ChangeCurrentQuestionType(QType::Minigame2048);
  EXPECT_EQ(modes.GetNumberOfQuestion(), QuestionTypeEntity{}.numberOfQuestion);
}

// The question type in force: the stored one offline; before a human online match the agreed
// hand-over text, by name or number, else the stored type.
TEST_F(ModeControllerTest, EffectiveQuestionTypeFromTheHandOverText) {
  ModeController& modes = Modes();
  modes.ChangeCurrentQuestionType(QType::Chronometer);
  PlayerData::_TempQuestionType = "Boolean";
  EXPECT_FALSE(ModeControllerExtension::IsTrueFalse(nullptr)) << "offline: the stored type";

  GameServices::Realtime().SetOfflineMode(false);  // online, not yet in a room
  struct Case {
    const char* text;
    QType expected;
  };
  for (const Case& c : {Case{"Boolean", QType::Boolean}, Case{"0", QType::Boolean},
                        Case{"Chronometer", QType::Chronometer}, Case{"", QType::Chronometer},
                        Case{"Quiz", QType::Chronometer}, Case{"7", QType::Chronometer}}) {
    PlayerData::_TempQuestionType = c.text;
    EXPECT_EQ(ModeControllerExtension::CheckQuestionType(nullptr), c.expected) << c.text;
  }
  PlayerData::_TempQuestionType = "Boolean";
  modes.IsBot = true;
  EXPECT_EQ(ModeControllerExtension::CheckQuestionType(nullptr), QType::Chronometer)
      << "a bot match plays the stored type";
}

TEST_F(ModeControllerTest, TheStoredOperationListFallsBackToTheDefaults) {
  ModeController& modes = Modes();
  EXPECT_EQ(modes.Operations().size(), 4u);
  GameServices::Saves().Save(ModeController::OPERATIONS_KEY, std::string("garbage"));
  EXPECT_EQ(modes.Operations().size(), 4u);
  modes.SaveOperations({OperationEntity{Op::Division}});
  EXPECT_EQ(modes.Operations(), (std::vector<OperationEntity>{OperationEntity{Op::Division}}));
  modes.ChangeOperationEntity(OperationEntity{Op::Division}, true);
  EXPECT_TRUE(OperationEntity{Op::Division}.IsActivate());
}

}  // namespace
}  // namespace matchtest

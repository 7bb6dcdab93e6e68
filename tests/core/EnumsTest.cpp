/*
 * Checks the lookups that turn enum values into keys, scene names, terms and symbols, and the ones
 * that read text back into an enum. Valid values are compared with literal strings, so changing a
 * table entry must be matched here. Values outside a table are cast in from plain integers and
 * should give an empty string or no value. Where a log line is expected as well, a LogCapture
 * opened just before the calls collects it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "core/AgeCategoriesEnums.h"
#include "core/AudioEnums.h"
#include "core/ButtonEnums.h"
#include "core/CloudMsgEnums.h"
#include "core/EventEnums.h"
#include "core/LanguageEnums.h"
#include "core/ModeEnums.h"
#include "core/OperationEnums.h"
#include "core/QuestionEnums.h"
#include "core/SceneEnums.h"
#include "engine/core/Log.h"

using EventEnums::EventID;

TEST(EventEnumsTest, KeysAreTheNamesExceptTheTwoOldSpellings) {
  EXPECT_EQ(EventEnums::GetEventString(EventID::OnCreateQuestion), "OnCreatedQuestion");
  EXPECT_EQ(EventEnums::GetEventString(EventID::OnCountdownCompleted), "OnCowndownCompleted");
  EXPECT_EQ(EventEnums::GetEventString(EventID::None), "None");
  EXPECT_EQ(EventEnums::GetEventString(EventID::OnPause), "OnPause");
  EXPECT_EQ(EventEnums::GetEventString(EventID::OnSentEmotion), "OnSentEmotion");
}

// Keys go into a set, which drops repeats, so two ids sharing a key would leave fewer than 37
// entries. Ids 0 to 36 are in the table; 37 and -1 are the nearest values outside it on either
// side.
TEST(EventEnumsTest, EveryIdHasADistinctKeyAndOutsideIdsHaveNone) {
  std::set<std::string> keys;
  for (int id = 0; id < EventEnums::kEventCount; ++id) {
    const std::string& key = EventEnums::GetEventString(static_cast<EventID>(id));
    EXPECT_FALSE(key.empty()) << id;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 37u);
  EXPECT_TRUE(EventEnums::GetEventString(static_cast<EventID>(37)).empty());
  EXPECT_TRUE(EventEnums::GetEventString(static_cast<EventID>(-1)).empty());
  EXPECT_FALSE(EventEnums::IsEventID(200));
  EXPECT_TRUE(EventEnums::IsEventID(36));
}

TEST(SceneEnumsTest, NamesAndAnalyticsNames) {
  struct Row {
    SceneEnums::SceneID id;
    const char* scene;
    const char* log;
  };
  // The scene name and the analytics name are separate strings: the multiple choice scenes end in
  // a plural "Choices" while their analytics names keep the singular, so one cannot be made by
  // cutting "Scene" off the other.
  const Row rows[] = {
      {SceneEnums::SceneID::SceneStartMenu, "SceneStartMenu", "StartMenu"},
      {SceneEnums::SceneID::SceneTrainingMultipleChoice, "SceneTrainingMultipleChoices",
       "TrainingMultipleChoice"},
      {SceneEnums::SceneID::SceneTwoPlayerMultipleChoice, "SceneTwoPlayerMultipleChoices",
       "TwoPlayerMultipleChoice"},
      {SceneEnums::SceneID::SceneOnlineMultipleChoice, "SceneOnlineMultipleChoices",
       "OnlineMultipleChoice"},
      {SceneEnums::SceneID::SceneTrainingSelect, "SceneTrainingSelect", "TrainingSelect"},
      {SceneEnums::SceneID::SceneLeaderboard, "SceneLeaderboard", "Leaderboard"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SceneEnums::GetSceneString(row.id), row.scene);
    EXPECT_EQ(SceneEnums::GetSceneLogString(row.id), row.log);
    EXPECT_TRUE(SceneEnums::HasScene(row.id));
  }
  // Pins the number as well as the name, so inserting an id earlier in the enum without adjusting
  // the values fails here.
  EXPECT_EQ(static_cast<int>(SceneEnums::SceneID::SceneTrainingSelect), 14);
}

TEST(SceneEnumsTest, ReservedAndOutsideIdsNameNoSceneAndLog) {
  // 13 and 19 lie among the numbers but have no scene, while -1 and 1000 are outside them
  // altogether. Both kinds must behave alike.
  for (int id : {13, 19, -1, 1000}) {
    engine::LogCapture log;
    const auto scene = static_cast<SceneEnums::SceneID>(id);
    EXPECT_FALSE(SceneEnums::HasScene(scene)) << id;
    EXPECT_TRUE(SceneEnums::GetSceneString(scene).empty()) << id;
    EXPECT_TRUE(SceneEnums::GetSceneLogString(scene).empty()) << id;
    // The capture is new for each id, so the count covers one pass: two refused string lookups
    // give two lines, and HasScene must add none.
    EXPECT_EQ(log.Count("[Enums]"), 2u) << id;
  }
}

TEST(CloudMsgEnumsTest, GetTypeReadsDecimalTextAndRefusesTheRest) {
  struct Row {
    const char* text;
    std::optional<CloudMsgEnums::Type> type;
  };
  // Spaces around the number are accepted, as " 3 " shows, but other trailing text is not, as "2x"
  // shows. 9 is the highest type, so "10" is refused. The twenty-digit text does not fit in 64
  // bits and must be refused too, not wrapped round to some valid type.
  const Row rows[] = {
      {"0", CloudMsgEnums::Type::Invitation},
      {"7", CloudMsgEnums::Type::RefuseFriend},
      {"9", CloudMsgEnums::Type::Refresh},
      {" 3 ", CloudMsgEnums::Type::RefusePrivatelyChallenge},
      {"", std::nullopt},
      {"x", std::nullopt},
      {"10", std::nullopt},
      {"-1", std::nullopt},
      {"2x", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Row& row : rows) {
    engine::LogCapture log;
    EXPECT_EQ(CloudMsgEnums::GetType(row.text), row.type) << '"' << row.text << '"';
    // The warning must appear exactly when no type comes back, so a valid "0" may not be reported
    // as unknown.
    EXPECT_EQ(log.Contains("Unknown message type"), !row.type.has_value()) << row.text;
  }
}

TEST(LanguageEnumsTest, CodesAndIds) {
  EXPECT_EQ(LanguageEnums::GetLanguageId("en-GB"), LanguageEnums::LanguageId::English);
  EXPECT_EQ(LanguageEnums::GetLanguageId("en-US"), LanguageEnums::LanguageId::American);
  EXPECT_EQ(LanguageEnums::GetLanguageId("fa"), LanguageEnums::LanguageId::Persian);
  // Codes are case-sensitive. "FA" is not recognised and falls back to English, so an English
  // answer does not prove that the code was known.
  EXPECT_EQ(LanguageEnums::GetLanguageId("FA"), LanguageEnums::LanguageId::English);
  EXPECT_EQ(LanguageEnums::GetLanguageKey(LanguageEnums::LanguageId::Malay), "ms-MY");
  EXPECT_EQ(LanguageEnums::GetLanguageNameTerm(LanguageEnums::LanguageId::Portuguese), "portugues");
  // A round trip through key and id: if two languages shared a key, at least one of them would
  // come back as the other.
  for (int id = 0; id < LanguageEnums::kLanguageCount; ++id) {
    const auto lang = static_cast<LanguageEnums::LanguageId>(id);
    EXPECT_EQ(LanguageEnums::GetLanguageId(LanguageEnums::GetLanguageKey(lang)), lang);
  }
  engine::LogCapture log;
  EXPECT_TRUE(LanguageEnums::GetLanguageKey(static_cast<LanguageEnums::LanguageId>(20)).empty());
  EXPECT_TRUE(log.Contains("out of range"));
}

TEST(EnumsTest, SmallTablesAndTheirFallbacks) {
  EXPECT_EQ(ModeEnums::GetModeTerm(ModeEnums::Type::Training), "training");
  EXPECT_EQ(ModeEnums::GetModeLogString(ModeEnums::Type::TwoPlayer), "twoplayer");
  // Chronometer questions are logged under the multiple choice name, not one of their own.
  EXPECT_EQ(QuestionEnums::GetTypeLogString(QuestionEnums::Type::Chronometer), "multichoice");
  EXPECT_EQ(OperationEnums::GetOperationSymbol(OperationEnums::Operation::Multiplication), "x");
  EXPECT_EQ(OperationEnums::GetOperationSymbol(OperationEnums::Operation::Division), "÷");
  EXPECT_EQ(OperationEnums::GetOperationTerm(OperationEnums::Operation::Subtraction),
            "Text_desc_stats_substraction");
  // The argument is a category index, not an age: 3 gives "16", and 4 is already past the end.
  EXPECT_EQ(AgeCategoriesEnums::GetAgeString(3), "16");
  EXPECT_EQ(ButtonEnums::GetTypeString(ButtonEnums::TextType::No), "No");
  EXPECT_EQ(AudioEnums::GetSoundName(AudioEnums::SoundId::Coundown), "Coundown");

  // Opened after the valid lookups, so the count of four below belongs to the four bad ones, one
  // line each.
  engine::LogCapture log;
  EXPECT_TRUE(AgeCategoriesEnums::GetAgeString(4).empty());
  EXPECT_TRUE(ModeEnums::GetModeLogString(static_cast<ModeEnums::Type>(3)).empty());
  EXPECT_TRUE(
      OperationEnums::GetOperationSymbol(static_cast<OperationEnums::Operation>(-1)).empty());
  EXPECT_TRUE(QuestionEnums::GetTypeTerm(static_cast<QuestionEnums::Type>(7)).empty());
  EXPECT_EQ(log.Count("out of range"), 4u);
}

/*
 * Checks the values that screens hand to each other around a match: which of them a match start
 * clears, which it keeps, and that threads do not share them. A table pairs each field with a way
 * to change it and a test for its start value, and two of the tests walk that table, so a new row
 * is covered by both. ResetTemp clears the per-match part, while ResetProcessFields returns the
 * whole table to its start values. The names in PlayerData and the objects of MatchHandover reach
 * the same storage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "core/PlayerData.h"
#include "engine/core/Log.h"

namespace {

using Scene = SceneEnums::SceneID;

// One hand-over field, reached by the name the screens use: a value other than its start value,
// and whether the start of a match clears it.
struct Field {
  const char* name;
  bool clearedAtMatchStart;
  // Both functions name the PlayerData field directly and capture nothing, so they act on the
  // values of whichever thread calls them. The thread test depends on this.
  std::function<void()> change;
  std::function<bool()> atStart;
};

// Builds the name, the change and the start test from one token, so a failure message cannot name
// a different field from the one tested. For example, _TempQuestionIndex with 0 and 7 assigns 7
// and then compares with 0. The changed value must differ from the start value, or the check after
// the change fails.
#define HANDOVER_FIELD(field, start, changed, cleared)                                           \
  Field {                                                                                        \
#field, cleared, [] { PlayerData::field = changed; },                                        \
                                                       [] { return PlayerData::field == start; } \
  }

// Every hand-over field with the value it has when the process starts.
std::vector<Field> AllFields() {
  // Fields marked kCleared return to their start value in ResetTemp; those marked kKept do so in
  // ResetProcessFields.
  constexpr bool kCleared = true;
  constexpr bool kKept = false;
  // _TempResults is written out by hand because it is changed by a push and tested by being empty,
  // which the macro's assignment and comparison cannot express. Exact comparison of the floats
  // works because they are stored and read back without arithmetic.
  return {
      HANDOVER_FIELD(_TempQuestionIndex, 0, 7, kCleared),
      HANDOVER_FIELD(_TempScoreLocalPlayer, 0.0f, 3.5f, kCleared),
      HANDOVER_FIELD(_TempScorePlayer2, 0.0f, 2.5f, kCleared),
      HANDOVER_FIELD(_TempCorrectAnswerLocalPlayer, 0.0f, 4.0f, kCleared),
      HANDOVER_FIELD(_TempCorrectAnswerPlayer2, 0.0f, 5.0f, kCleared),
      HANDOVER_FIELD(_TempWrongAnswerLocalPlayer, 0.0f, 1.0f, kCleared),
      HANDOVER_FIELD(_TempWrongAnswerPlayer2, 0.0f, 2.0f, kCleared),
      HANDOVER_FIELD(_TempAverageSpeed, 0.0f, 1.25f, kCleared),
      HANDOVER_FIELD(_TempTimer, 0.0f, 9.0f, kCleared),
      Field{"_TempResults", kCleared, [] { PlayerData::_TempResults.push(ResultModel{}); },
            [] { return PlayerData::_TempResults.empty(); }},
      HANDOVER_FIELD(_TempIsNewHighScore, false, true, kCleared),
      HANDOVER_FIELD(_TempIsBestScore2048, false, true, kCleared),
      HANDOVER_FIELD(_TempPrivateMode, false, true, kCleared),
      HANDOVER_FIELD(_TempAbandonActorNumber, 0, 2, kCleared),
      HANDOVER_FIELD(_TempScore2048, 0, 512, kCleared),

      HANDOVER_FIELD(CurrentScene, Scene::SceneStartMenu, Scene::SceneStatistic, kKept),
      HANDOVER_FIELD(NextScene, Scene::SceneStartMenu, Scene::SceneOnlineTrueFalse, kKept),
      HANDOVER_FIELD(InvitationQuestionType, QuestionEnums::Type::Boolean,
                     QuestionEnums::Type::Chronometer, kKept),
      HANDOVER_FIELD(_TempOpponentID, "", "opponent-id", kKept),
      HANDOVER_FIELD(_TempOpponentName, "", "Rival", kKept),
      HANDOVER_FIELD(_TempIdWhoInvited, "", "#42", kKept),
      HANDOVER_FIELD(_TempOpponentAvatar, nullptr, std::make_shared<engine::Image>(), kKept),
      HANDOVER_FIELD(_TempOpponentRegion, "", "eu", kKept),
      HANDOVER_FIELD(_TempQuestionType, "", "1", kKept),
      HANDOVER_FIELD(_TempPrivateRoomName, "", "room-a", kKept),
      HANDOVER_FIELD(_TempCreatedPrivateRoom, "", "room-b", kKept),
      HANDOVER_FIELD(_TempOperationID, 0, 3, kKept),
      HANDOVER_FIELD(_TempMatchWithBotCount, 0, 2, kKept),
      HANDOVER_FIELD(_TempIsReplay, false, true, kKept),
      HANDOVER_FIELD(_TempIsOpponentHangIn, false, true, kKept),
      HANDOVER_FIELD(_TempYouHangIn, false, true, kKept),
      HANDOVER_FIELD(_TempBotEmotion, EmotionType::Fear, EmotionType::Proud, kKept),
      HANDOVER_FIELD(_TempIsPreviousBotLose, false, true, kKept),
      HANDOVER_FIELD(_TempOpponentElo, 0, 1100, kKept),
      HANDOVER_FIELD(_TempOpponentMatchCount, 0, 31, kKept),
      HANDOVER_FIELD(_TempOpponentDeltaElo, 0, -12, kKept),
      HANDOVER_FIELD(_TempPlayerDeltaElo, 0, 12, kKept),
      HANDOVER_FIELD(_TempInvitationDifficulty, 0, 2, kKept),
  };
}

#undef HANDOVER_FIELD

class MatchHandoverTest : public coretest::CoreTest {};

TEST_F(MatchHandoverTest, AMatchStartClearsEveryPerMatchFieldAndKeepsTheRest) {
  const std::vector<Field> fields = AllFields();
  for (const Field& field : fields) {
    // This needs the fields to be at their start values when the test begins, so nothing may be
    // left over from an earlier test.
    EXPECT_TRUE(field.atStart()) << field.name << " at process start";
    field.change();
    // Proves that the change took effect. Otherwise a field that never moved would pass as cleared
    // after the reset.
    EXPECT_FALSE(field.atStart()) << field.name << " after a change";
  }

  engine::LogCapture log;
  PlayerData::ResetTemp();
  EXPECT_TRUE(log.Contains("ResetTemp"));
  for (const Field& field : fields) {
    // The equality checks both directions: a cleared field must be back at its start value, and a
    // kept field must still differ from it.
    EXPECT_EQ(field.atStart(), field.clearedAtMatchStart) << field.name << " after a match start";
  }

  // A second match start on a cleared match changes nothing more.
  PlayerData::ResetTemp();
  for (const Field& field : fields) {
    EXPECT_EQ(field.atStart(), field.clearedAtMatchStart) << field.name << " after two starts";
  }

  // Unlike ResetTemp, this also restores the fields marked kKept.
  PlayerData::ResetProcessFields();
  for (const Field& field : fields) EXPECT_TRUE(field.atStart()) << field.name << " fresh";
}

TEST_F(MatchHandoverTest, TheNamesWriteTheMatchObjectsAndSurviveTheirReset) {
  PlayerData::_TempScoreLocalPlayer = 3;
  PlayerData::_TempOpponentName = "Rival";
  // The values were written through PlayerData and are read through the objects: the score belongs
  // to the match, the opponent's name to the session.
  EXPECT_FLOAT_EQ(MatchHandover::Match()._TempScoreLocalPlayer, 3);
  EXPECT_EQ(MatchHandover::Session()._TempOpponentName, "Rival");

  // Writes after a reset still reach the objects the reset cleared.
  PlayerData::ResetProcessFields();
  // If the reset replaced the storage and the names still referred to the old one, these writes
  // would not show up in the objects read below.
  PlayerData::_TempScoreLocalPlayer = 5;
  PlayerData::_TempResults.push(ResultModel{});
  PlayerData::_TempOpponentName = "Other";
  EXPECT_FLOAT_EQ(MatchHandover::Match()._TempScoreLocalPlayer, 5);
  EXPECT_EQ(MatchHandover::Match()._TempResults.size(), 1u);
  EXPECT_EQ(MatchHandover::Session()._TempOpponentName, "Other");
}

TEST_F(MatchHandoverTest, EachThreadKeepsItsOwnHandover) {
  const std::vector<Field> fields = AllFields();
  // This thread moves its fields off their start values first, so shared storage would show up as
  // changed fields on the other thread.
  for (const Field& field : fields) field.change();

  // A game on another thread starts from the process-start values, and resetting its fields
  // leaves this thread's alone.
  std::vector<const char*> changedElsewhere;
  // The captures are by reference without a lock. That works because this thread touches neither
  // the table nor the list until join returns.
  std::thread other([&] {
    for (const Field& field : fields) {
      if (!field.atStart()) changedElsewhere.push_back(field.name);
      // Gives the reset below something to clear, so that it would damage this thread's values if
      // they were shared.
      field.change();
    }
    PlayerData::ResetProcessFields();
  });
  other.join();

  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(changedElsewhere.empty()) << changedElsewhere.front();
  for (const Field& field : fields) EXPECT_FALSE(field.atStart()) << field.name;
}

}  // namespace

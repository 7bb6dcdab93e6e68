/*
 * Pins down how player progress is stored: the key names, the defaults for missing values,
 * rounding and limits, and what a match reset leaves alone. Many tests write through PlayerData
 * and read the raw preferences, or the other way round, so the stored format is checked along with
 * the result. Statistics are kept as running totals, from which ratios and averages are computed
 * on loading. The 2048 scores also depend on the current difficulty, which has to be set before
 * they are saved or read.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CoreFixture.h"
#include "core/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"

namespace {

using M = ModeEnums::Type;
using Q = QuestionEnums::Type;
using O = OperationEnums::Operation;

class PlayerDataTest : public coretest::CoreTest {
 protected:
  // The raw store behind PlayerData, used to seed values and to check the exact keys.
  engine::Preferences& Prefs() { return GameServices::Prefs(); }
};

TEST_F(PlayerDataTest, FreshInstallDefaults) {
  // Addition is the one operation that is on without a stored switch. A value outside the enum,
  // such as 4 below, reads as off.
  EXPECT_EQ(PlayerData::LoadOperationActivation(O::Addition), 1);
  for (O op : {O::Subtraction, O::Multiplication, O::Division}) {
    EXPECT_EQ(PlayerData::LoadOperationActivation(op), 0);
  }
  EXPECT_EQ(PlayerData::LoadOperationActivation(static_cast<O>(4)), 0);
  EXPECT_EQ(PlayerData::LoadElo(), 1000);
  EXPECT_TRUE(PlayerData::LoadFirstPlay());
  EXPECT_EQ(PlayerData::LoadDifficulty(), 0);
  // A missing difficulty reads as 0, so a caller needs this check to learn that nothing has been
  // stored.
  EXPECT_FALSE(PlayerData::CheckIfDifficultyExists());
  EXPECT_TRUE(PlayerData::LoadUserId().empty());
  EXPECT_TRUE(Contains::IsSoundOn());
  EXPECT_TRUE(Contains::IsMusicOn());
  EXPECT_TRUE(Contains::IsVibrationOn());
  for (M mode : {M::TwoPlayer, M::Online, M::Training}) {
    for (Q type : {Q::Boolean, Q::Chronometer, Q::Minigame2048}) {
      // With no matches the ratio starts at 1, not 0, while both averages start at 0.
      EXPECT_FLOAT_EQ(PlayerData::LoadRatio(mode, type), 1.0f);
      EXPECT_FLOAT_EQ(PlayerData::LoadAverageSpeed(mode, type), 0.0f);
      EXPECT_FLOAT_EQ(PlayerData::LoadAverageScore(mode, type), 0.0f);
    }
  }
  EXPECT_TRUE(PlayerData::RecentInvitedNames().empty());
}

TEST_F(PlayerDataTest, ComposedKeys) {
  struct Row {
    std::string key;
    const char* expected;
  };
  // A key joins a mode part, a question type part and a suffix. Minigame2048 adds no type part,
  // which gives "TrainingMode_BestScore_", and values outside both enums leave just "BestScore_".
  // Spellings such as "Substraction_" are the names in the store, so changing one would cut
  // players off from the values saved under it.
  const Row rows[] = {
      {PlayerData::GetBestScoreKey(M::Training, Q::Boolean),
       "TrainingMode_TrueFalseType_BestScore_"},
      {PlayerData::GetVictoryKey(M::Online, Q::Chronometer), "OnlineMode_ChronometerType_Victory_"},
      {PlayerData::GetBestScoreKey(M::Training, Q::Minigame2048), "TrainingMode_BestScore_"},
      {PlayerData::GetTotalMatchKey(M::Training, Q::Minigame2048), "TrainingMode_TotalMatch_"},
      {PlayerData::GetCorrectAnswerKey(M::TwoPlayer, Q::Boolean),
       "TwoPlayerMode_TrueFalseType_Correct_Count_"},
      {PlayerData::GetWrongAnswerKey(M::Online, Q::Boolean),
       "OnlineMode_TrueFalseType_Wrong_Count_"},
      {PlayerData::GetQuestionCountKey(M::Online, Q::Boolean), "OnlineMode_TrueFalseType_Count_"},
      {PlayerData::GetLastestScoreKey(M::Training, Q::Chronometer),
       "TrainingMode_ChronometerType_Score_"},
      {PlayerData::GetAverageSpeedKey(M::Training, Q::Boolean),
       "TrainingMode_TrueFalseType_AverageSpeed_"},
      {PlayerData::GetBestScoreKey(static_cast<M>(7), static_cast<Q>(7)), "BestScore_"},
      {PlayerData::GetQuestionTypeActivationKey(Q::Minigame2048), "IsActivate_"},
      {PlayerData::GetQuestionTypeActivationKey(Q::Chronometer), "ChronometerType_IsActivate_"},
      {PlayerData::GetOperationKey(O::Subtraction), "Substraction_"},
      {PlayerData::GetOperationKey(O::Multiplication), "Multi_"},
      {PlayerData::GetOperationActivationKey(O::Division), "Division_IsActivate_"},
      {PlayerData::GetSavedModeKey(M::Online), "OnlineMode_SavedMode_"},
      {PlayerData::GetBestScore2048Key(), "0BestScore2048_"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.key, row.expected);
  // The 2048 keys start with the current difficulty, so the same call that gave "0BestScore2048_"
  // above now gives a key starting with 2.
  PlayerData::SaveDifficulty(2);
  EXPECT_EQ(PlayerData::GetBestScore2048Key(), "2BestScore2048_");
  EXPECT_EQ(PlayerData::GetState2048Key(), "2State2048_");
}

TEST_F(PlayerDataTest, EloNeverGoesBelowZero) {
  struct Row {
    int32_t stored;
    int32_t delta;
    int32_t expected;
  };
  // The sum is held between 0 and the largest int32_t: 10 - 20 gives 0, and the maximum plus 5
  // stays at the maximum instead of overflowing. The last row checks the lower limit with the most
  // negative delta.
  const Row rows[] = {{10, -20, 0},
                      {1000, 16, 1016},
                      {1000, -1000, 0},
                      {std::numeric_limits<int32_t>::max(), 5, std::numeric_limits<int32_t>::max()},
                      {5, std::numeric_limits<int32_t>::min(), 0}};
  for (const Row& row : rows) {
    // Written straight to the store so that each row starts from its own rating and not from the
    // result of the row before.
    Prefs().SetInt("Elo_", row.stored);
    PlayerData::AddThenSaveElo(row.delta);
    EXPECT_EQ(PlayerData::LoadElo(), row.expected) << row.stored << " " << row.delta;
  }
}

TEST_F(PlayerDataTest, BestScoresRoundToOneDecimalTiesToEven) {
  Prefs().SetFloat(PlayerData::GetBestScoreKey(M::Training, Q::Boolean), 10.0f);
  // In tenths, 12.25 is 122.5, halfway between two whole numbers. The tie goes to the even 122, so
  // the stored best is 12.2.
  EXPECT_TRUE(PlayerData::SaveBestScore(12.25f, M::Training, Q::Boolean));
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore(M::Training, Q::Boolean), 12.2f);
  // A score below the best returns false and leaves the stored value as it was.
  EXPECT_FALSE(PlayerData::SaveBestScore(9.9f, M::Training, Q::Boolean));
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore(M::Training, Q::Boolean), 12.2f);
  // Equal to the stored best counts as a new best.
  EXPECT_TRUE(PlayerData::SaveBestScore(12.2f, M::Training, Q::Boolean));

  // The latest score is stored unrounded as 30.35, while the best score is rounded: 303.5 tenths
  // go to the even 304, which gives 30.4.
  EXPECT_TRUE(PlayerData::SaveLastestScoreAndBestScore(30.35f, M::Training, Q::Chronometer));
  EXPECT_FLOAT_EQ(Prefs().GetFloat("TrainingMode_ChronometerType_Score_"), 30.35f);
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore(M::Training, Q::Chronometer), 30.4f);
  // Without a question type the result is 30.4, the higher of the two bests stored for this mode.
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore(M::Training), 30.4f);

  PlayerData::SaveDifficulty(1);
  EXPECT_TRUE(PlayerData::SaveBestScore2048(2048.45f));
  EXPECT_FLOAT_EQ(Prefs().GetFloat("1BestScore2048_"), 2048.4f);
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore2048(), 2048.4f);
  // Each difficulty has its own key, so the 2048.4 saved under difficulty 1 is not visible under
  // 0.
  PlayerData::SaveDifficulty(0);
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore2048(), 0.0f);
}

TEST_F(PlayerDataTest, RatioRoundsToEvenAndAveragesDivideByAtLeastOne) {
  struct Row {
    int victories;
    int defeats;
    float ratio;
  };
  // The ratio is victories divided by all decided matches, rounded to one decimal with ties to
  // even: 1 of 4 is 0.25 and gives 0.2, while 3 of 4 is 0.75 and gives 0.8. With no matches it is
  // 1.
  const Row rows[] = {{1, 3, 0.2f}, {2, 1, 0.7f}, {0, 0, 1.0f}, {0, 4, 0.0f}, {3, 1, 0.8f}};
  for (const Row& row : rows) {
    Prefs().SetInt("OnlineMode_TrueFalseType_Victory_", row.victories);
    Prefs().SetInt("OnlineMode_TrueFalseType_Defeat_", row.defeats);
    EXPECT_FLOAT_EQ(PlayerData::LoadRatio(M::Online, Q::Boolean), row.ratio)
        << row.victories << "/" << row.defeats;
  }
  PlayerData::AddThenSaveTotalAverageSpeed(M::Training, Q::Chronometer, 3.0f);
  PlayerData::AddThenSaveTotalAverageSpeed(M::Training, Q::Chronometer, 5.0f);
  EXPECT_FLOAT_EQ(PlayerData::LoadAverageSpeed(M::Training, Q::Chronometer), 8.0f);  // n = 0 -> 1
  // The total of 8 stays as it is and only the divisor changes: two matches make the average 8 / 2
  // = 4.
  PlayerData::AddThenSaveTotalMatch(M::Training, Q::Chronometer, 2);
  EXPECT_FLOAT_EQ(PlayerData::LoadAverageSpeed(M::Training, Q::Chronometer), 4.0f);
  PlayerData::AddThenSaveTotalScore(M::Training, Q::Chronometer, 9.0f);
  // The total score of 9 is divided by the same two matches, which gives 4.5.
  EXPECT_FLOAT_EQ(PlayerData::LoadAverageScore(M::Training, Q::Chronometer), 4.5f);
}

TEST_F(PlayerDataTest, OnlineEloIsZeroWithoutQuestionsAndSpeedTimesAccuracyOtherwise) {
  // With no questions counted there is no accuracy to compute, so the result is 0 instead of a
  // division by zero.
  EXPECT_FLOAT_EQ(PlayerData::LoadOnlineElo(Q::Boolean), 0.0f);
  PlayerData::AddThenSaveQuestionCount(M::Online, Q::Boolean, 4);
  PlayerData::AddThenSaveCorrectAnswer(M::Online, Q::Boolean, 3);
  PlayerData::AddThenSaveTotalMatch(M::Online, Q::Boolean, 2);
  PlayerData::AddThenSaveTotalAverageSpeed(M::Online, Q::Boolean, 4.0f);
  // The average speed is 4 / 2 = 2 and the accuracy is 3 / 4 = 0.75, so the result is 1.5.
  EXPECT_FLOAT_EQ(PlayerData::LoadOnlineElo(Q::Boolean), 2.0f * 0.75f);
}

TEST_F(PlayerDataTest, StatisticsAddUpPerModeAndOperation) {
  PlayerData::AddThenSaveVictory(M::Training, Q::Boolean, 1);
  PlayerData::AddThenSaveVictory(M::Training, Q::Minigame2048, 2);
  PlayerData::AddThenSaveTotalMatch(M::Training, Q::Chronometer, 3);
  PlayerData::AddThenSaveTotalMatch(M::Training, Q::Minigame2048, 1);
  PlayerData::AddThenSaveDefeat(M::Training, Q::Boolean, 1);
  PlayerData::AddThenSaveWrongAnswer(M::Training, Q::Boolean, 2);
  // Loading by mode alone adds up the question types: 1 + 2 victories here and 3 + 1 matches
  // below.
  EXPECT_EQ(PlayerData::LoadVictory(M::Training), 3);
  EXPECT_EQ(PlayerData::LoadTotalMatch(M::Training), 4);
  EXPECT_EQ(PlayerData::LoadDefeat(M::Training, Q::Boolean), 1);
  EXPECT_EQ(PlayerData::LoadWrongAnswer(M::Training, Q::Boolean), 2);
  EXPECT_EQ(PlayerData::LoadVictory(M::Online), 0);

  PlayerData::AddThenSaveOperationCorrectCount(O::Addition, 2);
  PlayerData::AddThenSaveOperationCorrectCount(O::Division, 5);
  // A value outside the enum is dropped, so the total further down is 2 + 5 = 7 and not 12.
  PlayerData::AddThenSaveOperationCorrectCount(static_cast<O>(9), 5);
  EXPECT_EQ(Prefs().GetInt("Division_"), 5);
  EXPECT_EQ(PlayerData::LoadCorrectAnswersOperationBased(O::Addition), 2);
  EXPECT_EQ(PlayerData::LoadTotalCorrectAnswers(), 7);
}

TEST_F(PlayerDataTest, SwitchesAndClearingTheOperations) {
  PlayerData::SaveOperationStatus(O::Multiplication, 1);
  PlayerData::SaveOperationStatus(O::Addition, 0);
  // Saving a switch for a value outside the enum stores nothing that the existence check below
  // would find.
  PlayerData::SaveOperationStatus(static_cast<O>(5), 1);
  EXPECT_TRUE(PlayerData::CheckOperationIfExists(O::Multiplication));
  EXPECT_FALSE(PlayerData::CheckOperationIfExists(O::Division));
  EXPECT_FALSE(PlayerData::CheckOperationIfExists(static_cast<O>(5)));
  EXPECT_EQ(PlayerData::LoadOperationActivation(O::Addition), 0);
  // Clearing brings the defaults back instead of switching everything off: addition was stored as
  // 0 and reads 1 again, while multiplication goes from 1 to 0.
  PlayerData::ClearOperations();
  EXPECT_FALSE(PlayerData::CheckOperationIfExists(O::Multiplication));
  EXPECT_EQ(PlayerData::LoadOperationActivation(O::Addition), 1);
  EXPECT_EQ(PlayerData::LoadOperationActivation(O::Multiplication), 0);

  PlayerData::SaveQuestionType(Q::Chronometer, true);
  // The bool is stored as an integer, under a key that carries the question type.
  EXPECT_EQ(Prefs().GetInt("ChronometerType_IsActivate_"), 1);
  EXPECT_EQ(PlayerData::LoadQuestionTypeActivation(Q::Boolean), 0);

  Contains::SetIsMusicOn(false);
  EXPECT_EQ(Prefs().GetInt("IsMusicOn"), 0);
  EXPECT_FALSE(Contains::IsMusicOn());
  Prefs().SetInt("IsSoundOn", 2);  // only 1 means on
  EXPECT_FALSE(Contains::IsSoundOn());
}

TEST_F(PlayerDataTest, RecentInvitedNamesKeepTheThreeNewestDistinct) {
  for (const char* name : {"a", "b", "c", "d"}) PlayerData::AddRecentInvitedName(name);
  // The list holds three names from oldest to newest, so the fourth pushes out "a".
  EXPECT_EQ(PlayerData::RecentInvitedNames(), (std::vector<std::string>{"b", "c", "d"}));
  engine::LogCapture log;
  // A name already in the list is not moved to the end, yet the call still logs that it was saved.
  PlayerData::AddRecentInvitedName("b");
  EXPECT_EQ(PlayerData::RecentInvitedNames(), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_TRUE(log.Contains("Invited Name Saved: b"));
}

TEST_F(PlayerDataTest, UniqueIdIsDrawnOnceAtRandomAndKept) {
  engine::LogCapture log;
  // The capture above has to start first, because this first read is what draws and logs the id.
  const int32_t id = PlayerData::UniqueId();
  EXPECT_GE(id, 1);
  EXPECT_TRUE(log.Contains("Generated an id: " + std::to_string(id)));
  EXPECT_EQ(PlayerData::UniqueId(), id);
  // One log line after two reads shows that the second read took the stored id and did not draw
  // again.
  EXPECT_EQ(log.Count("Generated an id"), 1u);
  // Two installs do not share an id (a time of day would make them collide).
  Prefs().DeleteKey("UniqueID");
  // With the key deleted, this read draws a new id, as a fresh install would.
  const int32_t second = PlayerData::UniqueId();
  EXPECT_NE(second, id);
  // An id already stored, even an old small one, is kept.
  Prefs().SetInt("UniqueID", 4242);
  EXPECT_EQ(PlayerData::UniqueId(), 4242);
}

TEST_F(PlayerDataTest, NicknameIsGeneratedOnFirstReadAndModesAreLogged) {
  const std::string first = PlayerData::LoadNickName();
  EXPECT_FALSE(first.empty());
  // Reading has a side effect: the generated name is written to the store, so that later reads
  // return the same one.
  EXPECT_EQ(Prefs().GetString("NickName_"), first);
  EXPECT_EQ(PlayerData::LoadNickName(), first);

  engine::LogCapture log;
  PlayerData::SaveMode(M::Training, 2);
  EXPECT_EQ(PlayerData::LoadMode(M::Training), 2);
  EXPECT_EQ(Prefs().GetInt("TrainingMode_SavedMode_"), 2);
  // The log joins the mode and its value without a separator, so value 2 for Training appears as
  // "Training2".
  EXPECT_TRUE(log.Contains("Save Mode Saved : Training2"));
  EXPECT_TRUE(log.Contains("Load Mode Saved : Training2"));

  PlayerData::SaveFirstPlay(false);
  // This flag is stored as text, unlike the integer switches, so code that reads the key directly
  // has to expect "False".
  EXPECT_EQ(Prefs().GetString("FirstPlay_"), "False");
  EXPECT_FALSE(PlayerData::LoadFirstPlay());
}

TEST_F(PlayerDataTest, ResetTempClearsOnlyThePerMatchFields) {
  PlayerData::_TempQuestionIndex = 7;
  PlayerData::_TempScoreLocalPlayer = 3;
  PlayerData::_TempTimer = 4;
  PlayerData::_TempResults.push(ResultModel{});
  PlayerData::_TempIsNewHighScore = true;
  PlayerData::_TempAbandonActorNumber = 999;
  // This field and the three set after it outlive a match: they describe the opponent and the
  // series, and ResetTemp must leave them alone.
  PlayerData::_TempMatchWithBotCount = 2;
  PlayerData::_TempOpponentName = "Rival";
  PlayerData::_TempOpponentElo = 1100;
  PlayerData::_TempIsReplay = true;
  PlayerData::ResetTemp();
  EXPECT_EQ(PlayerData::_TempQuestionIndex, 0);
  EXPECT_FLOAT_EQ(PlayerData::_TempScoreLocalPlayer, 0);
  EXPECT_FLOAT_EQ(PlayerData::_TempTimer, 0);
  EXPECT_TRUE(PlayerData::_TempResults.empty());
  EXPECT_FALSE(PlayerData::_TempIsNewHighScore);
  EXPECT_EQ(PlayerData::_TempAbandonActorNumber, 0);
  // From here on the expected values are the ones set above, not start values, so a reset that
  // cleared too much would fail here.
  EXPECT_EQ(PlayerData::_TempMatchWithBotCount, 2);
  EXPECT_EQ(PlayerData::_TempOpponentName, "Rival");
  EXPECT_EQ(PlayerData::_TempOpponentElo, 1100);
  EXPECT_TRUE(PlayerData::_TempIsReplay);
}

}  // namespace

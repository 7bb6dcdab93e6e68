#pragma once

#include <cstdint>
#include <string>

#include "core/ModeEnums.h"
#include "core/OperationEnums.h"
#include "core/QuestionEnums.h"

// The player's rating and results on the device: counts per mode and question type, correct
// answers per operation, best and latest scores, the 2048 best scores and boards, and the values
// derived from them. Every call reads or writes the preference store; no cache.
class PlayerStatistics {
 public:
  // ---- Rating ------------------------------------------------------------------------------
  static int32_t LoadElo();
  static void AddThenSaveElo(int32_t delta);
  static std::string GetEloKey() { return "Elo_"; }
  static std::string LoadTimeUploadElo();
  static std::string GetTimeUploadEloKey() { return "TimeUploadElo_"; }

  // ---- Statistics per mode and question type -----------------------------------------------
  static void AddThenSaveQuestionCount(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveCorrectAnswer(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveWrongAnswer(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveTotalMatch(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveVictory(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveDefeat(ModeEnums::Type mode, QuestionEnums::Type type, int32_t n);
  static void AddThenSaveTotalScore(ModeEnums::Type mode, QuestionEnums::Type type, float n);
  static void AddThenSaveTotalAverageSpeed(ModeEnums::Type mode, QuestionEnums::Type type, float n);
  static void AddThenSaveOperationCorrectCount(OperationEnums::Operation operation, int32_t n);

  static int32_t LoadQuestionCount(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadCorrectAnswer(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadWrongAnswer(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadTotalMatch(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadVictory(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadDefeat(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadTotalScore(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadAverageSpeedCount(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadBestScore(ModeEnums::Type mode, QuestionEnums::Type type);
  static int32_t LoadCorrectAnswersOperationBased(OperationEnums::Operation operation);
  static int32_t LoadTotalCorrectAnswers();

  // Stores the latest score, then the best score; true when the score became the best.
  static bool SaveLastestScoreAndBestScore(float score, ModeEnums::Type mode,
                                           QuestionEnums::Type type);
  // Stores the score rounded to one decimal (ties to even) unless it is below the stored best;
  // a score equal to the best counts as a new best.
  static bool SaveBestScore(float score, ModeEnums::Type mode, QuestionEnums::Type type);
  static bool SaveBestScore2048(float score);
  static float LoadBestScore2048();
  static std::string LoadState2048();
  static bool SaveState2048(const std::string& board);

  // Derived values (a count of 0 matches divides as 1).
  static float LoadAverageSpeed(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadAverageScore(ModeEnums::Type mode, QuestionEnums::Type type);
  static float LoadRatio(ModeEnums::Type mode, QuestionEnums::Type type);
  // 0 while no online question of the type has been counted.
  static float LoadOnlineElo(QuestionEnums::Type type);
  static int32_t LoadTotalMatch(ModeEnums::Type mode);
  static int32_t LoadVictory(ModeEnums::Type mode);
  static float LoadBestScore(ModeEnums::Type mode);

  // ---- Keys --------------------------------------------------------------------------------
  static std::string GetModeKey(ModeEnums::Type mode);
  static std::string GetQuestionTypeKey(QuestionEnums::Type type);
  static std::string GetOperationKey(OperationEnums::Operation operation);
  static std::string GetQuestionCountKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetCorrectAnswerKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetWrongAnswerKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetBestScoreKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetLastestScoreKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetTotalMatchKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetTotalScoreKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetVictoryKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetDefeatKey(ModeEnums::Type mode, QuestionEnums::Type type);
  static std::string GetAverageSpeedKey(ModeEnums::Type mode, QuestionEnums::Type type);
  // Per board size: the stored difficulty in front of the suffix.
  static std::string GetBestScore2048Key();
  static std::string GetState2048Key();
};

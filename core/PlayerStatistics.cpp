/*
 * Keeps running totals in the preference store and derives averages, ratios and per-mode sums from
 * them on demand. A statistic's key joins a mode prefix, a question-type prefix and a suffix, so a
 * writer and its reader meet only by building the same key. Averages divide a stored sum by the
 * stored match count, so a caller has to add to both for each match. The 2048 records stand apart:
 * their keys depend on the difficulty held by PlayerSettings at the moment of the call. Adding is
 * a read followed by a write without a lock, so overlapping calls could lose an increment.
 */
#include "core/PlayerStatistics.h"

#include <algorithm>
#include <limits>

#include "core/GameServices.h"
#include "core/PlayerSettings.h"
#include "core/Rounding.h"
#include "core/SumoraUtils.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"

namespace {

// Starting rating, used for as long as no rating is stored.
constexpr int32_t kDefaultElo = 1000;

engine::Preferences& Prefs() {
  return GameServices::Prefs();
}

// Adds in 64 bits and clamps, so a full counter stays at the limit instead of wrapping to a
// negative number: 2147483640 plus 10 is stored as 2147483647. A missing entry counts as 0.
int32_t AddInt(const std::string& key, int32_t n) {
  const int64_t sum = static_cast<int64_t>(Prefs().GetInt(key, 0)) + n;
  const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(
      sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  Prefs().SetInt(key, clamped);
  return clamped;
}

void AddFloat(const std::string& key, float n) {
  Prefs().SetFloat(key, Prefs().GetFloat(key, 0) + n);
}

// The per-mode totals and the per-mode best score walk this list, so a new question type has to be
// added here or they will leave it out.
constexpr QuestionEnums::Type kAllTypes[] = {QuestionEnums::Type::Boolean,
                                             QuestionEnums::Type::Chronometer,
                                             QuestionEnums::Type::Minigame2048};

}  // namespace

// ---- Rating ----------------------------------------------------------------------------------

int32_t PlayerStatistics::LoadElo() {
  // The default is returned but not written; the first entry appears with AddThenSaveElo.
  return Prefs().GetInt(GetEloKey(), kDefaultElo);
}
// The first change starts from the default, so a delta of -25 stores 975. The rating cannot drop
// below 0: 10 with a delta of -25 stores 0. The 64-bit sum keeps the addition from overflowing
// before the clamp.
void PlayerStatistics::AddThenSaveElo(int32_t delta) {
  const int64_t sum = static_cast<int64_t>(LoadElo()) + delta;
  Prefs().SetInt(GetEloKey(), static_cast<int32_t>(std::clamp<int64_t>(
                                  sum, 0, std::numeric_limits<int32_t>::max())));
}

// Without a stored time the current local time is returned and not saved, so repeated calls give
// later and later texts until an entry exists.
std::string PlayerStatistics::LoadTimeUploadElo() {
  if (Prefs().HasKey(GetTimeUploadEloKey())) return Prefs().GetString(GetTimeUploadEloKey(), "");
  return SumoraUtils::CurrentLocalDateTimeText();
}

// ---- Statistics --------------------------------------------------------------------------------

void PlayerStatistics::AddThenSaveQuestionCount(ModeEnums::Type m, QuestionEnums::Type t,
                                                int32_t n) {
  AddInt(GetQuestionCountKey(m, t), n);
}
void PlayerStatistics::AddThenSaveCorrectAnswer(ModeEnums::Type m, QuestionEnums::Type t,
                                                int32_t n) {
  AddInt(GetCorrectAnswerKey(m, t), n);
}
void PlayerStatistics::AddThenSaveWrongAnswer(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  AddInt(GetWrongAnswerKey(m, t), n);
}
void PlayerStatistics::AddThenSaveTotalMatch(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  AddInt(GetTotalMatchKey(m, t), n);
}
void PlayerStatistics::AddThenSaveVictory(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  AddInt(GetVictoryKey(m, t), n);
}
void PlayerStatistics::AddThenSaveDefeat(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  AddInt(GetDefeatKey(m, t), n);
}
void PlayerStatistics::AddThenSaveTotalScore(ModeEnums::Type m, QuestionEnums::Type t, float n) {
  AddFloat(GetTotalScoreKey(m, t), n);
}
// Accumulates one value per match; LoadAverageSpeed later divides the sum by the match count. The
// log line comes before the addition and therefore shows the old sum next to the new value.
void PlayerStatistics::AddThenSaveTotalAverageSpeed(ModeEnums::Type m, QuestionEnums::Type t,
                                                    float n) {
  const std::string key = GetAverageSpeedKey(m, t);
  engine::Log::Debugf("[PlayerData] Save Total Average Speed: {} {} {} _TempAvgSpeed: {}",
                      ModeEnums::GetModeName(m), QuestionEnums::GetTypeName(t),
                      Prefs().GetFloat(key, 0), n);
  AddFloat(key, n);
}
void PlayerStatistics::AddThenSaveOperationCorrectCount(OperationEnums::Operation operation,
                                                        int32_t n) {
  const std::string key = GetOperationKey(operation);
  // An empty key marks a value that is no known operation. Stopping here keeps such counts from
  // piling up under an empty name.
  if (key.empty()) {
    engine::Log::Warningf("[PlayerData] No operation {}, correct count not saved",
                          static_cast<int>(operation));
    return;
  }
  AddInt(key, n);
}

int32_t PlayerStatistics::LoadQuestionCount(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetQuestionCountKey(m, t), 0);
}
int32_t PlayerStatistics::LoadCorrectAnswer(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetCorrectAnswerKey(m, t), 0);
}
int32_t PlayerStatistics::LoadWrongAnswer(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetWrongAnswerKey(m, t), 0);
}
int32_t PlayerStatistics::LoadTotalMatch(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetTotalMatchKey(m, t), 0);
}
int32_t PlayerStatistics::LoadVictory(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetVictoryKey(m, t), 0);
}
int32_t PlayerStatistics::LoadDefeat(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetDefeatKey(m, t), 0);
}
float PlayerStatistics::LoadTotalScore(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetFloat(GetTotalScoreKey(m, t), 0);
}
// Despite its name this is the accumulated sum of speeds, not a number of entries;
// LoadAverageSpeed gives the average.
float PlayerStatistics::LoadAverageSpeedCount(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetFloat(GetAverageSpeedKey(m, t), 0);
}
float PlayerStatistics::LoadBestScore(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetFloat(GetBestScoreKey(m, t), 0);
}

int32_t PlayerStatistics::LoadCorrectAnswersOperationBased(OperationEnums::Operation operation) {
  const std::string key = GetOperationKey(operation);
  return key.empty() ? 0 : Prefs().GetInt(key, 0);
}

// Sums in 64 bits because four counters near their limit would overflow 32, then caps the result
// at the largest int32_t.
int32_t PlayerStatistics::LoadTotalCorrectAnswers() {
  int64_t sum = 0;
  for (int i = 0; i < OperationEnums::kOperationCount; ++i) {
    sum += LoadCorrectAnswersOperationBased(static_cast<OperationEnums::Operation>(i));
  }
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

bool PlayerStatistics::SaveLastestScoreAndBestScore(float score, ModeEnums::Type mode,
                                                    QuestionEnums::Type type) {
  // The latest score is stored as given, without rounding, and even when it is no new best.
  Prefs().SetFloat(GetLastestScoreKey(mode, type), score);
  return SaveBestScore(score, mode, type);
}

namespace {
bool SaveBest(const std::string& key, float score) {
  // Compares the unrounded score with a best that was stored rounded. A score of 12.36 is stored
  // as 12.4, so a second 12.36 is below it and returns false; 12.34 is stored as 12.3, so a second
  // 12.34 returns true again. With nothing stored the score is measured against 0: a 0 is
  // accepted, a negative score is not.
  if (score < Prefs().GetFloat(key, 0)) return false;
  Prefs().SetFloat(key, Rounding::RoundHalfEvenF(score, 1));
  return true;
}
}  // namespace

bool PlayerStatistics::SaveBestScore(float score, ModeEnums::Type mode, QuestionEnums::Type type) {
  return SaveBest(GetBestScoreKey(mode, type), score);
}
// Kept per difficulty and separate from the per-mode best scores, so LoadBestScore does not see
// it.
bool PlayerStatistics::SaveBestScore2048(float score) {
  return SaveBest(GetBestScore2048Key(), score);
}
float PlayerStatistics::LoadBestScore2048() {
  return Prefs().GetFloat(GetBestScore2048Key(), 0);
}
// Empty text means that no board is stored for the current difficulty.
std::string PlayerStatistics::LoadState2048() {
  return Prefs().GetString(GetState2048Key(), "");
}
bool PlayerStatistics::SaveState2048(const std::string& board) {
  Prefs().SetString(GetState2048Key(), board);
  return true;
}

namespace {
// Turning 0 into 1 avoids a division by zero; the average is then the stored sum itself, which is
// 0 for a player without results.
float MatchCount(ModeEnums::Type mode, QuestionEnums::Type type) {
  const int32_t n = PlayerStatistics::LoadTotalMatch(mode, type);
  return static_cast<float>(n == 0 ? 1 : n);
}
}  // namespace

float PlayerStatistics::LoadAverageSpeed(ModeEnums::Type mode, QuestionEnums::Type type) {
  const float sum = LoadAverageSpeedCount(mode, type);
  engine::Log::Debugf("[PlayerData] Load Total Average Speed: {} {} {}",
                      ModeEnums::GetModeName(mode), QuestionEnums::GetTypeName(type), sum);
  return sum / MatchCount(mode, type);
}

float PlayerStatistics::LoadAverageScore(ModeEnums::Type mode, QuestionEnums::Type type) {
  return LoadTotalScore(mode, type) / MatchCount(mode, type);
}

// Share of victories among decided matches; matches counted in neither total, and the total match
// count itself, play no part. With no decided match the result is 1. Two victories and one defeat
// give 0.7, while one victory and three defeats give 0.25, a tie that rounds to the even digit,
// 0.2.
float PlayerStatistics::LoadRatio(ModeEnums::Type mode, QuestionEnums::Type type) {
  const int32_t victories = LoadVictory(mode, type);
  const int32_t defeats = LoadDefeat(mode, type);
  const int64_t played = static_cast<int64_t>(victories) + defeats;
  if (played <= 0) return 1.0f;
  const float ratio = static_cast<float>(victories) / static_cast<float>(played);
  return Rounding::RoundHalfEvenF(ratio, 1);
}

// Average online speed weighted by accuracy, unrelated to the rating that LoadElo returns. With 30
// of 40 questions correct and an average speed of 8 the result is 8 times 0.75, which is 6.
float PlayerStatistics::LoadOnlineElo(QuestionEnums::Type type) {
  const int32_t questions = LoadQuestionCount(ModeEnums::Type::Online, type);
  // Checked first because the question count is the divisor below.
  if (questions == 0) return 0.0f;
  const float accuracy = static_cast<float>(LoadCorrectAnswer(ModeEnums::Type::Online, type)) /
                         static_cast<float>(questions);
  return LoadAverageSpeed(ModeEnums::Type::Online, type) * accuracy;
}

// Includes Minigame2048, whose counts sit under the mode prefix alone. The sum is capped as in
// LoadTotalCorrectAnswers.
int32_t PlayerStatistics::LoadTotalMatch(ModeEnums::Type mode) {
  int64_t sum = 0;
  for (auto type : kAllTypes) sum += LoadTotalMatch(mode, type);
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

int32_t PlayerStatistics::LoadVictory(ModeEnums::Type mode) {
  int64_t sum = 0;
  for (auto type : kAllTypes) sum += LoadVictory(mode, type);
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

float PlayerStatistics::LoadBestScore(ModeEnums::Type mode) {
  float best = 0;
  // Makes the first type's value the starting point, so the result is always one of the stored or
  // default values and not the initial 0, even if they were all negative.
  bool first = true;
  for (auto type : kAllTypes) {
    const float value = LoadBestScore(mode, type);
    engine::Log::Debugf("Best Score {} {}", ModeEnums::GetModeName(mode), value);
    if (first || value > best) best = value;
    first = false;
  }
  return best;
}

// ---- Keys ------------------------------------------------------------------------------------

std::string PlayerStatistics::GetModeKey(ModeEnums::Type mode) {
  // The switch has no default branch; a value outside the enumeration falls through to the empty
  // text below. The returned texts are part of stored keys, so changing one cuts the player off
  // from the saved results.
  switch (mode) {
    case ModeEnums::Type::TwoPlayer:
      return "TwoPlayerMode_";
    case ModeEnums::Type::Online:
      return "OnlineMode_";
    case ModeEnums::Type::Training:
      return "TrainingMode_";
  }
  return std::string();
}

std::string PlayerStatistics::GetQuestionTypeKey(QuestionEnums::Type type) {
  switch (type) {
    case QuestionEnums::Type::Boolean:
      return "TrueFalseType_";
    case QuestionEnums::Type::Chronometer:
      return "ChronometerType_";
    // Has no prefix on purpose of the key format: its online victories, for example, are stored
    // under "OnlineMode_Victory_". An empty result is therefore a valid prefix here, unlike in
    // GetOperationKey, where it means an unknown operation.
    case QuestionEnums::Type::Minigame2048:
      break;
  }
  return std::string();
}

std::string PlayerStatistics::GetOperationKey(OperationEnums::Operation operation) {
  switch (operation) {
    case OperationEnums::Operation::Addition:
      return "Addition_";
    case OperationEnums::Operation::Subtraction:
      // The spelling is part of the stored key and has to stay, or existing subtraction counts and
      // switches would no longer be found.
      return "Substraction_";
    case OperationEnums::Operation::Multiplication:
      return "Multi_";
    case OperationEnums::Operation::Division:
      return "Division_";
  }
  return std::string();
}

namespace {
// Online, Boolean and "Correct_Count_" give "OnlineMode_TrueFalseType_Correct_Count_". Suffixes
// must stay distinct, since they alone separate the statistics of one mode and type.
std::string StatKey(ModeEnums::Type mode, QuestionEnums::Type type, const char* suffix) {
  return PlayerStatistics::GetModeKey(mode) + PlayerStatistics::GetQuestionTypeKey(type) + suffix;
}
}  // namespace

std::string PlayerStatistics::GetQuestionCountKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Count_");
}
std::string PlayerStatistics::GetCorrectAnswerKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Correct_Count_");
}
std::string PlayerStatistics::GetWrongAnswerKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Wrong_Count_");
}
std::string PlayerStatistics::GetBestScoreKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "BestScore_");
}
std::string PlayerStatistics::GetLastestScoreKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Score_");
}
std::string PlayerStatistics::GetTotalMatchKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "TotalMatch_");
}
std::string PlayerStatistics::GetTotalScoreKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "TotalScore_");
}
std::string PlayerStatistics::GetVictoryKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Victory_");
}
std::string PlayerStatistics::GetDefeatKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Defeat_");
}
std::string PlayerStatistics::GetAverageSpeedKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "AverageSpeed_");
}
// Difficulty 2 gives "2BestScore2048_". The difficulty is read anew on each call, so changing it
// between loading and saving a game sends the save to another entry; the same holds for the board
// key below.
std::string PlayerStatistics::GetBestScore2048Key() {
  return std::to_string(PlayerSettings::LoadDifficulty()) + "BestScore2048_";
}
std::string PlayerStatistics::GetState2048Key() {
  return std::to_string(PlayerSettings::LoadDifficulty()) + "State2048_";
}

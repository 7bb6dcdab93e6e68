/*
 * Keeps the player's lasting data and the short-lived values that scenes pass to each other.
 * Lasting values go through the engine's preferences under text keys assembled from mode, question
 * type or operation; the recent invited names go to the save store instead. Statistics are stored
 * as running counts and sums, and averages, ratios and totals are derived from them on loading.
 * The hand-over fields live in memory only and are cleared by the two reset methods. The sound,
 * music and vibration switches share the same preferences.
 */
#include "core/PlayerData.h"

#include <algorithm>
#include <limits>
#include <random>

#include "core/GameServices.h"
#include "core/LanguageEnums.h"
#include "core/Rounding.h"
#include "core/SumoraUtils.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"

namespace {

// These texts, like the key parts further down, name values already stored on devices. Changing
// the spelling of one makes the old value unreachable and the player falls back to the default.
constexpr const char* kUniqueIdKey = "UniqueID";
constexpr const char* kNickNameKey = "NickName_";
constexpr const char* kUserIdKey = "UserId_";
constexpr const char* kTokenKey = "Token_";
constexpr const char* kNotificationKey = "NotificationKey_";
constexpr const char* kFirstPlayKey = "FirstPlay_";
constexpr const char* kDefaultLanguageKey = "DefaultLanguage_";
constexpr const char* kRecentInvitedNamesKey = "RecentInvitedNames";
constexpr int32_t kDefaultElo = 1000;

engine::Preferences& Prefs() {
  return GameServices::Prefs();
}

// Adds in 64 bits and clamps to the 32-bit range, so a full counter stays at 2147483647 when 1 is
// added instead of wrapping to a negative number. A missing key counts as 0, and a negative n
// lowers the counter.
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

// Guards against integers cast to the enum from outside 0 to 3, for which no key exists.
bool IsKnownOperation(OperationEnums::Operation operation) {
  const int value = static_cast<int>(operation);
  return value >= 0 && value < OperationEnums::kOperationCount;
}

// The per-mode totals and the per-mode best score run over this list, so a new question type
// counts in them only once it is added here.
constexpr QuestionEnums::Type kAllTypes[] = {QuestionEnums::Type::Boolean,
                                             QuestionEnums::Type::Chronometer,
                                             QuestionEnums::Type::Minigame2048};

}  // namespace

// ---- Identity and settings ---------------------------------------------------------------

int32_t PlayerData::UniqueId() {
  // Once drawn, the id is stored and returned unchanged on later calls. The range starts at 1, so
  // 0 is never drawn as an id.
  if (Prefs().HasKey(kUniqueIdKey)) return Prefs().GetInt(kUniqueIdKey, 0);
  // The id routes chat messages and challenges, so it must neither collide nor be guessable:
  // drawn from the system's random device over the positive 32-bit range.
  std::random_device device;
  std::uniform_int_distribution<int32_t> draw(1, std::numeric_limits<int32_t>::max());
  const int32_t id = draw(device);
  Prefs().SetInt(kUniqueIdKey, id);
  engine::Log::Debug("Generated an id: " + std::to_string(id));
  return id;
}

std::string PlayerData::LoadNickName() {
  // The default name is stored on the first load, not just returned, so that later loads give the
  // same name rather than a newly generated one.
  if (!Prefs().HasKey(kNickNameKey)) {
    Prefs().SetString(kNickNameKey, SumoraUtils::GenerateDefaultPlayerName());
  }
  return Prefs().GetString(kNickNameKey, "Unknown");
}
void PlayerData::SaveNickName(const std::string& name) {
  Prefs().SetString(kNickNameKey, name);
}

std::string PlayerData::LoadUserId() {
  return Prefs().GetString(kUserIdKey, "");
}
void PlayerData::SaveUserID(const std::string& id) {
  Prefs().SetString(kUserIdKey, id);
}
std::string PlayerData::LoadToken() {
  return Prefs().GetString(kTokenKey, "");
}
void PlayerData::SaveToken(const std::string& token) {
  Prefs().SetString(kTokenKey, token);
}
std::string PlayerData::LoadNotificationKey() {
  return Prefs().GetString(kNotificationKey, "");
}
void PlayerData::SaveNotificationKey(const std::string& key) {
  Prefs().SetString(kNotificationKey, key);
}

bool PlayerData::LoadFirstPlay() {
  // The flag is kept as text. A missing key means the first play is still ahead, and any stored
  // text other than "True" reads as false.
  return Prefs().GetString(kFirstPlayKey, "True") == "True";
}
void PlayerData::SaveFirstPlay(bool firstPlay) {
  Prefs().SetString(kFirstPlayKey, firstPlay ? "True" : "False");
}

std::string PlayerData::LoadDefaultLanguage() {
  // The fallback is not stored, so until a language is saved the supported default is worked out
  // again on each call.
  if (Prefs().HasKey(kDefaultLanguageKey)) return Prefs().GetString(kDefaultLanguageKey, "");
  return LanguageEnums::GetLanguageSupportDefault();
}
void PlayerData::SaveDefaultLanguage(const std::string& code) {
  Prefs().SetString(kDefaultLanguageKey, code);
}

int32_t PlayerData::LoadDifficulty() {
  return Prefs().GetInt(GetDifficulty(), 0);
}
void PlayerData::SaveDifficulty(int32_t index) {
  Prefs().SetInt(GetDifficulty(), index);
}
bool PlayerData::CheckIfDifficultyExists() {
  return Prefs().HasKey(GetDifficulty());
}

int32_t PlayerData::LoadElo() {
  return Prefs().GetInt(GetEloKey(), kDefaultElo);
}
void PlayerData::AddThenSaveElo(int32_t delta) {
  // The sum is taken in 64 bits and held between 0 and the 32-bit maximum: from the starting 1000,
  // a delta of -1200 stores 0, not -200.
  const int64_t sum = static_cast<int64_t>(LoadElo()) + delta;
  Prefs().SetInt(GetEloKey(), static_cast<int32_t>(std::clamp<int64_t>(
                                  sum, 0, std::numeric_limits<int32_t>::max())));
}

std::string PlayerData::LoadTimeUploadElo() {
  // With no upload time stored, the answer is the current local time, which moves on with each
  // call because it is not saved here.
  if (Prefs().HasKey(GetTimeUploadEloKey())) return Prefs().GetString(GetTimeUploadEloKey(), "");
  return SumoraUtils::CurrentLocalDateTimeText();
}

// Each mode has its own key, such as "TrainingMode_SavedMode_", so a choice made in one mode does
// not disturb the others.
void PlayerData::SaveMode(ModeEnums::Type mode, int32_t index) {
  Prefs().SetInt(GetSavedModeKey(mode), index);
  engine::Log::Debug("Save Mode Saved : " + ModeEnums::GetModeName(mode) + std::to_string(index));
}

int32_t PlayerData::LoadMode(ModeEnums::Type mode) {
  const int32_t value = Prefs().GetInt(GetSavedModeKey(mode), 0);
  engine::Log::Debug("Load Mode Saved : " + ModeEnums::GetModeName(mode) + std::to_string(value));
  return value;
}

// ---- Switches --------------------------------------------------------------------------------

int32_t PlayerData::LoadOperationActivation(OperationEnums::Operation operation) {
  if (!IsKnownOperation(operation)) return 0;
  // Addition is on unless switched off, the others are off unless switched on. A new player, or
  // one whose switches ClearOperations has just deleted, therefore has addition alone.
  const int32_t fallback = operation == OperationEnums::Operation::Addition ? 1 : 0;
  return Prefs().GetInt(GetOperationActivationKey(operation), fallback);
}

void PlayerData::SaveOperationStatus(OperationEnums::Operation operation, int32_t value) {
  if (!IsKnownOperation(operation)) return;
  Prefs().SetInt(GetOperationActivationKey(operation), value);
}

// Tells a saved switch from a default one: addition loads as 1 before anything is saved, yet this
// returns false.
bool PlayerData::CheckOperationIfExists(OperationEnums::Operation operation) {
  if (!IsKnownOperation(operation)) return false;
  return Prefs().HasKey(GetOperationActivationKey(operation));
}

// Deletes the keys rather than writing 0, so the defaults apply again; zeros would switch addition
// off as well.
void PlayerData::ClearOperations() {
  for (int i = 0; i < OperationEnums::kOperationCount; ++i) {
    Prefs().DeleteKey(GetOperationActivationKey(static_cast<OperationEnums::Operation>(i)));
  }
}

int32_t PlayerData::LoadQuestionTypeActivation(QuestionEnums::Type type) {
  // Unlike the operations, no question type is on by default.
  return Prefs().GetInt(GetQuestionTypeActivationKey(type), 0);
}
void PlayerData::SaveQuestionType(QuestionEnums::Type type, bool on) {
  Prefs().SetInt(GetQuestionTypeActivationKey(type), on ? 1 : 0);
}

// ---- Statistics --------------------------------------------------------------------------------

void PlayerData::AddThenSaveQuestionCount(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  // This and the counters below share one pattern: the key method names the value and AddInt adds
  // to it with clamping. Each load must use the same key method as its add.
  AddInt(GetQuestionCountKey(m, t), n);
}
void PlayerData::AddThenSaveCorrectAnswer(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  AddInt(GetCorrectAnswerKey(m, t), n);
}
void PlayerData::AddThenSaveWrongAnswer(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  AddInt(GetWrongAnswerKey(m, t), n);
}
void PlayerData::AddThenSaveTotalMatch(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  AddInt(GetTotalMatchKey(m, t), n);
}
void PlayerData::AddThenSaveVictory(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  AddInt(GetVictoryKey(m, t), n);
}
void PlayerData::AddThenSaveDefeat(ModeEnums::Type m, QuestionEnums::Type t, int32_t n) {
  AddInt(GetDefeatKey(m, t), n);
}
void PlayerData::AddThenSaveTotalScore(ModeEnums::Type m, QuestionEnums::Type t, float n) {
  AddFloat(GetTotalScoreKey(m, t), n);
}
// The stored value is a running sum of match speeds, not an average; LoadAverageSpeed divides it
// by the match count. The log line is written before the addition, so it shows the old sum beside
// the new amount.
void PlayerData::AddThenSaveTotalAverageSpeed(ModeEnums::Type m, QuestionEnums::Type t, float n) {
  const std::string key = GetAverageSpeedKey(m, t);
  engine::Log::Debugf("[PlayerData] Save Total Average Speed: {} {} {} _TempAvgSpeed: {}",
                      ModeEnums::GetModeName(m), QuestionEnums::GetTypeName(t),
                      Prefs().GetFloat(key, 0), n);
  AddFloat(key, n);
}
void PlayerData::AddThenSaveOperationCorrectCount(OperationEnums::Operation operation, int32_t n) {
  const std::string key = GetOperationKey(operation);
  // An operation outside the enum has no key, so the count is dropped with a warning rather than
  // written under an empty one.
  if (key.empty()) {
    engine::Log::Warningf("[PlayerData] No operation {}, correct count not saved",
                          static_cast<int>(operation));
    return;
  }
  AddInt(key, n);
}

int32_t PlayerData::LoadQuestionCount(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetQuestionCountKey(m, t), 0);
}
int32_t PlayerData::LoadCorrectAnswer(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetCorrectAnswerKey(m, t), 0);
}
int32_t PlayerData::LoadWrongAnswer(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetWrongAnswerKey(m, t), 0);
}
int32_t PlayerData::LoadTotalMatch(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetTotalMatchKey(m, t), 0);
}
int32_t PlayerData::LoadVictory(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetVictoryKey(m, t), 0);
}
int32_t PlayerData::LoadDefeat(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetInt(GetDefeatKey(m, t), 0);
}
float PlayerData::LoadTotalScore(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetFloat(GetTotalScoreKey(m, t), 0);
}
float PlayerData::LoadAverageSpeedCount(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetFloat(GetAverageSpeedKey(m, t), 0);
}
float PlayerData::LoadBestScore(ModeEnums::Type m, QuestionEnums::Type t) {
  return Prefs().GetFloat(GetBestScoreKey(m, t), 0);
}

int32_t PlayerData::LoadCorrectAnswersOperationBased(OperationEnums::Operation operation) {
  const std::string key = GetOperationKey(operation);
  return key.empty() ? 0 : Prefs().GetInt(key, 0);
}

// Sums the four operation counters in 64 bits, since together they can pass the 32-bit range, and
// caps the result at its maximum.
int32_t PlayerData::LoadTotalCorrectAnswers() {
  int64_t sum = 0;
  for (int i = 0; i < OperationEnums::kOperationCount; ++i) {
    sum += LoadCorrectAnswersOperationBased(static_cast<OperationEnums::Operation>(i));
  }
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// The latest score is overwritten each time and kept unrounded; the best score changes only if
// this one reaches it. The result tells whether the best score was written.
bool PlayerData::SaveLastestScoreAndBestScore(float score, ModeEnums::Type mode,
                                              QuestionEnums::Type type) {
  Prefs().SetFloat(GetLastestScoreKey(mode, type), score);
  return SaveBestScore(score, mode, type);
}

namespace {
// A score equal to the stored best also counts and returns true, and with nothing stored the bar
// is 0. The value is rounded to one decimal before it is stored: 12.34 is kept as 12.3.
bool SaveBest(const std::string& key, float score) {
  if (score < Prefs().GetFloat(key, 0)) return false;
  Prefs().SetFloat(key, Rounding::RoundHalfEvenF(score, 1));
  return true;
}
}  // namespace

bool PlayerData::SaveBestScore(float score, ModeEnums::Type mode, QuestionEnums::Type type) {
  return SaveBest(GetBestScoreKey(mode, type), score);
}
// The key holds the current difficulty, so the score is compared only with the best of that
// difficulty.
bool PlayerData::SaveBestScore2048(float score) {
  return SaveBest(GetBestScore2048Key(), score);
}
float PlayerData::LoadBestScore2048() {
  return Prefs().GetFloat(GetBestScore2048Key(), 0);
}
std::string PlayerData::LoadState2048() {
  return Prefs().GetString(GetState2048Key(), "");
}
// The board text replaces the previous one for the current difficulty, and the result is true in
// every case.
bool PlayerData::SaveState2048(const std::string& board) {
  Prefs().SetString(GetState2048Key(), board);
  return true;
}

namespace {
// Divisor for the averages. No matches counts as one, which avoids dividing by zero and returns
// the untouched sum, normally 0.
float MatchCount(ModeEnums::Type mode, QuestionEnums::Type type) {
  const int32_t n = PlayerData::LoadTotalMatch(mode, type);
  return static_cast<float>(n == 0 ? 1 : n);
}
}  // namespace

// A speed sum of 12 over 4 matches gives 3. The sum and the match count must be added to together,
// or the average drifts.
float PlayerData::LoadAverageSpeed(ModeEnums::Type mode, QuestionEnums::Type type) {
  const float sum = LoadAverageSpeedCount(mode, type);
  engine::Log::Debugf("[PlayerData] Load Total Average Speed: {} {} {}",
                      ModeEnums::GetModeName(mode), QuestionEnums::GetTypeName(type), sum);
  return sum / MatchCount(mode, type);
}

float PlayerData::LoadAverageScore(ModeEnums::Type mode, QuestionEnums::Type type) {
  return LoadTotalScore(mode, type) / MatchCount(mode, type);
}

// Share of victories among decided matches, to one decimal: 2 victories and 1 defeat give 0.667,
// rounded to 0.7. With no decided match the ratio is 1, not 0.
float PlayerData::LoadRatio(ModeEnums::Type mode, QuestionEnums::Type type) {
  const int32_t victories = LoadVictory(mode, type);
  const int32_t defeats = LoadDefeat(mode, type);
  const int64_t played = static_cast<int64_t>(victories) + defeats;
  if (played <= 0) return 1.0f;
  const float ratio = static_cast<float>(victories) / static_cast<float>(played);
  return Rounding::RoundHalfEvenF(ratio, 1);
}

// Average speed scaled by accuracy in online matches: 15 right of 20 questions is 0.75, and an
// average speed of 4 then gives 3. This is computed from the statistics and is separate from the
// stored value behind LoadElo. Without questions it returns 0 before the division.
float PlayerData::LoadOnlineElo(QuestionEnums::Type type) {
  const int32_t questions = LoadQuestionCount(ModeEnums::Type::Online, type);
  if (questions == 0) return 0.0f;
  const float accuracy = static_cast<float>(LoadCorrectAnswer(ModeEnums::Type::Online, type)) /
                         static_cast<float>(questions);
  return LoadAverageSpeed(ModeEnums::Type::Online, type) * accuracy;
}

// Adds up the mode's matches over all question types, capped like the total of correct answers.
// LoadVictory for a mode works the same way.
int32_t PlayerData::LoadTotalMatch(ModeEnums::Type mode) {
  int64_t sum = 0;
  for (auto type : kAllTypes) sum += LoadTotalMatch(mode, type);
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

int32_t PlayerData::LoadVictory(ModeEnums::Type mode) {
  int64_t sum = 0;
  for (auto type : kAllTypes) sum += LoadVictory(mode, type);
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// Takes the highest of the mode's best scores across question types. The 2048 score kept per
// difficulty is not read here, as it has a key of its own.
float PlayerData::LoadBestScore(ModeEnums::Type mode) {
  float best = 0;
  bool first = true;
  for (auto type : kAllTypes) {
    const float value = LoadBestScore(mode, type);
    engine::Log::Debugf("Best Score {} {}", ModeEnums::GetModeName(mode), value);
    if (first || value > best) best = value;
    first = false;
  }
  return best;
}

// ---- Keys
// ----------------------------------------------------------------------------------------

std::string PlayerData::GetModeKey(ModeEnums::Type mode) {
  // There is no default case, so compilers can warn when a new mode lacks a key; a value outside
  // the enum drops to the empty text below.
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

std::string PlayerData::GetQuestionTypeKey(QuestionEnums::Type type) {
  switch (type) {
    case QuestionEnums::Type::Boolean:
      return "TrueFalseType_";
    case QuestionEnums::Type::Chronometer:
      return "ChronometerType_";
    // The 2048 game adds no part of its own: its training count is "TrainingMode_Count_", where
    // the true/false type has "TrainingMode_TrueFalseType_Count_". A second type without a part
    // would share those counters.
    case QuestionEnums::Type::Minigame2048:
      break;
  }
  return std::string();
}

std::string PlayerData::GetOperationKey(OperationEnums::Operation operation) {
  switch (operation) {
    case OperationEnums::Operation::Addition:
      return "Addition_";
    case OperationEnums::Operation::Subtraction:
      // This spelling is part of the saved key, so it has to stay as it is for stored counts to be
      // found.
      return "Substraction_";
    case OperationEnums::Operation::Multiplication:
      return "Multi_";
    case OperationEnums::Operation::Division:
      return "Division_";
  }
  return std::string();
}

std::string PlayerData::GetOperationActivationKey(OperationEnums::Operation operation) {
  const std::string key = GetOperationKey(operation);
  // An empty key stays empty. Adding the suffix would give plain "IsActivate_", which is the
  // activation key of the 2048 question type.
  return key.empty() ? key : key + "IsActivate_";
}

std::string PlayerData::GetSavedModeKey(ModeEnums::Type mode) {
  return GetModeKey(mode) + "SavedMode_";
}

namespace {
// Joins mode, type and suffix, so online victories with the chronometer are under
// "OnlineMode_ChronometerType_Victory_". The suffixes must differ from one another, or two
// statistics would overwrite each other.
std::string StatKey(ModeEnums::Type mode, QuestionEnums::Type type, const char* suffix) {
  return PlayerData::GetModeKey(mode) + PlayerData::GetQuestionTypeKey(type) + suffix;
}
}  // namespace

std::string PlayerData::GetQuestionCountKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Count_");
}
std::string PlayerData::GetCorrectAnswerKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Correct_Count_");
}
std::string PlayerData::GetWrongAnswerKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Wrong_Count_");
}
std::string PlayerData::GetBestScoreKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "BestScore_");
}
std::string PlayerData::GetLastestScoreKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Score_");
}
std::string PlayerData::GetTotalMatchKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "TotalMatch_");
}
std::string PlayerData::GetTotalScoreKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "TotalScore_");
}
std::string PlayerData::GetVictoryKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Victory_");
}
std::string PlayerData::GetDefeatKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "Defeat_");
}
std::string PlayerData::GetAverageSpeedKey(ModeEnums::Type m, QuestionEnums::Type t) {
  return StatKey(m, t, "AverageSpeed_");
}
std::string PlayerData::GetBestScore2048Key() {
  // The difficulty index leads the key, as in "3BestScore2048_", so each difficulty keeps its own
  // best score and board. Changing the difficulty switches to another pair without deleting the
  // first.
  return std::to_string(LoadDifficulty()) + "BestScore2048_";
}
std::string PlayerData::GetState2048Key() {
  return std::to_string(LoadDifficulty()) + "State2048_";
}
std::string PlayerData::GetQuestionTypeActivationKey(QuestionEnums::Type type) {
  return GetQuestionTypeKey(type) + "IsActivate_";
}

// ---- Recent invited names
// ------------------------------------------------------------------------

std::vector<std::string> PlayerData::RecentInvitedNames() {
  return GameServices::Saves().Load<std::vector<std::string>>(kRecentInvitedNamesKey, {});
}

void PlayerData::AddRecentInvitedName(const std::string& name) {
  engine::Log::Debug("Invited Name Saved: " + name);
  std::vector<std::string> names = RecentInvitedNames();
  // A name already listed keeps its place and nothing is written, so inviting someone again does
  // not make the entry newer.
  if (std::find(names.begin(), names.end(), name) != names.end()) return;
  while (names.size() > 2) names.erase(names.begin());
  names.push_back(name);
  GameServices::Saves().Save(kRecentInvitedNamesKey, names);
}

// ---- Hand-over fields
// ------------------------------------------------------------------------------

void PlayerData::ResetTemp() {
  // Clears the results of one match only. The opponent, the room names and the scenes keep their
  // values; ResetProcessFields clears those too.
  engine::Log::Debug("ResetTemp");
  _TempQuestionIndex = 0;
  _TempScoreLocalPlayer = 0;
  _TempScorePlayer2 = 0;
  _TempCorrectAnswerLocalPlayer = 0;
  _TempCorrectAnswerPlayer2 = 0;
  _TempWrongAnswerLocalPlayer = 0;
  _TempWrongAnswerPlayer2 = 0;
  _TempAverageSpeed = 0;
  _TempTimer = 0;
  // std::stack has no clear method, so an empty one is assigned.
  _TempResults = std::stack<ResultModel>();
  _TempIsNewHighScore = false;
  _TempIsBestScore2048 = false;
  _TempPrivateMode = false;
  _TempAbandonActorNumber = 0;
  _TempScore2048 = 0;
}

// Puts the hand-over fields back to their starting values, match results included. It touches
// memory only: saved preferences and names stay. A hand-over field added later needs a line here
// or in ResetTemp, or its value survives the reset.
void PlayerData::ResetProcessFields() {
  ResetTemp();
  CurrentScene = SceneEnums::SceneID::SceneStartMenu;
  NextScene = SceneEnums::SceneID::SceneStartMenu;
  InvitationQuestionType = QuestionEnums::Type::Boolean;
  _TempOpponentID.clear();
  _TempOpponentName.clear();
  _TempIdWhoInvited.clear();
  _TempOpponentAvatar.reset();
  _TempOpponentRegion.clear();
  _TempQuestionType.clear();
  _TempPrivateRoomName.clear();
  _TempCreatedPrivateRoom.clear();
  _TempOperationID = 0;
  _TempMatchWithBotCount = 0;
  _TempIsReplay = false;
  _TempIsOpponentHangIn = false;
  _TempYouHangIn = false;
  _TempBotEmotion = EmotionType::Fear;
  _TempIsPreviousBotLose = false;
  _TempOpponentElo = 0;
  _TempOpponentMatchCount = 0;
  _TempOpponentDeltaElo = 0;
  _TempPlayerDeltaElo = 0;
  _TempInvitationDifficulty = 0;
}

// ---- Contains
// ------------------------------------------------------------------------------------

namespace {
// A switch never saved reads as on, and only a stored 1 counts as on. SetSwitch writes 1 or 0 to
// match.
bool Switch(const char* key) {
  return Prefs().GetInt(key, 1) == 1;
}
void SetSwitch(const char* key, bool on) {
  Prefs().SetInt(key, on ? 1 : 0);
}
}  // namespace

// The getter and setter of each switch repeat the same key text, so both must change together.
bool Contains::IsSoundOn() {
  return Switch("IsSoundOn");
}
void Contains::SetIsSoundOn(bool on) {
  SetSwitch("IsSoundOn", on);
}
bool Contains::IsMusicOn() {
  return Switch("IsMusicOn");
}
void Contains::SetIsMusicOn(bool on) {
  SetSwitch("IsMusicOn", on);
}
bool Contains::IsVibrationOn() {
  return Switch("IsVibrationOn");
}
void Contains::SetIsVibrationOn(bool on) {
  SetSwitch("IsVibrationOn", on);
}

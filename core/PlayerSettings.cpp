/*
 * Turns the player's identity and choices into entries of the preference store, under fixed string
 * keys, and keeps the invited names as one list in the save-file store. Readers supply the default
 * when an entry is missing; UniqueId and LoadNickName also write the value they generate, so their
 * first call settles it for later ones. The mode, operation and question-type keys are built on
 * prefixes from PlayerStatistics, which in turn reads the difficulty from here to pick its 2048
 * entries. Nothing here locks, so the read-then-write sequences rely on callers not overlapping.
 */
#include "core/PlayerSettings.h"

#include <algorithm>
#include <limits>
#include <random>

#include "core/GameServices.h"
#include "core/LanguageEnums.h"
#include "core/PlayerStatistics.h"
#include "core/SumoraUtils.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"

namespace {

// These texts name data already stored on devices: changing one makes the old value unreachable
// and brings the default back.
constexpr const char* kUniqueIdKey = "UniqueID";
constexpr const char* kNickNameKey = "NickName_";
constexpr const char* kUserIdKey = "UserId_";
constexpr const char* kTokenKey = "Token_";
constexpr const char* kNotificationKey = "NotificationKey_";
constexpr const char* kFirstPlayKey = "FirstPlay_";
constexpr const char* kDefaultLanguageKey = "DefaultLanguage_";
// Used with GameServices::Saves(), not with the preference store like the keys above.
constexpr const char* kRecentInvitedNamesKey = "RecentInvitedNames";

engine::Preferences& Prefs() {
  return GameServices::Prefs();
}

// Relies on the operations being numbered from 0 without gaps, as the loop in ClearOperations does
// too. A value cast from an outside integer can fall out of that range.
bool IsKnownOperation(OperationEnums::Operation operation) {
  const int value = static_cast<int>(operation);
  return value >= 0 && value < OperationEnums::kOperationCount;
}

}  // namespace

// ---- Identity ------------------------------------------------------------------------------

int32_t PlayerSettings::UniqueId() {
  // Presence of the key decides, so the id is drawn once and then stays the same for as long as
  // the entry exists.
  if (Prefs().HasKey(kUniqueIdKey)) return Prefs().GetInt(kUniqueIdKey, 0);
  // The id routes chat messages and challenges, so it must neither collide nor be guessable:
  // drawn from the system's random device over the positive 32-bit range.
  std::random_device device;
  // The lower bound of 1 keeps 0 and negative numbers from ever being drawn.
  std::uniform_int_distribution<int32_t> draw(1, std::numeric_limits<int32_t>::max());
  const int32_t id = draw(device);
  Prefs().SetInt(kUniqueIdKey, id);
  engine::Log::Debug("Generated an id: " + std::to_string(id));
  return id;
}

// Stores the generated name before returning it, otherwise each call could show a different one.
// Only a missing key triggers this; a name saved as empty text is not replaced.
std::string PlayerSettings::LoadNickName() {
  if (!Prefs().HasKey(kNickNameKey)) {
    Prefs().SetString(kNickNameKey, SumoraUtils::GenerateDefaultPlayerName());
  }
  return Prefs().GetString(kNickNameKey, "Unknown");
}
void PlayerSettings::SaveNickName(const std::string& name) {
  Prefs().SetString(kNickNameKey, name);
}

std::string PlayerSettings::LoadUserId() {
  return Prefs().GetString(kUserIdKey, "");
}
void PlayerSettings::SaveUserID(const std::string& id) {
  Prefs().SetString(kUserIdKey, id);
}
std::string PlayerSettings::LoadToken() {
  return Prefs().GetString(kTokenKey, "");
}
void PlayerSettings::SaveToken(const std::string& token) {
  Prefs().SetString(kTokenKey, token);
}
std::string PlayerSettings::LoadNotificationKey() {
  return Prefs().GetString(kNotificationKey, "");
}
void PlayerSettings::SaveNotificationKey(const std::string& key) {
  Prefs().SetString(kNotificationKey, key);
}

// ---- Settings ------------------------------------------------------------------------------

bool PlayerSettings::LoadFirstPlay() {
  // The flag is kept as text. A missing entry counts as a first play, and any stored text other
  // than exactly "True" reads as false.
  return Prefs().GetString(kFirstPlayKey, "True") == "True";
}
void PlayerSettings::SaveFirstPlay(bool firstPlay) {
  Prefs().SetString(kFirstPlayKey, firstPlay ? "True" : "False");
}

// The fallback is not stored, so until a language is saved the result follows
// GetLanguageSupportDefault on each call.
std::string PlayerSettings::LoadDefaultLanguage() {
  if (Prefs().HasKey(kDefaultLanguageKey)) return Prefs().GetString(kDefaultLanguageKey, "");
  return LanguageEnums::GetLanguageSupportDefault();
}
void PlayerSettings::SaveDefaultLanguage(const std::string& code) {
  Prefs().SetString(kDefaultLanguageKey, code);
}

// Gives 0 both for a stored 0 and for no choice yet; CheckIfDifficultyExists tells the two apart.
int32_t PlayerSettings::LoadDifficulty() {
  return Prefs().GetInt(GetDifficulty(), 0);
}
// Also switches which 2048 best score and board PlayerStatistics reads and writes, because their
// keys start with this number.
void PlayerSettings::SaveDifficulty(int32_t index) {
  Prefs().SetInt(GetDifficulty(), index);
}
bool PlayerSettings::CheckIfDifficultyExists() {
  return Prefs().HasKey(GetDifficulty());
}

void PlayerSettings::SaveMode(ModeEnums::Type mode, int32_t index) {
  Prefs().SetInt(GetSavedModeKey(mode), index);
  engine::Log::Debug("Save Mode Saved : " + ModeEnums::GetModeName(mode) + std::to_string(index));
}

int32_t PlayerSettings::LoadMode(ModeEnums::Type mode) {
  const int32_t value = Prefs().GetInt(GetSavedModeKey(mode), 0);
  engine::Log::Debug("Load Mode Saved : " + ModeEnums::GetModeName(mode) + std::to_string(value));
  return value;
}

// The Online mode, for example, gives "OnlineMode_SavedMode_".
std::string PlayerSettings::GetSavedModeKey(ModeEnums::Type mode) {
  return PlayerStatistics::GetModeKey(mode) + "SavedMode_";
}

// ---- Switches ------------------------------------------------------------------------------

int32_t PlayerSettings::LoadOperationActivation(OperationEnums::Operation operation) {
  if (!IsKnownOperation(operation)) return 0;
  // With nothing stored, Addition is on and the other operations are off, so a new player starts
  // with one operation active.
  const int32_t fallback = operation == OperationEnums::Operation::Addition ? 1 : 0;
  return Prefs().GetInt(GetOperationActivationKey(operation), fallback);
}

void PlayerSettings::SaveOperationStatus(OperationEnums::Operation operation, int32_t value) {
  if (!IsKnownOperation(operation)) return;
  Prefs().SetInt(GetOperationActivationKey(operation), value);
}

bool PlayerSettings::CheckOperationIfExists(OperationEnums::Operation operation) {
  if (!IsKnownOperation(operation)) return false;
  return Prefs().HasKey(GetOperationActivationKey(operation));
}

// Deletes the entries instead of writing 0, which brings the defaults back: Addition loads as 1
// again, the others as 0, and CheckOperationIfExists returns false for each.
void PlayerSettings::ClearOperations() {
  for (int i = 0; i < OperationEnums::kOperationCount; ++i) {
    Prefs().DeleteKey(GetOperationActivationKey(static_cast<OperationEnums::Operation>(i)));
  }
}

int32_t PlayerSettings::LoadQuestionTypeActivation(QuestionEnums::Type type) {
  return Prefs().GetInt(GetQuestionTypeActivationKey(type), 0);
}
void PlayerSettings::SaveQuestionType(QuestionEnums::Type type, bool on) {
  Prefs().SetInt(GetQuestionTypeActivationKey(type), on ? 1 : 0);
}

// The bare prefix is itself the key of the operation's correct-answer count, so the suffix keeps
// the switch apart from it. An unknown operation yields an empty key rather than a lone suffix.
std::string PlayerSettings::GetOperationActivationKey(OperationEnums::Operation operation) {
  const std::string key = PlayerStatistics::GetOperationKey(operation);
  return key.empty() ? key : key + "IsActivate_";
}

// Minigame2048 has an empty prefix, so its switch is stored under plain "IsActivate_".
std::string PlayerSettings::GetQuestionTypeActivationKey(QuestionEnums::Type type) {
  return PlayerStatistics::GetQuestionTypeKey(type) + "IsActivate_";
}

// ---- Recent invited names ------------------------------------------------------------------

std::vector<std::string> PlayerSettings::RecentInvitedNames() {
  return GameServices::Saves().Load<std::vector<std::string>>(kRecentInvitedNamesKey, {});
}

void PlayerSettings::AddRecentInvitedName(const std::string& name) {
  engine::Log::Debug("Invited Name Saved: " + name);
  std::vector<std::string> names = RecentInvitedNames();
  // A name already in the list keeps its place and nothing is written. Otherwise the oldest names
  // are dropped until two remain, leaving room for the new one: A, B, C plus D becomes B, C, D,
  // while adding A to A, B, C changes nothing.
  if (std::find(names.begin(), names.end(), name) != names.end()) return;
  while (names.size() > 2) names.erase(names.begin());
  names.push_back(name);
  GameServices::Saves().Save(kRecentInvitedNamesKey, names);
}

// ---- Contains ------------------------------------------------------------------------------

namespace {
// A switch that was never set counts as on; of the stored numbers only 1 does.
bool Switch(const char* key) {
  return Prefs().GetInt(key, 1) == 1;
}
void SetSwitch(const char* key, bool on) {
  Prefs().SetInt(key, on ? 1 : 0);
}
}  // namespace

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

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ModeEnums.h"
#include "core/OperationEnums.h"
#include "core/QuestionEnums.h"

// The player's identity and choices on the device: id, nickname, cloud and push keys, language,
// difficulty, the last entry chosen on each mode screen, the operation and question-type
// switches and the recently invited names. Every call reads or writes the store; no cache.
class PlayerSettings {
 public:
  // ---- Identity ----------------------------------------------------------------------------
  static int32_t UniqueId();
  static std::string LoadNickName();
  static void SaveNickName(const std::string& name);
  static std::string LoadUserId();
  static void SaveUserID(const std::string& id);
  static std::string LoadToken();
  static void SaveToken(const std::string& token);
  static std::string LoadNotificationKey();
  static void SaveNotificationKey(const std::string& key);

  // ---- Settings ----------------------------------------------------------------------------
  static bool LoadFirstPlay();
  static void SaveFirstPlay(bool firstPlay);
  static std::string LoadDefaultLanguage();
  static void SaveDefaultLanguage(const std::string& code);
  static int32_t LoadDifficulty();
  static void SaveDifficulty(int32_t index);
  static bool CheckIfDifficultyExists();
  static std::string GetDifficulty() { return "Difficulty_"; }
  static void SaveMode(ModeEnums::Type mode, int32_t index);
  static int32_t LoadMode(ModeEnums::Type mode);
  static std::string GetSavedModeKey(ModeEnums::Type mode);

  // ---- Switches ----------------------------------------------------------------------------
  static int32_t LoadOperationActivation(OperationEnums::Operation operation);
  static void SaveOperationStatus(OperationEnums::Operation operation, int32_t value);
  static bool CheckOperationIfExists(OperationEnums::Operation operation);
  static void ClearOperations();
  static int32_t LoadQuestionTypeActivation(QuestionEnums::Type type);
  static void SaveQuestionType(QuestionEnums::Type type, bool on);
  static std::string GetOperationActivationKey(OperationEnums::Operation operation);
  static std::string GetQuestionTypeActivationKey(QuestionEnums::Type type);

  // ---- Recent invited names (typed save-file store) -----------------------------------------
  static std::vector<std::string> RecentInvitedNames();
  // Keeps the three most recent distinct names, oldest first.
  static void AddRecentInvitedName(const std::string& name);
};

// The settings switches of the sound controller and of vibration (preference store).
class Contains {
 public:
  static bool IsSoundOn();
  static void SetIsSoundOn(bool on);
  static bool IsMusicOn();
  static void SetIsMusicOn(bool on);
  static bool IsVibrationOn();
  static void SetIsVibrationOn(bool on);
};

#pragma once

#include <any>
#include <functional>
#include <vector>

#include "core/ManagerAccess.h"
#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "engine/core/Component.h"
#include "match/AgeCategory.h"
#include "match/ModeEntity.h"
#include "match/OperationEntity.h"

struct OperationMessage;

// What kind of match is about to be or being played: the mode, the question type, whether the
// opponent is the bot, the player's age category with its operand profiles and the operations
// switched on. A persistent manager made on first use; the menus write it, the match reads it.
class ModeController : public engine::Component, public NamedObjectManager<ModeController> {
 public:
  static constexpr const char* kObjectName = "ModeController";
  static constexpr const char* CURRENT_QUESTION_TYPE_KEY = "CurrentQuestionType";
  static constexpr const char* OPERATIONS_KEY = "Operations";

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // The data assets.
  static const std::vector<ModeEntity>& Modes();
  static const std::vector<QuestionEnums::Type>& QuestionTypes();
  static const std::vector<AgeCategory>& AgeCategories();
  static std::vector<OperationEntity> DefaultOperations();

  // The stored question type (read and written on every access) and the stored operation list.
  QuestionEnums::Type CurrentQuestionType() const;
  void SetCurrentQuestionType(QuestionEnums::Type type) const;
  std::vector<OperationEntity> Operations() const;
  void SaveOperations(const std::vector<OperationEntity>& list) const;

  void LoadProfiles(int index, const std::function<void()>& action = {});
  void InitCurrents();
  void ChangeCurrentDifficulty(int value);
  void HandleToggleOperation(const std::any& payload);
  bool CheckIsOnlyOperationActivated() const;
  bool CheckThereNoOperationActivated() const;
  std::vector<int> GetCurrentOperators() const;
  std::vector<int> GetAllOperators() const;

  float GetTime() const;
  int GetNumberOfQuestion() const;
  bool IsInfiniteQuestion() const;
  bool IsInfiniteTime() const;
  bool IsResetTimeEachQuestion() const;

  ModeEnums::Type GetCurrentMode() const { return CurrentMode; }
  static const std::vector<ModeEntity>& GetAllModes() { return Modes(); }
  void ChangeCurrentMode(ModeEnums::Type mode, const std::function<void()>& onComplete = {});
  void ChangeCurrentQuestionType(QuestionEnums::Type type,
                                 const std::function<void()>& onComplete = {}) const;
  void ChangeOperationEntity(const OperationEntity& entity, bool isActivate,
                             const std::function<void()>& onDone = {}) const;

  std::vector<OperationEntity> CurrentOperations;
  bool IsBot = false;
  AgeCategory CurrentAgeCategory;
  std::vector<Profile> CurrentProfiles;
  ModeEnums::Type CurrentMode = ModeEnums::Type::TwoPlayer;

 private:
  // Rebuilds the current band's operations from the stored band without storing it.
  void ReloadCurrents();
  // The settings of the stored question type within the current mode; null when the data
  // holds none (logged).
  const QuestionTypeEntity* CurrentSettings() const;
};

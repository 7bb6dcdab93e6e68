/*
 * Holds the mode, age band and operations in play, and answers questions about them from saves and
 * parsed assets. Choosing a band stores its index and then rebuilds the category, profiles and
 * operations from it. Toggle events change the operation list in place, and a change event is
 * posted in turn. Timer and question settings are looked up on each call from the current mode and
 * the stored question type, so a change of either takes effect at once. Awake fills the lists
 * first.
 */
#include "match/ModeController.h"

#include <algorithm>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveStore.h"
#include "match/MatchMessages.h"
#include "match/ModeAssets.h"

using EventEnums::EventID;

const std::vector<ModeEntity>& ModeController::Modes() {
  return ModeAssets::Modes();
}
const std::vector<QuestionEnums::Type>& ModeController::QuestionTypes() {
  return ModeAssets::QuestionTypes();
}
const std::vector<AgeCategory>& ModeController::AgeCategories() {
  return ModeAssets::AgeCategories();
}

std::vector<OperationEntity> ModeController::DefaultOperations() {
  std::vector<OperationEntity> list;
  for (OperationEnums::Operation operation : ModeAssets::DefaultOperations()) {
    list.push_back(OperationEntity{operation});
  }
  return list;
}

QuestionEnums::Type ModeController::CurrentQuestionType() const {
  const auto type = GameServices::Saves().Load<QuestionEnums::Type>(
      CURRENT_QUESTION_TYPE_KEY, QuestionEnums::Type::Chronometer);
  // A stored value can lie outside the enumeration, so it is tested as an int. An unknown one is
  // replaced in the result but not in the save, so the warning returns on each call until another
  // type is stored.
  const int value = static_cast<int>(type);
  if (value < 0 || value > 2) {
    engine::Log::Warningf("[ModeController] Stored question type {} is unknown", value);
    return QuestionEnums::Type::Chronometer;
  }
  return type;
}

void ModeController::SetCurrentQuestionType(QuestionEnums::Type type) const {
  GameServices::Saves().Save(CURRENT_QUESTION_TYPE_KEY, type);
}

std::vector<OperationEntity> ModeController::Operations() const {
  // The default list is built on every call, even if a saved one exists, because arguments are
  // evaluated before the call.
  return GameServices::Saves().Load<std::vector<OperationEntity>>(OPERATIONS_KEY,
                                                                  DefaultOperations());
}

void ModeController::SaveOperations(const std::vector<OperationEntity>& list) const {
  GameServices::Saves().Save(OPERATIONS_KEY, list);
}

void ModeController::Awake() {
  if (!WakeNamedManager()) return;  // a duplicate destroyed its own object
  // A fresh install has no stored band: its operations come from the first band, but nothing is
  // stored, so the start menu still sees its first start and asks for the band.
  if (PlayerData::CheckIfDifficultyExists()) {
    // This path writes the index back before rebuilding. That is why the other branch calls
    // ReloadCurrents directly: going through here would store a band.
    LoadProfiles(PlayerData::LoadDifficulty());
  } else {
    engine::Log::Debug("[ModeController] No age category stored yet");
    ReloadCurrents();
  }
  IsBot = false;
}

void ModeController::OnEnable() {
  EventDispatcherExtension::RegisterListener<&ModeController::HandleToggleOperation>(
      this, EventID::OnToggleOperation);
}

void ModeController::OnDisable() {
  // Method and event must match the registration in OnEnable.
  EventDispatcherExtension::RemoveListener<&ModeController::HandleToggleOperation>(
      this, EventID::OnToggleOperation);
}

void ModeController::LoadProfiles(int index, const std::function<void()>& action) {
  engine::Log::Debugf("[ModeController] Age Category Index: {}", index);
  // Saving comes first because InitCurrents reads the band back from PlayerData; in the other
  // order the previous band would be rebuilt. The action runs last, when the lists are complete.
  PlayerData::SaveDifficulty(index);
  ReloadCurrents();
  engine::Log::Debugf("[ModeController] Operations count : {}", CurrentOperations.size());
  if (action) action();
}

void ModeController::ReloadCurrents() {
  // InitCurrents only appends operations, so those of the previous band have to go first.
  CurrentOperations.clear();
  InitCurrents();
  // A band whose profiles leave every operation off would give training nothing to draw.
  if (CheckThereNoOperationActivated() && !CurrentOperations.empty()) {
    engine::Log::Debug("[ModeController] No operation on: switching on the band's first one");
    CurrentOperations.front().SetIsActivate(true);
  }
}

void ModeController::InitCurrents() {
  const auto& categories = AgeCategories();
  int index = PlayerData::LoadDifficulty();
  // The negative test must precede the cast, since -1 as size_t would be a huge number. With three
  // categories, 0 to 2 are valid and 3 falls back to 0. Only the local index changes; the stored
  // one stays.
  if (index < 0 || static_cast<size_t>(index) >= categories.size()) {
    engine::Log::Errorf("[ModeController] No age category {}, using the first", index);
    index = 0;
  }
  // With no categories even index 0 is out of reach, so the category and profiles are emptied and
  // nothing of an earlier band remains.
  if (categories.empty()) {
    CurrentAgeCategory = {};
    CurrentProfiles.clear();
    return;
  }
  CurrentAgeCategory = categories[static_cast<size_t>(index)];
  CurrentProfiles = CurrentAgeCategory.profiles;
  for (const Profile& profile : CurrentProfiles) {
    OperationEntity entity{static_cast<OperationEnums::Operation>(profile.operationId)};
    // An operation PlayerData has no entry for starts switched on if it is Addition and off
    // otherwise; an existing one is left as it is.
    if (!PlayerData::CheckOperationIfExists(entity.operation)) {
      engine::Log::Debugf("[ModeController] Not Exist: {}", entity.IsActivate());
      entity.SetIsActivate(entity.operation == OperationEnums::Operation::Addition);
    }
    engine::Log::Debugf("[ModeController] Op Entity Activate: {}", entity.IsActivate());
    // Several profiles can share one operation, which is listed once, at its first appearance:
    // operation ids 0, 0, 2 give the entries 0 and 2.
    if (std::find(CurrentOperations.begin(), CurrentOperations.end(), entity) ==
        CurrentOperations.end()) {
      CurrentOperations.push_back(entity);
    }
  }
}

void ModeController::ChangeCurrentDifficulty(int value) {
  // This has to come before the reload, because InitCurrents asks PlayerData which operations
  // exist when it picks their starting state.
  PlayerData::ClearOperations();
  LoadProfiles(value, [this] {
    // Posted from the callback so that listeners find the rebuilt lists. No OperationMessage goes
    // along here, unlike after a toggle, so listeners must cope with both forms.
    EventDispatcherExtension::PostEvent(this, EventID::OnOperationChanged, this);
  });
}

void ModeController::HandleToggleOperation(const std::any& payload) {
  engine::Log::Debug("[ModeController] Handle Toggle Operation...");
  // The pointer form of any_cast gives null for a payload of another type instead of throwing, so
  // such an event is ignored.
  const auto* message = std::any_cast<OperationMessage>(&payload);
  if (!message) return;
  // Counted before the change, so it describes the list as it stands. While one operation is on,
  // every request to switch off ends below without an event, even for one that is already off.
  const bool onlyOne = CheckIsOnlyOperationActivated();
  engine::Log::Debugf("[ModeController] Is Activate...{}", message->isActivate);
  engine::Log::Debugf("[ModeController] CheckIsOnlyOperationActivated...{}", onlyOne);
  auto entry = std::find(CurrentOperations.begin(), CurrentOperations.end(),
                         OperationEntity{message->operation});
  if (entry == CurrentOperations.end()) return;  // not an operation of this age category
  // The last operation switched on stays on.
  if (!message->isActivate && onlyOne) return;
  // The switch is set before the event goes out, so a listener that asks for the current operators
  // gets the new state.
  entry->SetIsActivate(message->isActivate);
  EventDispatcherExtension::PostEvent(
      this, EventID::OnOperationChanged, this,
      std::any(OperationMessage{message->operation, message->isActivate}));
}

bool ModeController::CheckIsOnlyOperationActivated() const {
  const auto on = std::count_if(CurrentOperations.begin(), CurrentOperations.end(),
                                [](const OperationEntity& e) { return e.IsActivate(); });
  engine::Log::Debugf("[ModeController] Operations count: {}", CurrentOperations.size());
  engine::Log::Debugf("[ModeController] Operations find true: {}", on);
  // False when none is on as well as when two or more are.
  return on == 1;
}

// An empty list also answers true, which is why ReloadCurrents tests for emptiness before it
// touches the first entry.
bool ModeController::CheckThereNoOperationActivated() const {
  return std::none_of(CurrentOperations.begin(), CurrentOperations.end(),
                      [](const OperationEntity& e) { return e.IsActivate(); });
}

std::vector<int> ModeController::GetCurrentOperators() const {
  std::vector<int> ids;
  // The ids follow the list, so they come in the order in which the band's profiles first name
  // them.
  for (const OperationEntity& entity : CurrentOperations) {
    if (entity.IsActivate()) ids.push_back(static_cast<int>(entity.operation));
  }
  return ids;
}

std::vector<int> ModeController::GetAllOperators() const {
  std::vector<int> ids;
  for (const OperationEntity& entity : CurrentOperations) {
    ids.push_back(static_cast<int>(entity.operation));
  }
  return ids;
}

// The pointer leads into the asset cache and is good only until that is cleared. The getters below
// read one field at once and do not keep it.
const QuestionTypeEntity* ModeController::CurrentSettings() const {
  const QuestionEnums::Type type = CurrentQuestionType();
  for (const ModeEntity& mode : Modes()) {
    if (mode.id != CurrentMode) continue;
    for (const QuestionTypeEntity& settings : mode.questionTypeEntities) {
      if (settings.type == type) return &settings;
    }
  }
  engine::Log::Errorf("[ModeController] No settings for mode {} and question type {}",
                      ModeEnums::GetModeName(CurrentMode), QuestionEnums::GetTypeName(type));
  return nullptr;
}

float ModeController::GetTime() const {
  engine::Log::Debugf("Current Mode: {}", ModeEnums::GetModeName(CurrentMode));
  const auto* settings = CurrentSettings();
  // A missing entry gives the default of a fresh QuestionTypeEntity, the same value the parser
  // uses for an absent key. The getters below follow the same pattern.
  return settings ? settings->time : QuestionTypeEntity{}.time;
}

int ModeController::GetNumberOfQuestion() const {
  const auto* settings = CurrentSettings();
  return settings ? settings->numberOfQuestion : QuestionTypeEntity{}.numberOfQuestion;
}

bool ModeController::IsInfiniteQuestion() const {
  const auto* settings = CurrentSettings();
  return settings ? settings->isInfiniteQuestion : QuestionTypeEntity{}.isInfiniteQuestion;
}

bool ModeController::IsInfiniteTime() const {
  const auto* settings = CurrentSettings();
  return settings ? settings->isInfiniteTime : QuestionTypeEntity{}.isInfiniteTime;
}

bool ModeController::IsResetTimeEachQuestion() const {
  const auto* settings = CurrentSettings();
  return settings ? settings->isResetTimeEachQuestion
                  : QuestionTypeEntity{}.isResetTimeEachQuestion;
}

void ModeController::ChangeCurrentMode(ModeEnums::Type mode,
                                       const std::function<void()>& onComplete) {
  // The mode is kept in memory only, while the question type goes to the save store.
  CurrentMode = mode;
  if (onComplete) onComplete();
}

void ModeController::ChangeCurrentQuestionType(QuestionEnums::Type type,
                                               const std::function<void()>& onComplete) const {
  SetCurrentQuestionType(type);
  if (onComplete) onComplete();
}

void ModeController::ChangeOperationEntity(const OperationEntity& entity, bool isActivate,
                                           const std::function<void()>& onDone) const {
  // Works through the saved list, not CurrentOperations, and posts no event. An operation missing
  // from the list is not added, and the list is saved in either case.
  std::vector<OperationEntity> list = Operations();
  for (const OperationEntity& stored : list) {
    if (stored.operation == entity.operation) stored.SetIsActivate(isActivate);
  }
  SaveOperations(list);
  if (onDone) onDone();
}

/*
 * Controls for choosing the operations and the question type, both kept by the mode model. An
 * operation button posts OnToggleOperation with the state it wants and redraws only when
 * OnOperationChanged arrives. OperationView listens for the same event and passes the current list
 * to its whole group of buttons. The question type switcher steps through an index range and asks
 * ModeController for the change; its event and new text follow in the callback.
 */
#include "menus/OperationControls.h"

#include <algorithm>

#include "core/AudioEnums.h"
#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/QuestionEnums.h"
#include "core/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "match/MatchMessages.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "uikit/MenuWidgets.h"

using EventEnums::EventID;

// ---- OperationButton ---------------------------------------------------------------------------

void OperationButton::OnEnable() {
  BaseButton::OnEnable();
  EventDispatcherExtension::RegisterListener<&OperationButton::HandleOperationChanged>(
      this, EventID::OnOperationChanged);
  // Catches up with changes announced while the button was disabled and not listening.
  CollectParameters(ModeControllerExtension::GetCurrentOperationsEntity(this));
}

void OperationButton::OnDisable() {
  BaseButton::OnDisable();
  EventDispatcherExtension::RemoveListener<&OperationButton::HandleOperationChanged>(
      this, EventID::OnOperationChanged);
}

void OperationButton::Interact() {
  ToggleOperation();
}

void OperationButton::ToggleOperation() {
  SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
  // Sends the opposite of the current state but leaves IsActivate alone, so a request that gets no
  // answer leaves the button as it was.
  EventDispatcherExtension::PostEvent(this, EventID::OnToggleOperation, this,
                                      std::any(OperationMessage{operation, !IsActivate}));
}

void OperationButton::CollectParameters(const std::vector<OperationEntity>& operations) {
  // The search value is built from the operation alone, so the match depends on how
  // OperationEntity compares.
  auto entry = std::find(operations.begin(), operations.end(), OperationEntity{operation});
  if (entry != operations.end()) {
    IsActivate = entry->IsActivate();
    Enable();
    gameObject().SetActive(true);
  } else {
    IsActivate = false;
    Disable();
    // Hiding the object also disables this component, and OnDisable drops its listener. From then
    // on it cannot bring itself back; OperationView does that.
    gameObject().SetActive(false);
  }
  RefreshUI();
}

void OperationButton::HandleOperationChanged(const std::any& payload) {
  // The event comes in two forms. An OperationMessage concerns one operation and is ignored by the
  // buttons of the others; any other payload, or none, makes the button read the whole list again.
  if (const auto* message = std::any_cast<OperationMessage>(&payload)) {
    if (message->operation != operation) return;
    IsActivate = message->isActivate;
    RefreshUI();
    return;
  }
  CollectParameters(ModeControllerExtension::GetCurrentOperationsEntity(this));
}

void OperationButton::RefreshUI() {
  BaseButton::RefreshUI();
  SetIcon();
}

void OperationButton::SetIcon() {
  engine::Log::Debugf("ToggleOperation...IsActivate: {}", IsActivate);
  // While the button is not interactable, the icon keeps its last colour.
  if (!IsInteractable()) return;
  if (engine::UiImage* image = operationImage.get()) {
    const engine::Color face = IsActivate ? activeIcon : inactiveIcon;
    image->SetColor(face);
    image->gradientTo = engine::Lerp(face, engine::colors::kBlack, 0.2f);
  }
}

void OperationButton::SetDesc() {
  static constexpr const char* kSymbols[] = {"+", "-", "*", "/"};
  const int index = static_cast<int>(operation);
  // The enum's value is the index into the symbols, so their order must follow the enum; a value
  // outside 0 to 3 gets the fallback text.
  MenuWidgets::SetLabel(operationDesc.get(), index >= 0 && index < 4 ? kSymbols[index] : "noo");
}

// ---- OperationView -----------------------------------------------------------------------------

void OperationView::OnEnable() {
  EventDispatcherExtension::RegisterListener<&OperationView::HandleOperationChanged>(
      this, EventID::OnOperationChanged);
  // The handler doesn't read its payload, so an empty one serves for the first fill.
  HandleOperationChanged({});
}

void OperationView::OnDisable() {
  EventDispatcherExtension::RemoveListener<&OperationView::HandleOperationChanged>(
      this, EventID::OnOperationChanged);
}

void OperationView::HandleOperationChanged(const std::any& /*payload*/) {
  const auto& operations = ModeControllerExtension::GetCurrentOperationsEntity(this);
  for (const auto& ref : operationButtons) {
    engine::GameObject* object = ref.get();
    if (!object) continue;
    // Shows the button before it is given the list, so one hidden under an earlier age band can
    // return. CollectParameters hides it again if its operation is still not offered.
    object->SetActive(true);
    if (auto* button = object->GetComponent<OperationButton>()) {
      button->CollectParameters(operations);
    }
  }
}

// ---- QuestionTypeSwitcher ----------------------------------------------------------------------

void QuestionTypeSwitcher::OnEnable() {
  const auto& types = ModeController::QuestionTypes();
  const QuestionEnums::Type current = ModeController::Instance().CurrentQuestionType();
  auto it = std::find(types.begin(), types.end(), current);
  // A current type that is not in the list starts the switcher at the first entry.
  const int index = it == types.end() ? 0 : static_cast<int>(it - types.begin());
  // Built anew on each enable, so range and position follow the model. Three types give 0 to 2; an
  // empty list gives 0 to 0 rather than an upper bound of -1.
  switcher.emplace(0, std::max(static_cast<int>(types.size()) - 1, 0), index);
  UpdateText();
}

void QuestionTypeSwitcher::UpdateText() {
  MenuWidgets::SetLabel(title.get(), GameText::Translate("game_mode", true));
  // Shows the type the model holds, not the switcher's index, so the text cannot run ahead of the
  // change.
  const QuestionEnums::Type current = ModeController::Instance().CurrentQuestionType();
  engine::Log::Debug("Question Type: " + QuestionEnums::GetTypeName(current));
  MenuWidgets::SetLabel(desc.get(), QuestionEnums::GetTypeStringCorrected(current));
}

void QuestionTypeSwitcher::Next() {
  // The switcher is empty until the first OnEnable, and a step before that does nothing.
  if (switcher) switcher->Next([this](int32_t v) { HandleChangedQuestionType(v); });
}

void QuestionTypeSwitcher::Prev() {
  if (switcher) switcher->Prev([this](int32_t v) { HandleChangedQuestionType(v); });
}

void QuestionTypeSwitcher::HandleChangedQuestionType(int index) {
  const auto& types = ModeController::QuestionTypes();
  // Also covers the empty list, where the switcher's range still contains index 0.
  if (index < 0 || index >= static_cast<int>(types.size())) return;
  const QuestionEnums::Type type = types[static_cast<size_t>(index)];
  // The event and the text wait for the model's callback, so listeners that read the current type
  // from ModeController are not told before the change is made.
  ModeController::Instance().ChangeCurrentQuestionType(type, [this, type] {
    EventDispatcherExtension::PostEvent(this, EventID::OnChangedQuestionType, this, std::any(type));
    UpdateText();
  });
}

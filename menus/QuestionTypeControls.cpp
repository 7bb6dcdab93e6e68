/*
 * Lets the player pick one question type from a list of buttons and remembers the choice. A
 * disabled button is the chosen one: Disable stores its type as active and Enable clears that
 * flag, so button state and saved data change together. A tap disables the button and asks
 * ModeController for the change, whose callback posts OnChangedQuestionType; QuestionTypeView
 * answers by freeing all its buttons and disabling the chosen one. At start the view restores the
 * stored choice, and the dialog builds the buttons from the available types.
 */
#include "menus/QuestionTypeControls.h"

#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/ModeEnums.h"
#include "core/PlayerData.h"
#include "core/PrefabHelper.h"
#include "core/TextExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"

using EventEnums::EventID;

// ---- QuestionTypeButton -----------------------------------------------------------------------

void QuestionTypeButton::Interact() {
  BaseButton::Interact();
  // Marks and saves the choice at once, before the model calls back. The previously chosen button
  // is freed later, when the view handles the event.
  Disable();
  engine::Ref<QuestionTypeButton> self(this);
  // Copied so that the callback announces the type as it was at the tap, without reading it from
  // the button.
  const QuestionEnums::Type chosen = type;
  ModeController::Instance().ChangeCurrentQuestionType(chosen, [self, chosen] {
    EventDispatcherExtension::PostEvent(self.get(), EventID::OnChangedQuestionType, self.get(),
                                        std::any(chosen));
  });
}

void QuestionTypeButton::RefreshUI() {
  engine::Text* label = questionTypeTitle.get();
  if (!label) return;
  std::string text = GameText::IsRightToLeft() ? QuestionEnums::GetTypeStringCorrected(type)
                                               : QuestionEnums::GetTypeString(type);
  // Applied after the choice of string, so it works on whichever form was picked.
  if (GameText::IsHindi()) text = TextExtension::FixHindiSlash(std::move(text));
  TextExtension::SetText(label, std::move(text), engine::kStyleNormal, 0, nullptr, true);
}

void QuestionTypeButton::Enable() {
  BaseButton::Enable();
  // Frees the button and clears its saved flag, so calling this on the chosen button also forgets
  // the choice.
  PlayerData::SaveQuestionType(type, false);
  if (engine::GameObject* mark = checkMark.get()) mark->SetActive(false);
}

void QuestionTypeButton::Disable() {
  BaseButton::Disable();
  PlayerData::SaveQuestionType(type, true);
  if (engine::GameObject* mark = checkMark.get()) mark->SetActive(false);
}

// True means free to tap, false means chosen. Enable runs in both cases, so for false the saved
// flag is written as false and then as true; the order matters, as the last write stays.
void QuestionTypeButton::SetActive(bool active) {
  Enable();
  if (!active) Disable();
}

// ---- QuestionTypeView -------------------------------------------------------------------------

void QuestionTypeView::OnEnable() {
  EventDispatcherExtension::RegisterListener<&QuestionTypeView::HandleChangedQuestionType>(
      this, EventID::OnChangedQuestionType);
}

void QuestionTypeView::OnDisable() {
  EventDispatcherExtension::RemoveListener<&QuestionTypeView::HandleChangedQuestionType>(
      this, EventID::OnChangedQuestionType);
}

void QuestionTypeView::Start() {
  bool found = false;
  for (const auto& ref : questionTypeButtons) {
    QuestionTypeButton* button = ref.get();
    if (!button) continue;
    // Read before SetActive below, which overwrites the flag.
    const bool stored = PlayerData::LoadQuestionTypeActivation(button->type) != 0;
    if (stored) {
      // Passes no callback, so restoring the choice does not post the change event from here. If
      // several flags are stored, the last button in the list makes the final request.
      ModeController::Instance().ChangeCurrentQuestionType(button->type);
      found = true;
    }
    button->SetActive(!stored);
  }
  // Reached when no button had a stored flag, as on a first run: the first button that exists
  // becomes the choice and is saved through SetActive(false).
  if (found) return;
  for (const auto& ref : questionTypeButtons) {
    if (QuestionTypeButton* first = ref.get()) {
      first->SetActive(false);
      ModeController::Instance().ChangeCurrentQuestionType(first->type);
      break;
    }
  }
}

// Also clears the saved flag of each button, so a caller has to mark the chosen one afterwards.
void QuestionTypeView::ActivateAll() {
  for (const auto& ref : questionTypeButtons) {
    if (QuestionTypeButton* button = ref.get()) button->SetActive(true);
  }
}

void QuestionTypeView::HandleChangedQuestionType(const std::any& payload) {
  const auto* type = std::any_cast<QuestionEnums::Type>(&payload);
  if (!type) return;
  // Must come before the loop: run after it, this would free the chosen button again and erase its
  // saved flag. If no button has the announced type, all of them stay free.
  ActivateAll();
  for (const auto& ref : questionTypeButtons) {
    QuestionTypeButton* button = ref.get();
    if (button && button->type == *type) {
      button->SetActive(false);
      break;
    }
  }
}

// ---- QuestionTypeDialog -----------------------------------------------------------------------

void QuestionTypeDialog::EnableHud() {
  BaseDialog::EnableHud();
  CreateQuestionTypeList();
}

void QuestionTypeDialog::RefreshUI(const std::any& /*payload*/) {
  if (engine::Text* label = questionTypeTitle.get()) {
    // The heading is the name of the current mode, read from ModeController rather than from the
    // payload.
    TextExtension::SetText(label, ModeEnums::GetModeString(ModeController::Instance().CurrentMode),
                           engine::kStyleNormal, 0, nullptr, true);
  }
}

void QuestionTypeDialog::CreateQuestionTypeList() {
  const auto& types = ModeControllerExtension::GetAllQuestionTypes(this);
  engine::Log::Debug("[QuestionTypeDialog] Types: " + std::to_string(types.size()));
  engine::GameObject* parent = questionTypeParent.get();
  if (!parent) return;
  // A list shown again is built again, not doubled.
  for (engine::GameObject* old : parent->children()) old->SetActive(false);
  PrefabHelper::DestroyAllChilds(parent);
  for (const QuestionEnums::Type type : types) {
    engine::GameObject* copy = PrefabHelper::Instantiate(questionTypePrefab, parent, true, true);
    auto* button = copy ? copy->GetComponent<QuestionTypeButton>() : nullptr;
    if (!button) continue;
    // RefreshUI picks its text by type, so the type has to be set first.
    button->SetType(type);
    button->RefreshUI();
  }
}

/*
 * Polls the field every frame and raises onInputFocused on the first focused one; isSentEvent then
 * blocks repeats until the end of the edit clears it.
 */
#include "menus/InputForcus.h"

#include <string>

#include "core/AudioEnums.h"
#include "core/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/InputField.h"

void InputForcusBase::Start() {
  inputField = GetComponent<engine::InputField>();
  engine::InputField* field = inputField.get();
  if (!field) {
    engine::Log::Warning("[InputForcus] No input field on " + gameObject().name());
    // With no field, inputField stays empty and Update returns at once.
    return;
  }
  engine::Ref<InputForcusBase> self(this);
  endEditListener_ = field->onEndEdit.Connect([self](const std::string&) {
    if (InputForcusBase* focus = self.get()) focus->HandleEndEdit();
  });
}

void InputForcusBase::Update() {
  engine::InputField* field = inputField.get();
  if (!field || !field->isFocused() || isSentEvent) return;
  engine::Log::Debug("Input Focused");
  // Set before Emit, so a listener that leads back here cannot raise the signal twice.
  isSentEvent = true;
  if (tapSounds_) SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
  onInputFocused.Emit();
}

void InputForcusBase::OnDestroy() {
  endEditListener_.Disconnect();
}

void InputForcusBase::HandleEndEdit() {
  isSentEvent = false;
  if (tapSounds_) SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
}

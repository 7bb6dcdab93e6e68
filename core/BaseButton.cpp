/*
 * Turns pointer events on an object into a press animation, an analytics event, an action and a
 * sound. The scale stored on enabling is the one a press shrinks from and a release returns to.
 * Whether a click acts depends on the engine button's interactable flag, which Enable and Disable
 * write and which is looked up again at each use; without an engine button a click counts as
 * unavailable.
 */
#include "core/BaseButton.h"

#include "core/AudioEnums.h"
#include "core/CoreHooks.h"
#include "core/EventDispatcher.h"
#include "core/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"

void BaseButton::Start() {
  Enable();
}

void BaseButton::OnEnable() {
  RealtimeCallbacks::OnEnable();
  // Presses scale from this stored value, not from the live scale, so quick taps do not compound:
  // from 1 each press aims at 0.8, not 0.8 and then 0.64.
  originTransform = gameObject().transform().localScale;
  EventDispatcherExtension::RegisterListener<&BaseButton::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
}

void BaseButton::OnDisable() {
  RealtimeCallbacks::OnDisable();
  EventDispatcherExtension::RemoveListener<&BaseButton::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
  // This drops every handler on the engine button's onClick, whoever connected it, so handlers
  // must be connected again after the object is re-enabled.
  if (engine::Button* button = EngineButton()) button->onClick.DisconnectAll();
}

engine::Button* BaseButton::EngineButton() const {
  return GetComponent<engine::Button>();
}

bool BaseButton::IsInteractable() const {
  const engine::Button* button = EngineButton();
  return button && button->interactable();
}

void BaseButton::Enable() {
  if (engine::Button* button = EngineButton()) button->SetInteractable(true);
  RefreshUI();
}

void BaseButton::Disable() {
  if (engine::Button* button = EngineButton()) button->SetInteractable(false);
}

void BaseButton::HandleLanguageChanged(const std::any& /*payload*/) {
  RefreshUI();
}

void BaseButton::OnPointerClick(engine::PointerEventData& event) {
  // Only a primary pointer runs the action, but the sound below is chosen for any pointer.
  if (IsInteractable() && event.IsPrimary()) Interact();
  // Judged again after the action: a button that disabled itself sounds unavailable.
  if (IsInteractable()) {
    PlayButtonAudio();
  } else {
    SoundManagerExtension::PlayAudioSound(this, AudioEnums::SoundId::TapOnUnavailableButton);
  }
}

void BaseButton::PlayButtonAudio() {
  SoundManager::Instance().PlaySound(SoundName::TapOnButton);
}

void BaseButton::OnPointerDown(engine::PointerEventData& event) {
  const engine::Vec3 pressed{originTransform.x * kPressScale, originTransform.y * kPressScale,
                             originTransform.z * kPressScale};
  engine().Tweens().Scale(gameObject(), pressed, kPressSeconds).SetEase(engine::Ease::InOutBack);
  if (!event.IsPrimary()) return;
  engine::Log::Debug(gameObject().name() + " clicked...");
  // An object "Play" in a scene "Home" logs "btn_Home_Play", so renaming either one changes the
  // event name analytics receives.
  const std::string name = "btn_" + engine().Scenes().ActiveSceneName() + "_" + gameObject().name();
  if (CoreHooks::Current().logEvent) CoreHooks::Current().logEvent(name);
}

void BaseButton::OnPointerUp(engine::PointerEventData& /*event*/) {
  engine()
      .Tweens()
      .Scale(gameObject(), originTransform, kPressSeconds)
      .SetEase(engine::Ease::InOutBack);
}

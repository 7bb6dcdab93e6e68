#pragma once

#include <any>

#include "core/RealtimeCallbacks.h"
#include "engine/core/Vec.h"
#include "engine/input/PointerEvents.h"

namespace engine {
class Button;
}

// The base of every button of the game, on an object that carries an engine button: a press
// scales it down and back, a click runs Interact() while the button is interactable and then
// plays the tap sound (or the "unavailable" sound when the button is, or has just become, not
// interactable), every primary press is logged to analytics, and a language change refreshes
// its texts.
class BaseButton : public RealtimeCallbacks,
                   public engine::IPointerClickHandler,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler {
 public:
  static constexpr float kPressScale = 0.8f;
  static constexpr float kPressSeconds = 0.2f;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  virtual void Disable();
  virtual void Enable();
  virtual void Interact() {}
  void OnPointerClick(engine::PointerEventData& event) override;
  virtual void PlayButtonAudio();
  virtual void RefreshUI() {}
  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;
  void HandleLanguageChanged(const std::any& payload);

  // The engine button on the same object (null when there is none).
  engine::Button* EngineButton() const;
  bool IsInteractable() const;

  engine::Vec3 originTransform{1, 1, 1};
};

// Helpers for rows of buttons.
namespace BaseButtonExtension {
// Disables every button of the list in order and returns how many there were.
template <typename ButtonList>
int DisableAllButtons(const ButtonList& buttons);
}  // namespace BaseButtonExtension

#include "engine/core/Log.h"

template <typename ButtonList>
int BaseButtonExtension::DisableAllButtons(const ButtonList& buttons) {
  int count = 0;
  for (auto* button : buttons) {
    if (button) button->Disable();
    ++count;
  }
  engine::Log::Debug("Disable All Result buttons");
  return count;
}

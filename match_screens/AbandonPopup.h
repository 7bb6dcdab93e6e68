#pragma once

#include <cstdint>

#include "core/BaseButton.h"
#include "engine/core/Ref.h"
#include "uikit/BasePopup.h"

namespace engine {
class Button;
class Engine;
class Graphic;
}  // namespace engine

// The give-up confirmation "Abandon" (opened by UIController::ShowAbandonPopUp). Giving up
// ends the match for the local player: in a room the master client hears OnAbandon, otherwise
// the local match takes OnEndGame at once. The popup stays until the screen changes.
class AbandonPopup : public BasePopup {
 public:
  static constexpr const char* kPopupName = "Abandon";

  engine::Ref<engine::Graphic> title;
  engine::Ref<engine::Graphic> desc;
  engine::Ref<engine::Button> confirmButton;

  static void RegisterTemplate(engine::Engine& engine);

  void Show() override;
  void Update() override;
  // Bound to the cancel button.
  void CancelAbandon();
  // Bound to the confirm button. Once per showing: a second tap would end the match again.
  void GiveUp();

 private:
  std::uint64_t shownAtLoad_ = 0;
};

// The give-up button of the online match: opens "Abandon" through the popup host.
class AbandonButton : public BaseButton {
 public:
  void Interact() override;
};

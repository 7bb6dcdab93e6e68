#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Color.h"
#include "engine/render/InputEvent.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Base of the controls (button, toggle, slider, dropdown, input field): the interactable
// flag and the colour tint of its target graphic for the normal, pressed and disabled
// looks. A control under a non-interactable canvas group is not interactable either. A
// non-interactable control still takes pointer hits (other components on its object, such
// as a game button's press effect, still hear them); it only does nothing itself.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  Ref<Graphic> targetGraphic;  // defaults to the first graphic on the object
  Color normalColor = colors::kWhite;
  Color pressedColor{200, 200, 200, 255};
  Color disabledColor{200, 200, 200, 128};
  // Whether the keyboard's focus stops on it (a full-screen backdrop that only catches taps
  // beside a popup does not).
  bool navigable = true;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Interactable, enabled, active and allowed by every canvas group above it.
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override { RefreshTint(); }
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;

  void RefreshTint();

  // Keyboard use while the control has the keyboard's focus: an arrow key (true when the
  // control used it, as a slider steps; otherwise the focus moves on), and Return or Space
  // (true when the control did its own thing; otherwise the key taps it like a pointer).
  virtual bool OnNavigateKey(const InputEvent& key) {
    (void)key;
    return false;
  }
  virtual bool OnSubmitKey() { return false; }

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine

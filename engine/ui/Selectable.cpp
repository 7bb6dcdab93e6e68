/*
 * Tracks whether a control is pressed and tints its target graphic to match. The handlers refresh
 * the tint at once, and LateUpdate does so each frame, which picks up changes in the canvas groups
 * above without any notification.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressed_ = false;
  RefreshTint();
}

bool Selectable::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  RefreshTint();
}

void Selectable::OnDisable() {
  pressed_ = false;
  RefreshTint();
}

void Selectable::OnPointerDown(PointerEventData& event) {
  if (event.IsPrimary() && IsInteractable()) pressed_ = true;
  RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  RefreshTint();
}

void Selectable::RefreshTint() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  // Unlike IsInteractable, this leaves out whether the component is enabled, so disabling it alone
  // does not show the disabled colour.
  const bool usable = interactable_ && GroupsAllowInteraction(gameObject());
  g->SetTint(!usable ? disabledColor : pressed_ ? pressedColor : normalColor);
}

}  // namespace engine

/*
 * Passes show and hide on to the object's popup component, doing nothing without one.
 */
#include "uikit/BasePopup.h"

#include "engine/core/GameObject.h"
#include "engine/popup/Popups.h"

void BasePopup::Show() {
  popup = GetComponent<engine::Popup>();
  if (engine::Popup* p = popup.get()) p->Show();
}

void BasePopup::Hide() {
  if (engine::Popup* p = popup.get()) p->Hide();
}

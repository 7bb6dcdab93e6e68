#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Popup;
}

// The base of the behaviours that sit on the root of a named popup: Show takes the popup of
// its own object, remembers it and shows it; Hide hides the remembered one.
class BasePopup : public engine::Component {
 public:
  engine::Ref<engine::Popup> popup;

  virtual void Show();
  virtual void Hide();
};

#pragma once

#include <functional>

#include "core/PerEngine.h"

class UIController;

namespace MenuPanels {
// Puts the age slider and the difficulty toggles on the popup host's panel parts (once), then
// lets the other screens fill theirs.
void Fill(UIController& host);
// What the profile screens install on the engine.
struct Hooks : PerEngine<Hooks> {
  // The profile and settings parts (name editor, language switcher, sound toggles).
  std::function<void(UIController&)> fillProfileParts;
};
}  // namespace MenuPanels

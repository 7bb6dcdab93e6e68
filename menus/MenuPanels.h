#pragma once

#include <functional>

class UIController;

namespace MenuPanels {
// Puts the age slider and the difficulty toggles on the popup host's panel parts (once), then
// lets the other screens fill theirs.
void Fill(UIController& host);
// The profile and settings parts (name editor, language switcher, sound toggles); installed by
// the profile screens. Per thread, like the current engine.
inline thread_local std::function<void(UIController&)> fillProfileParts;
}  // namespace MenuPanels

#pragma once

#include <functional>

#include "core/PerEngine.h"

// What the profile screens ask of parts of the game built beside them, installed on the engine.
struct ProfileHooks : PerEngine<ProfileHooks> {
  // Runs after the back-end display name has been changed to a new nickname: the friend service
  // installs what tells the other players (until then nothing happens).
  std::function<void()> displayNameChanged;
};

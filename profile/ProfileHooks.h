#pragma once

#include <functional>

// What the profile screens ask of parts of the game built beside them.
namespace ProfileHooks {

// Runs after the back-end display name has been changed to a new nickname: the friend service
// installs what tells the other players (until then nothing happens). Per thread, like the
// current engine.
inline thread_local std::function<void()> displayNameChanged;

}  // namespace ProfileHooks

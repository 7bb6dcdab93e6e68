#pragma once

#include "core/BaseButton.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace ProfileEntries {
// Adds the settings button at the foot of the start menu and the avatar's profile button.
void AddStartMenuButtons(engine::GameObject& canvas);
// Adds the sound, music and vibration icon buttons in a row at `top` (design pixels).
void AddSoundButtons(engine::GameObject& parent, float top);
}  // namespace ProfileEntries

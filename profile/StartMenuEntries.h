#pragma once

#include <any>

#include "core/BaseButton.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// Keeps the start menu's identity string current: it is written again when the profile and
// settings screen closes (its name field saves the nickname) and when a new name is posted.
class StartMenuIdentity : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Refresh();

 private:
  void HandleNameChanged(const std::any& payload);
  int hiddenListener_ = 0;
};

namespace ProfileEntries {
// Adds the settings button at the foot of the start menu and the avatar's profile button.
void AddStartMenuButtons(engine::GameObject& canvas);
// Adds the sound, music and vibration icon buttons in a row at `top` (design pixels).
void AddSoundButtons(engine::GameObject& parent, float top);
}  // namespace ProfileEntries

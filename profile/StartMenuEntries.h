#pragma once

#include "core/BaseButton.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// The start menu's way to the statistics screen; its caption is term "statistic".
class StatisticButton : public BaseButton {
 public:
  engine::Ref<engine::Text> text;

  void Interact() override;
  void RefreshUI() override;
};

namespace ProfileEntries {
// Adds the row of the player's own screens at the foot of the start menu.
void AddStartMenuButtons(engine::GameObject& canvas);
// Adds the sound, music and vibration icon buttons in a row at `top` (design pixels).
void AddSoundButtons(engine::GameObject& parent, float top);
}  // namespace ProfileEntries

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
}  // namespace ProfileEntries

#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Engine;
}

// The start menu until the menus are built: the game's title and the player's identity string
// (nickname, "#", unique id), read when the screen is built.
class StartMenuPlaceholder : public engine::Component {
 public:
  void Awake() override;
  const std::string& Identity() const { return identity_; }

  // The identity string of the local player.
  static std::string IdentityString();
  // Builds the screen: a canvas, a background, the title and the identity label.
  static void Build(engine::Engine& engine);

 private:
  std::string identity_;
};

// Every other screen until its own part of the game registers it: an empty canvas named after
// the scene.
void BuildScenePlaceholder(engine::Engine& engine, const std::string& sceneName);

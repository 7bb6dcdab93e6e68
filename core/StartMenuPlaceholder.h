#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace engine {
class Engine;
}

// A plain text label drawn with the text layer, until the screens' own label widget replaces it.
class PlaceholderLabel : public engine::Graphic {
 public:
  std::string text;
  std::string font = "Fonts/Lalezar-Regular";
  float size = 48;
  int style = 0;
  engine::TextAlign alignment = engine::TextAlign::MiddleCenter;

  void Draw(engine::UiDrawContext& context, const engine::RectF& rect) override;
};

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

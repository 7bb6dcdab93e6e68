#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/input/PointerEvents.h"
#include "engine/popup/View.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// A panel that drops down under the button that opens it: its button shows and hides it, and
// a tap beside the panel (on the drawer's backdrop) or Escape closes it again.
class Drawer : public engine::View, public engine::IKeyHandler {
 public:
  bool OnKeyDown(const engine::InputEvent& key) override;
  // Wires the opening button and the backdrop (which takes no keyboard focus).
  void Bind(engine::Button& toggle, engine::Button& backdrop);
  void Toggle();
};

// The profile drawer's contents: the player's identity and numeric id, refreshed each time the
// drawer opens.
class ProfileDrawerContent : public engine::Component {
 public:
  engine::Ref<engine::Text> identity, idTitle, idValue, editTitle;
  void OnEnable() override;
};

// The start menu's top bar: the player's card, whose profile button opens the profile drawer.
class TopBar : public engine::Component {
 public:
  engine::Ref<engine::Button> profileButton;
  engine::Ref<engine::Button> dayStreakButton;
  engine::Ref<Drawer> profileDrawer;
  engine::Ref<Drawer> daySteakDrawer;

  void OnEnable() override;
  void OnDisable() override;

  // Builds the profile drawer under `canvas`, opened by `profileButton`.
  static Drawer* BuildProfileDrawer(engine::GameObject& canvas, engine::Button& profileButton);

 private:
  engine::ScopedConnection clickId_;
};

#pragma once

#include <any>
#include <functional>
#include <string>

#include "core/BaseDialog.h"
#include "core/ModeEnums.h"
#include "core/PerEngine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace engine {
class Button;
class Engine;
class Text;
}  // namespace engine

// What the start menu's first run asks of the parts built above it, installed on the engine.
struct StartMenuHooks : PerEngine<StartMenuHooks> {
  // The back-end login (the back-end client installs it).
  std::function<void()> backendInit;
  // Makes sure the friend service exists (the friend service installs it).
  std::function<void()> friendInit;
};

// The start menu's screen component: resets the hand-over fields of the last match, plays the
// menu music, and on its first run reports the screen, logs in to the back-end, leaves the
// real-time service and starts the first-start flow when no difficulty is stored yet.
class StartMenu : public engine::Component {
 public:
  engine::Ref<engine::GameObject> firstStart;  // the first-start dialog's object

  void OnEnable() override;
  void Start() override;
};

// The start menu's header and panels: the player's identity string, the "more games" caption,
// the info and options buttons.
class StartMenuDialog : public BaseDialog {
 public:
  engine::Ref<engine::Text> ourGamesDesc;
  engine::Ref<engine::Text> identity;

  void OnEnable() override;
  void RefreshUI(const std::any& payload) override;
  // nickname#unique id.
  static std::string IdentityString();
};

// A mode button of the start menu: its label is the mode's name; a click loads its select screen.
class GoToModeSceneButton : public engine::Component {
 public:
  ModeEnums::Type modeType = ModeEnums::Type::Training;
  std::string scene;
  engine::Ref<engine::Text> titleMode;
  engine::Ref<engine::Button> button;

  void OnEnable() override;
  void OnDisable() override;
  void RefreshUI();
  void GoToScene();

 private:
  void HandleLanguageChanged(const std::any& payload);
  engine::ScopedConnection clickId_;
};

// The first-start flow: opens the difficulty panel.
class FirstStartDialog : public BaseDialog {
 public:
  void EnableHud() override;
};

// Keeps the start menu's identity string current: it is written again when the profile and
// settings screen closes (its name field saves the nickname) and when a new name is posted.
class StartMenuIdentity : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Refresh();

 private:
  void HandleNameChanged(const std::any& payload);
  engine::ScopedConnection hiddenListener_;
};

namespace StartMenuScreen {
void Build(engine::Engine& engine);
}

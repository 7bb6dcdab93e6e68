#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"

// A button target that loads a scene by name (without recording it as the current scene).
class GoToScene : public engine::Component {
 public:
  std::string scene;
  engine::LoadSceneMode loadSceneMode = engine::LoadSceneMode::Single;
  bool isLoadAd = false;

  void LoadScene();
};

// Button targets that open links in the browser.
class GoToURL : public engine::Component {
 public:
  void Open(const std::string& url);
  void GoToPolicy();
  void GoToTermOfUse();
};

// A piece of layout that makes room for a screen notch: shown only when the screen has one.
class Notch : public engine::Component {
 public:
  void OnEnable() override;
};

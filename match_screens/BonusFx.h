#pragma once

#include <string>

#include "core/GameConfig.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

// The two effects of the bonus caption: a small jitter of the letters' position and a cycle
// through warm colours. Either can be switched off.
class TextWobble : public engine::Component {
 public:
  bool jitter = true;
  bool colourCycle = true;
  float amplitude = 4;

  void Update() override;

 private:
  double phase_ = 0;
  engine::Vec3 rest_{};
  bool restKnown_ = false;
};

// The animated "bonus" caption of the training screens: a copy of its caption template made
// when enabled (in the language's display font, upper case, jittering and cycling colours) and
// destroyed when disabled.
class BonusFx : public engine::Component {
 public:
  std::string text;  // the caption template
  engine::Ref<engine::GameObject> bonus;
  GameFont alterFont;

  // The display font the caption uses in a language.
  static std::string AlternativeFontFor(const std::string& languageCode);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
class Text;
}  // namespace engine

// The help page: what the difficulty levels, the game modes and the question types mean. It
// fills its labels each time it is enabled, in the current language (right-aligned in a
// right-to-left one, the page title excepted). It sits in the popup "Help", opened from the
// start menu.
class HelpMenu : public engine::Component {
 public:
  static constexpr const char* kPopupName = "Help";

  engine::Ref<engine::Text> helpTitle, difficultyTitle, elementaryLevelGuide,
      intermediateLevelGuide, advanceLevelGuide, gameModeTitle, gameModeOnline2PGuideTitle,
      gameModeOnline2PGuideDesc, gameModeTrainingGuideTitle, gameModeTrainingGuideMultiDesc,
      gameModeTrainingGuideTrueFalseDesc, calculationTypeTitle, calculationTypeDesc;

  static void RegisterTemplate(engine::Engine& engine);
  // Opens the page.
  static void Open(engine::Engine& engine);

  void OnEnable() override;
};

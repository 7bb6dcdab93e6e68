#pragma once

#include <string>

#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "uikit/BasePopup.h"

namespace engine {
class Engine;
class GameObject;
class Text;
}  // namespace engine

// The tutorial popup "Guide": a title, one picture guide per question type (exactly one
// shown) and the description of the mode and question type.
class GuidePopup : public BasePopup {
 public:
  static constexpr const char* kPopupName = "Guide";

  engine::Ref<engine::Text> title;
  engine::Ref<engine::GameObject> multipleChoicesGuide;
  engine::Ref<engine::GameObject> truefalseGuide;
  engine::Ref<engine::GameObject> minigame2048Guide;
  engine::Ref<engine::Text> descText;

  static void RegisterTemplate(engine::Engine& engine);

  void Show(ModeEnums::Type mode, QuestionEnums::Type questionType);
  // The tutorial text of a mode and question type; empty for a pair without one.
  static std::string GetRawTutorialText(ModeEnums::Type mode, QuestionEnums::Type questionType);
};

// Marks the guide pictures (their look moves on its own).
class GuideAnimation : public engine::Component {};

// The help button on a mode carousel entry: opens the guide of the entry's mode and type.
class GuideButton : public engine::Component {
 public:
  ModeEnums::Type mode = ModeEnums::Type::Training;
  QuestionEnums::Type questionType = QuestionEnums::Type::Boolean;

  void Init(ModeEnums::Type entryMode, QuestionEnums::Type entryQuestionType);
  // Bound to the button.
  void ShowTutorial();
};

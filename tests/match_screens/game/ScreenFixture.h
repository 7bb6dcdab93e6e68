#pragma once

// The whole game registered on a fresh engine, a match screen loaded by name, and a player's
// hands: taps at a widget's centre and key presses through the input routing, frames and
// seconds of the manual clock.

#include <string>

#include "boot/GameBoot.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "match_screens/BaseUI.h"
#include "match_screens/ResultButton.h"
#include "tests/match_screens/HudFixture.h"
#include "uikit/SkeletonGraphic.h"

namespace screentest {

class ScreenTest : public coretest::CoreTest {
 protected:
  static constexpr double kStep = 1.0 / 30.0;

  ScreenTest() { GameBoot::RegisterGame(Engine()); }

  void Load(SceneEnums::SceneID id) {
    Engine().Scenes().LoadScene(SceneEnums::GetSceneString(id));
    Step();
  }
  void Step() { Engine().Step(kStep); }
  void Seconds(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kStep) Step();
  }
  // Steps until the condition holds (true) or the time limit passes (false).
  template <typename Condition>
  bool StepUntil(Condition condition, double limit = 20) {
    for (double t = 0; t < limit; t += kStep) {
      if (condition()) return true;
      Step();
    }
    return condition();
  }

  std::string ActiveScene() { return Engine().Scenes().ActiveSceneName(); }
  BaseUI* Hud() { return Engine().FindObjectOfType<BaseUI>(); }
  // The live answer buttons of the current question, in order.
  std::vector<ResultButton*> Buttons() {
    std::vector<ResultButton*> out;
    if (BaseUI* hud = Hud()) {
      for (const auto& b : hud->ListResultView) {
        if (ResultButton* button = b.get()) out.push_back(button);
      }
    }
    return out;
  }
  bool QuestionOpen() {
    const auto buttons = Buttons();
    return !buttons.empty() && buttons.front()->IsInteractable();
  }
  ResultButton* ButtonWith(bool correct) {
    for (ResultButton* b : Buttons()) {
      if (b->IsCorrect == correct) return b;
    }
    return nullptr;
  }
  int IndexOf(const ResultButton* button) {
    const auto buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] == button) return static_cast<int>(i);
    }
    return -1;
  }

  void Tap(engine::GameObject& object) {
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::RectF r = object.GetComponent<engine::RectTransform>()->ScreenRect();
    for (auto type : {engine::InputEventType::PointerDown, engine::InputEventType::PointerUp}) {
      engine::InputEvent e;
      e.type = type;
      e.button = 1;
      e.pressed = type == engine::InputEventType::PointerDown;
      e.position = {r.x + r.w / 2, r.y + r.h / 2};
      engine::UiSystem::Of(Engine()).Input().Inject(e);
      Step();
    }
  }
  void Tap(const std::string& name) {
    engine::GameObject* object = Engine().FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    Tap(*object);
  }
  void Key(const std::string& key) {
    engine::InputEvent e;
    e.type = engine::InputEventType::KeyDown;
    e.key = key;
    engine::UiSystem::Of(Engine()).Input().Inject(e);
    Step();
  }
  bool PopupVisible(const std::string& name) {
    return engine::Popups::Of(Engine()).IsVisible(name);
  }

  // A label's text as set, or "<no label>" where the part is not a label.
  static std::string Text(const engine::Ref<engine::Graphic>& label) {
    const auto* text = dynamic_cast<const engine::Text*>(label.get());
    return text ? text->text : std::string("<no label>");
  }
  // The animation a mascot plays on its first track ("" for none).
  static std::string Animation(const engine::Ref<SkeletonGraphic>& mascot) {
    const SkeletonGraphic::TrackEntry* track = mascot ? mascot->Track(0) : nullptr;
    return track ? track->animation : std::string();
  }
  // A label's text in the order it is drawn, left to right, as laid out in its box.
  std::string VisualText(const engine::Ref<engine::Graphic>& g) {
    const auto* label = dynamic_cast<const engine::Text*>(g.get());
    if (!label) return std::string("<no label>");
    const engine::Vec2 box = label->GetComponent<engine::RectTransform>()->Size();
    const auto layout = label->Layout(engine::UiSystem::Of(Engine()).Text(),
                                      &GameServices::Localization(), box.x, box.y);
    std::string text;
    for (const auto& line : layout->lines)
      for (const auto& run : line.runs) text += run.text;
    return text;
  }
};

}  // namespace screentest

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
#include "engine/ui/UiSystem.h"
#include "match/MatchModeSeams.h"
#include "match_screens/BaseUI.h"
#include "match_screens/ResultButton.h"
#include "tests/match_screens/HudFixture.h"

namespace screentest {

class ScreenTest : public coretest::CoreTest {
 protected:
  static constexpr double kStep = 1.0 / 30.0;

  ScreenTest() {
    MatchModeSeams::Reset();
    GameBoot::RegisterGame(Engine());
  }
  ~ScreenTest() override { MatchModeSeams::Reset(); }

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
};

}  // namespace screentest

/*
 * Connects tests to the program's shared singletons: the event bus, the mode controller and the
 * realtime service. A test sets the mode, builds a HUD, posts events into the bus and steps
 * frames, while a BusRecorder listens on the same bus for what comes back. Mode and network state
 * live outside the fixture object, so a test sets what it relies on before building the HUD.
 */
#pragma once

// A bare match HUD on a canvas, the answer button templates, the mode set as a test asks, and
// helpers to post match events, record the bus and tap widgets through the input routing.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/ModeEnums.h"
#include "core/PlayerData.h"
#include "core/QuestionEnums.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/MatchMessages.h"
#include "match/ModeController.h"
#include "match_screens/AnswerGrid.h"
#include "match_screens/BaseUI.h"
#include "match_screens/ResultButton.h"
#include "match_screens/ResultButtonTemplates.h"
#include "tests/core/CoreFixture.h"
#include "uikit/GlyphLabel.h"
#include "uikit/HudText.h"

namespace hudtest {

// Records the payloads of the bus events it listens to, in order.
class BusRecorder {
 public:
  // Each callback captures this and uses an address inside keys_, so a recorder must stay where it
  // was built and not be copied or moved. One byte per event id gives each registration its own
  // key.
  explicit BusRecorder(std::vector<EventEnums::EventID> ids) {
    for (EventEnums::EventID id : ids) {
      EventDispatcher::Instance().RegisterEvent(id, nullptr,
                                                EventCallback::Make(
                                                    this, &keys_[static_cast<int>(id)],
                                                    [this, id](const std::any& p) {
                                                      // Copies the payload, so it can still be read after
                                                      // the post has returned.
                                                      events.push_back({id, p});
                                                    },
                                                    life_));
    }
  }
  struct Event {
    EventEnums::EventID id;
    std::any payload;
  };
  std::vector<Event> events;

  size_t Count(EventEnums::EventID id) const {
    size_t n = 0;
    for (const auto& e : events) n += e.id == id;
    return n;
  }
  template <typename T>
  std::vector<T> Payloads(EventEnums::EventID id) const {
    std::vector<T> out;
    for (const auto& e : events) {
      if (e.id != id) continue;
      // The pointer form of any_cast gives null for another type instead of throwing. Such
      // payloads are left out, so checking the size of the result also checks the type that was
      // posted.
      if (const T* t = std::any_cast<T>(&e.payload)) out.push_back(*t);
    }
    return out;
  }

 private:
  char keys_[EventEnums::kEventCount] = {};
  // Handed to each registration along with its key. The recorder keeps its own share for as long
  // as it exists.
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

class HudTest : public coretest::CoreTest {
 protected:
  // Templates are registered up front because MakeHud refers to them only by name. Offline mode is
  // the default here, and a test for a client that is not the master switches it off itself.
  HudTest() {
    ResultButtonTemplates::Register(Engine());
    GameServices::Realtime().SetOfflineMode(true);
    ModeController::Instance();
  }

  // Mode and question type together choose the limits: Training gives 5 seconds with Boolean and
  // 90 with Chronometer.
  void SetMode(ModeEnums::Type mode, QuestionEnums::Type type) {
    ModeController::Instance().CurrentMode = mode;
    ModeController::Instance().SetCurrentQuestionType(type);
  }

  // A HUD of type T (BaseUI or a test subclass) with its labels and button container.
  template <typename T = BaseUI>
  T* MakeHud(const std::string& templateName) {
    engine::GameObject* canvas = Engine().CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* panel = Child(canvas, "QuestionTitle", {60, 200, 600, 200});
    engine::GameObject* answers = Child(canvas, "Answers", {60, 700, 600, 400});
    // A true/false pair fits in one row, four choices need two.
    answers->AddComponent<AnswerGrid>()->rows =
        templateName == ResultButtonTemplates::kTrueFalse ? 1 : 2;
    engine::GameObject* hudObject = Engine().CreateObject("Hud", canvas);
    T* hud = hudObject->AddComponent<T>();
    // These are filled in after AddComponent, so T cannot use them while it is being constructed.
    hud->questionTitle = panel;
    // The panel rests at x = -720 and is shown at 0.
    hud->questionTitlePositions = {-720, 0, 720};
    hud->resultParent = answers;
    hud->resultPrefab = templateName;
    hud->number1 = Label(panel, "Number1");
    hud->symbol = Label(panel, "Symbol");
    hud->number2 = Label(panel, "Number2");
    hud->score = Label(canvas, "Score");
    return hud;
  }

  // Handlers have run by the time this returns, so tests can check their direct effects without
  // stepping a frame.
  static void Post(EventEnums::EventID id, const std::any& payload = {}) {
    EventDispatcher::Instance().PostEvent(id, nullptr, payload);
  }

  // 12 + 4 = 16 offering `shown`, 15, 18 and 19: a true/false statement shows the first and
  // its false button carries the second.
  static QuestionMessage Question(float shown = 16) {
    return QuestionMessage(12, 4, 16, shown, 15, 18, 19, 0);
  }

  void Tap(engine::GameObject& object) {
    // The layout is brought up to date first, since buttons made a moment ago may not have their
    // final rectangle yet and the tap would land elsewhere.
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::RectF r = object.GetComponent<engine::RectTransform>()->ScreenRect();
    for (auto type : {engine::InputEventType::PointerDown, engine::InputEventType::PointerUp}) {
      engine::InputEvent e;
      e.type = type;
      e.button = 1;
      e.pressed = type == engine::InputEventType::PointerDown;
      // Aims at the centre: a rectangle at (60, 700) sized 600 by 400 is hit at (360, 900). The
      // object must have a RectTransform.
      e.position = {r.x + r.w / 2, r.y + r.h / 2};
      engine::UiSystem::Of(Engine()).Input().Inject(e);
      // Press and release each get a frame of their own, so a tap moves time on by two frames.
      Frame();
    }
  }
  // Sends only the key press, with no release after it.
  void Key(const std::string& key) {
    engine::InputEvent e;
    e.type = engine::InputEventType::KeyDown;
    e.key = key;
    engine::UiSystem::Of(Engine()).Input().Inject(e);
    Frame();
  }
  void Seconds(double seconds) {
    // Assumes 60 frames a second and rounds to the nearest, as plain truncation would lose a frame
    // when the product falls just below a whole number. 2.1 seconds give 126 frames.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    Frames(frames);
  }

  static std::string Glyph(const engine::Ref<ResultButton>& button) {
    return HudText::Get(button->value);
  }

 private:
  engine::GameObject* Child(engine::GameObject* parent, const std::string& name, engine::RectF r) {
    engine::GameObject* o = Engine().CreateObject(name, parent);
    o->AddComponent<engine::RectTransform>()->SetTopLeft(r.x, r.y, r.w, r.h);
    return o;
  }
  engine::Ref<engine::Graphic> Label(engine::GameObject* parent, const std::string& name) {
    engine::GameObject* o = Engine().CreateObject(name, parent);
    o->AddComponent<engine::RectTransform>();
    return engine::Ref<engine::Graphic>(o->AddComponent<GlyphLabel>());
  }
};

}  // namespace hudtest

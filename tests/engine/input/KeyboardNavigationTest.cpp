#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/KeyboardNavigation.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace uitest;

namespace {

void ShiftTab(Engine& e) {
  InputEvent ev;
  ev.type = InputEventType::KeyDown;
  ev.key = "Tab";
  ev.shift = true;
  Send(e, ev);
}

class KeyboardNavigationTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject* canvas = MakeCanvas(engine);
  std::string pressed;

  Button* MakeButton(GameObject* parent, const std::string& name, RectF r) {
    auto* b = Box(parent, name, r)->gameObject().AddComponent<Button>();
    b->onClick.Connect([this, name] { pressed += name + " "; });
    return b;
  }
  KeyboardNavigation& Nav() { return UiSystem::Of(engine).Input().Navigation(); }
  std::string Focused() {
    Selectable* s = Nav().Focused();
    return s ? s->gameObject().name() : "-";
  }
  // The names of the controls the focus can go to now.
  std::string Candidates() {
    std::string out;
    for (Selectable* s : Nav().Candidates()) out += s->gameObject().name() + " ";
    return out;
  }
  RectF RingRect() {
    GameObject* ring = Nav().Ring();
    if (!ring || !ring->activeInHierarchy()) return {};
    return ring->child(0)->GetComponent<RectTransform>()->ScreenRect();
  }
};

}  // namespace

TEST_F(KeyboardNavigationTest, TabWalksTheControlsInOrderAndTheRingFollows) {
  MakeButton(canvas, "A", {100, 100, 200, 80});
  MakeButton(canvas, "B", {100, 300, 200, 80});
  Button* off = MakeButton(canvas, "Off", {100, 500, 200, 80});
  off->SetInteractable(false);
  Button* backdrop = MakeButton(canvas, "Backdrop", {0, 1100, 720, 180});
  backdrop->navigable = false;
  MakeButton(canvas, "C", {400, 700, 200, 80});
  engine.Step(kFrame);
  EXPECT_EQ(Candidates(), "A B C ");
  EXPECT_FALSE(Nav().RingShown());

  const std::pair<bool, const char*> steps[] = {{true, "A"}, {true, "B"},  {true, "C"},
                                                {true, "A"}, {false, "C"}, {false, "B"}};
  for (const auto& [forward, expected] : steps) {
    forward ? Key(engine, "Tab") : ShiftTab(engine);
    EXPECT_EQ(Focused(), expected);
  }
  // The ring sits around the focused control, a margin out.
  const RectF ring = RingRect();
  const float m = KeyboardNavigation::kRingMargin;
  EXPECT_FLOAT_EQ(ring.x, 100 - m);
  EXPECT_FLOAT_EQ(ring.y, 300 - m);
  EXPECT_FLOAT_EQ(ring.w, 200 + 2 * m);
  EXPECT_FLOAT_EQ(ring.h, 80 + 2 * m);
  // It draws nothing inside: only the outline, and it takes no taps.
  auto* image = Nav().Ring()->child(0)->GetComponent<UiImage>();
  EXPECT_FALSE(image->fillCenter);
  EXPECT_FALSE(image->raycastTarget);

  // A pointer press hides it; the next key brings it back where the focus was.
  Tap(engine, {10, 10});
  EXPECT_FALSE(Nav().RingShown());
  EXPECT_FALSE(Nav().Ring()->activeSelf());
  Key(engine, "Tab");
  EXPECT_EQ(Focused(), "C");
  EXPECT_TRUE(Nav().Ring()->activeSelf());
}

TEST_F(KeyboardNavigationTest, ReturnAndSpacePressTheFocusedControlNotTheShortcut) {
  MakeButton(canvas, "A", {100, 100, 200, 80});
  MakeButton(canvas, "B", {100, 300, 200, 80})->AddShortcut("Return");
  engine.Step(kFrame);
  // Without the ring Return is the shortcut's.
  Key(engine, "Return");
  EXPECT_EQ(pressed, "B ");
  pressed.clear();
  Key(engine, "Tab");
  ASSERT_EQ(Focused(), "A");
  Key(engine, "Return");
  Key(engine, "Space");
  EXPECT_EQ(pressed, "A A ");
}

TEST_F(KeyboardNavigationTest, ArrowsGoToTheNearestControlInTheirDirection) {
  // A 2 x 2 grid and a wide control under it.
  MakeButton(canvas, "TopLeft", {100, 100, 200, 100});
  MakeButton(canvas, "TopRight", {400, 100, 200, 100});
  MakeButton(canvas, "BottomLeft", {100, 300, 200, 100});
  MakeButton(canvas, "BottomRight", {400, 300, 200, 100});
  MakeButton(canvas, "Wide", {100, 500, 500, 100});
  engine.Step(kFrame);
  Key(engine, "Down");  // the first key shows the focus on the first control
  ASSERT_EQ(Focused(), "TopLeft");
  const std::pair<const char*, const char*> moves[] = {
      {"Right", "TopRight"}, {"Right", "TopRight"}, {"Down", "BottomRight"}, {"Left", "BottomLeft"},
      {"Down", "Wide"},      {"Up", "BottomLeft"},  {"Up", "TopLeft"},       {"Up", "TopLeft"}};
  for (const auto& [key, expected] : moves) {
    Key(engine, key);
    EXPECT_EQ(Focused(), expected) << key;
  }
}

TEST_F(KeyboardNavigationTest, APopupTakesTheFocusAndGivesItBackWhenItCloses) {
  MakeButton(canvas, "Screen1", {100, 100, 200, 80});
  MakeButton(canvas, "Screen2", {100, 300, 200, 80});
  GameObject* popup = MakeCanvas(engine, "Popup", 10);
  Button* shade = MakeButton(popup, "Shade", {0, 0, 720, 1280});
  shade->navigable = false;
  MakeButton(popup, "Ok", {200, 600, 300, 100});
  MakeButton(popup, "Cancel", {200, 800, 300, 100});
  popup->SetActive(false);
  engine.Step(kFrame);
  Key(engine, "Tab");
  Key(engine, "Tab");
  ASSERT_EQ(Focused(), "Screen2");

  // Opened over the focus, the popup takes it; the screen below cannot be reached.
  popup->SetActive(true);
  engine.Step(kFrame);
  EXPECT_EQ(Candidates(), "Ok Cancel ");
  EXPECT_EQ(Focused(), "Ok");
  Key(engine, "Tab");
  Key(engine, "Tab");
  EXPECT_EQ(Focused(), "Ok");
  Key(engine, "Return");
  EXPECT_EQ(pressed, "Ok ");

  popup->SetActive(false);
  engine.Step(kFrame);
  EXPECT_EQ(Focused(), "Screen1");
  EXPECT_TRUE(Nav().RingShown());
}

TEST_F(KeyboardNavigationTest, FocusScrollsAListAndItsKeysStayWithinItsEnds) {
  // A clipped list of 20 rows of 100, in a view of 300.
  GameObject* view = Rect(canvas, "View", {100, 200, 400, 300});
  view->AddComponent<RectMask>();
  Box(view, "Hit", {0, 0, 400, 300}, colors::kClear);
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->movement = ScrollMovement::Clamped;
  scroll->inertia = false;
  GameObject* content = Rect(view, "Content", {0, 0, 400, 2000});
  scroll->content = content->GetComponent<RectTransform>();
  for (int i = 0; i < 20; ++i)
    MakeButton(content, "Row" + std::to_string(i), {0, i * 100.0f, 400, 90});
  MakeButton(canvas, "Below", {100, 600, 400, 80});
  engine.Step(kFrame);
  // Rows out of view still take the focus: the list itself can be reached.
  EXPECT_EQ(Nav().Candidates().size(), 21u);

  for (int i = 0; i < 15; ++i) Key(engine, "Down");
  ASSERT_EQ(Focused(), "Row14");
  // Row 14 (1400 to 1490) is scrolled just into the view's lower edge.
  const RectF row = Nav().Focused()->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_FLOAT_EQ(row.Bottom(), 500);
  Key(engine, "Return");
  EXPECT_EQ(pressed, "Row14 ");
  for (int i = 0; i < 10; ++i) Key(engine, "Down");
  EXPECT_EQ(Focused(), "Below");
  // The list moved only as far as its last row needed.
  EXPECT_FLOAT_EQ(scroll->ContentPosition().y, -1690);

  // The page keys: a view at a time, never past either end.
  const std::pair<const char*, float> keys[] = {{"PageUp", -1390}, {"Home", 0},
                                                {"PageUp", 0},     {"PageDown", -300},
                                                {"End", -1700},    {"PageDown", -1700}};
  for (const auto& [key, y] : keys) {
    Key(engine, key);
    EXPECT_FLOAT_EQ(scroll->ContentPosition().y, y) << key;
  }
  // The wheel stops at the end too.
  InputEvent wheel = Pointer(InputEventType::Wheel, {300, 350});
  wheel.wheel = {0, -10};
  Send(engine, wheel);
  EXPECT_FLOAT_EQ(scroll->ContentPosition().y, -1700);
}

TEST_F(KeyboardNavigationTest, AListOfPlainRowsStepsWithTheArrowKeys) {
  GameObject* view = Rect(canvas, "View", {100, 200, 400, 300});
  view->AddComponent<RectMask>();
  Box(view, "Hit", {0, 0, 400, 300}, colors::kClear);
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->movement = ScrollMovement::Clamped;
  scroll->inertia = false;
  GameObject* content = Rect(view, "Content", {0, 0, 400, 1000});
  scroll->content = content->GetComponent<RectTransform>();
  engine.Step(kFrame);
  Key(engine, "Down");
  EXPECT_FLOAT_EQ(scroll->ContentPosition().y, -scroll->scrollSensitivity);
  Key(engine, "Up");
  Key(engine, "Up");
  EXPECT_FLOAT_EQ(scroll->ContentPosition().y, 0);

  // Covered by a popup, the list takes no keys.
  GameObject* popup = MakeCanvas(engine, "Popup", 10);
  Box(popup, "Shade", {0, 0, 720, 1280});
  engine.Step(kFrame);
  Key(engine, "End");
  EXPECT_FLOAT_EQ(scroll->ContentPosition().y, 0);
}

TEST_F(KeyboardNavigationTest, ASliderStepsWithTheArrowsAndAFieldTypesOnReturn) {
  auto* slider = Box(canvas, "Slider", {100, 100, 400, 60})->gameObject().AddComponent<Slider>();
  slider->SetMinValue(30);
  slider->SetMaxValue(300);
  slider->SetWholeNumbers(true);
  slider->SetValue(90);
  InputField* field = ui::CreateInputField(*canvas, "Field", {100, 300, 400, 80}, "");
  MakeButton(canvas, "After", {100, 500, 400, 80});
  engine.Step(kFrame);

  Key(engine, "Tab");
  ASSERT_EQ(Focused(), "Slider");
  Key(engine, "Right");
  Key(engine, "Right");
  Key(engine, "Left");
  EXPECT_FLOAT_EQ(slider->value(), 91);
  Key(engine, "Return");  // a tap at the centre would have set the middle
  EXPECT_FLOAT_EQ(slider->value(), 91);

  Key(engine, "Tab");
  ASSERT_EQ(Focused(), "Field");
  Key(engine, "Return");
  EXPECT_EQ(UiSystem::Of(engine).Input().FocusedObject(), &field->gameObject());
  InputEvent text;
  text.type = InputEventType::TextInput;
  text.text = "42";
  Send(engine, text);
  EXPECT_EQ(field->text(), "42");
  // Tab leaves the field for the next control.
  Key(engine, "Tab");
  EXPECT_EQ(UiSystem::Of(engine).Input().FocusedObject(), nullptr);
  EXPECT_EQ(Focused(), "After");
}

TEST_F(KeyboardNavigationTest, AnEscapeNothingUsedGoesBackOnce) {
  int backs = 0;
  UiSystem::Of(engine).Input().onBack = [&] {
    ++backs;
    return true;
  };
  Button* close = MakeButton(canvas, "Close", {100, 100, 200, 80});
  close->AddShortcut("Escape");
  engine.Step(kFrame);
  Key(engine, "Escape");
  EXPECT_EQ(pressed, "Close ");
  EXPECT_EQ(backs, 0);
  close->gameObject().SetActive(false);
  Key(engine, "Escape");
  EXPECT_EQ(backs, 1);
}

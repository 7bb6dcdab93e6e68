/*
 * Drives input fields, toggles and sliders with injected events and checks both their state and
 * the signals they raise. Each test places its widgets on the fixture's canvas at fixed
 * rectangles, so the tap positions follow from those numbers. Signals are collected in local
 * lists, counters or strings, which lets a test check the order and number of events as well as
 * the final value. The helpers step the engine after each event, so the checks can follow
 * directly.
 */
#include <gtest/gtest.h>

#include "engine/device/Clipboard.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace uitest;

namespace {

// Unlike Key in the test kit, this one can hold modifiers. Mind the order: ("V", true) is
// Control+V, while ("Left", false, true) is Shift+Left.
InputEvent KeyEvent(const std::string& key, bool control = false, bool shift = false) {
  InputEvent e;
  e.type = InputEventType::KeyDown;
  e.key = key;
  e.control = control;
  e.shift = shift;
  return e;
}

// Typed characters travel in their own event type, apart from key presses. A KeyEvent("Q")
// therefore carries no text to insert.
InputEvent TextEvent(const std::string& text) {
  InputEvent e;
  e.type = InputEventType::TextInput;
  e.text = text;
  return e;
}

class WidgetsTest : public ::testing::Test {
 protected:
  Engine engine;
  // Must stay below engine, since members are initialised in the order they are declared and
  // MakeCanvas uses the engine.
  GameObject* canvas = MakeCanvas(engine);

  // Builds a field from a background box with two texts that both fill it, one for the typed text
  // and one for the hint. The field does not look for them: they are wired up here, and tests
  // reach them through textComponent and placeholder.
  InputField* MakeField(RectF r) {
    UiImage* bg = Box(canvas, "Field", r);
    auto* field = bg->gameObject().AddComponent<InputField>();
    auto* label = Rect(&bg->gameObject(), "Text", {0, 0, r.w, r.h})->AddComponent<Text>();
    auto* hint = Rect(&bg->gameObject(), "Placeholder", {0, 0, r.w, r.h})->AddComponent<Text>();
    hint->text = "Your name";
    field->textComponent = label;
    field->placeholder = hint;
    return field;
  }
};

}  // namespace

// Follows one field through a whole edit and counts each signal on the way. Typing before the tap
// must leave no trace, and Return must submit once, end the edit once and drop the focus.
TEST_F(WidgetsTest, InputFieldTakesTypingOnlyWhileFocused) {
  InputField* field = MakeField({0, 0, 400, 80});
  std::vector<std::string> changes, ends, submits;
  int selects = 0, deselects = 0;
  field->onValueChanged.Connect([&](const std::string& t) { changes.push_back(t); });
  field->onEndEdit.Connect([&](const std::string& t) { ends.push_back(t); });
  field->onSubmit.Connect([&](const std::string& t) { submits.push_back(t); });
  field->onSelect.Connect([&] { ++selects; });
  field->onDeselect.Connect([&] { ++deselects; });
  field->SetCharacterLimit(5);
  engine.Step(kFrame);

  Send(engine, TextEvent("ignored"));  // not focused yet
  EXPECT_EQ(field->text(), "");
  Tap(engine, {200, 40});
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(selects, 1);
  Send(engine, TextEvent("Ann"));
  Send(engine, TextEvent("abelle"));  // cut at the limit of five characters
  EXPECT_EQ(field->text(), "Annab");
  Send(engine, KeyEvent("Backspace"));
  EXPECT_EQ(field->text(), "Anna");
  EXPECT_FALSE(field->placeholder->enabled());
  EXPECT_EQ(field->textComponent->text, "Anna");
  EXPECT_FALSE(field->textComponent->richText);  // typed text shows no markup
  Send(engine, KeyEvent("Return"));
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(submits, std::vector<std::string>{"Anna"});
  EXPECT_EQ(ends, std::vector<std::string>{"Anna"});
  EXPECT_EQ(deselects, 1);
  // One entry for each edit that changed the text: "Ann", then "ab" as the only part of "abelle"
  // that still fits, then the Backspace. The text sent before the focus raised nothing.
  EXPECT_EQ(changes, (std::vector<std::string>{"Ann", "Annab", "Anna"}));

  // A press elsewhere ends the edit too.
  Tap(engine, {200, 40});
  Send(engine, KeyEvent("Backspace"));
  Tap(engine, {200, 600});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends.back(), "Ann");
  // Still the one submit from Return: leaving by a press elsewhere ends the edit without
  // submitting it.
  EXPECT_EQ(submits.size(), 1u);
}

TEST_F(WidgetsTest, InputFieldPasteSelectionAndShortcutsWhileTyping) {
  InputField* field = MakeField({0, 0, 400, 80});
  field->SetContentType(ContentType::IntegerNumber);
  field->SetCharacterLimit(6);
  auto clipboard = std::make_shared<MemoryClipboard>();
  // The in-memory clipboard serves as the engine's clipboard, so the test can fill it before a
  // paste and read it after a cut.
  engine.SetService<IClipboard>(clipboard);
  Button* quit = Box(canvas, "Quit", {500, 500, 100, 100})->gameObject().AddComponent<Button>();
  quit->AddShortcut("Q");
  int quits = 0;
  quit->onClick.Connect([&] { ++quits; });
  engine.Step(kFrame);

  Tap(engine, {200, 40});
  clipboard->SetText("12a34567");
  // The order of filter and limit shows in the result. Dropping the letter first gives 1234567,
  // cut to 123456. Cutting to six first would give 12a345 and leave only 12345.
  Send(engine, KeyEvent("V", true));
  EXPECT_EQ(field->text(), "123456");  // filtered, then cut at the limit
  // The caret is at the end after the paste, so two steps with Shift select "56", which Control+X
  // then moves to the clipboard.
  Send(engine, KeyEvent("Left", false, true));
  Send(engine, KeyEvent("Left", false, true));
  Send(engine, KeyEvent("X", true));
  EXPECT_EQ(clipboard->GetText(), "56");
  EXPECT_EQ(field->text(), "1234");
  Send(engine, KeyEvent("Q"));  // typing, not the button's shortcut
  EXPECT_EQ(quits, 0);
  // Escape takes the focus from the field, after which the same key reaches the button's shortcut.
  Send(engine, KeyEvent("Escape"));
  Send(engine, KeyEvent("Q"));
  EXPECT_EQ(quits, 1);
}

// A tap puts the caret at the nearest character boundary as the text reads: at the end of
// left-to-right text on the right, at the end of right-to-left text on the left. The Left
// arrow then moves it leftwards on screen, which in right-to-left text is onwards.
TEST_F(WidgetsTest, InputFieldCaretGoesAsTheTextReads) {
  // The caret counts characters in reading order, and x 2 and x 398 are the two edges of the 400
  // wide field. At the left edge Left has nowhere to go: the caret stays at 0 in "abcd" and at 4
  // in the right-to-left text. From the right edge it goes from 4 to 3, or from 0 to 1.
  const struct {
    const char* text;
    bool rightToLeft;
    float tapX;
    size_t caret;
    size_t afterLeft;
  } cases[] = {
      {"abcd", false, 2, 0, 0},
      {"abcd", false, 398, 4, 3},
      {"\u0633\u0644\u0627\u0645", true, 2, 4, 4},
      {"\u0633\u0644\u0627\u0645", true, 398, 0, 1},
  };
  auto renderer = Renderer::CreateOffscreen();
  ASSERT_NE(renderer, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " tapped at " + std::to_string(c.tapX));
    InputField* field = MakeField({0, 0, 400, 80});
    field->textComponent->rightToLeft = c.rightToLeft;
    field->textComponent->alignment =
        c.rightToLeft ? TextAlign::MiddleRight : TextAlign::MiddleLeft;
    field->SetTextWithoutNotify(c.text);
    engine.Step(kFrame);
    // The first tap gives the focus. The second one lands in a field that already has it and sets
    // the position under test.
    Tap(engine, {200, 40});
    ASSERT_TRUE(field->isFocused());
    Tap(engine, {c.tapX, 40});
    UiSystem::Of(engine).RenderFrame(*renderer);
    EXPECT_EQ(field->Buffer().Caret(), c.caret);
    Send(engine, KeyEvent("Left"));
    EXPECT_EQ(field->Buffer().Caret(), c.afterLeft);
    // Every case puts its field on the same rectangle, so the old field must be gone before the
    // next one is tapped.
    field->DeactivateInputField();
    Destroy(&field->gameObject());
    engine.Step(kFrame);
  }
}

TEST_F(WidgetsTest, DisabledInputFieldTakesNoFocus) {
  InputField* field = MakeField({0, 0, 400, 80});
  field->SetInteractable(false);
  Tap(engine, {200, 40});
  EXPECT_FALSE(field->isFocused());
  field->SetInteractable(true);
  Tap(engine, {200, 40});
  EXPECT_TRUE(field->isFocused());
  // Deactivating the field's object gives the focus back.
  field->gameObject().SetActive(false);
  // No frame is stepped in between, so the focus has to be given up within SetActive itself.
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(UiSystem::Of(engine).Input().FocusedObject(), nullptr);
}

TEST_F(WidgetsTest, TogglesFlipAndGroupsKeepOneOn) {
  GameObject* groupObject = Rect(canvas, "Group", {0, 0, 720, 200});
  auto* group = groupObject->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::string log;
  for (int i = 0; i < 3; ++i) {
    // The boxes start every 200 and are 150 wide, so a tap at x 275 hits toggle 1 and one at x 475
    // hits toggle 2.
    UiImage* bg = Box(groupObject, "T" + std::to_string(i), {i * 200.0f, 0, 150, 150});
    auto* t = bg->gameObject().AddComponent<Toggle>();
    t->graphic = Box(&bg->gameObject(), "Check", {25, 25, 100, 100});
    // Keeps the check mark out of hit testing. It covers the middle of the toggle, where the taps
    // land.
    t->graphic->raycastTarget = false;
    t->SetGroup(group);
    // Writes "1+ " when toggle 1 goes on and "1- " when it goes off, so one string shows the order
    // across all toggles. The index is captured by value because the loop variable is gone when
    // the signal fires.
    t->onValueChanged.Connect(
        [&log, i](bool on) { log += std::to_string(i) + (on ? "+ " : "- "); });
    toggles.push_back(t);
  }
  engine.Step(kFrame);  // the group's first run switches its first toggle on
  EXPECT_TRUE(toggles[0]->isOn());
  EXPECT_TRUE(toggles[0]->graphic->enabled());
  EXPECT_FALSE(toggles[1]->graphic->enabled());
  log.clear();
  Tap(engine, {275, 75});
  EXPECT_EQ(log, "0- 1+ ");  // the old one goes off first
  Tap(engine, {275, 75});    // the only one on stays on
  EXPECT_TRUE(toggles[1]->isOn());
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[1]});
  group->allowSwitchOff = true;
  Tap(engine, {275, 75});
  EXPECT_FALSE(group->AnyTogglesOn());
  // Without a group a toggle simply flips; without notify no event.
  log.clear();
  toggles[2]->SetGroup(nullptr);
  toggles[2]->SetIsOnWithoutNotify(true);
  Tap(engine, {475, 75});
  EXPECT_FALSE(toggles[2]->isOn());
  // One entry only: the silent switch-on left no trace, and the tap switched the toggle off.
  EXPECT_EQ(log, "2- ");
}

TEST_F(WidgetsTest, SliderValuesClampAndRoundHalvesToEven) {
  auto* slider = Box(canvas, "Slider", {100, 0, 400, 40})->gameObject().AddComponent<Slider>();
  slider->SetMaxValue(3);
  slider->SetWholeNumbers(true);
  struct Case {
    float in, out;
  };
  // Halves go to the even neighbour: 0.5 to 0, but both 1.5 and 2.5 to 2. Values outside the range
  // stop at its ends, 7 at 3 and -1 at 0. The first entry names its type because the loop takes
  // the element type from it; bare braces alone would not compile.
  for (const auto& c :
       {Case{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {2.49f, 2}, {2.51f, 3}, {7, 3}, {-1, 0}}) {
    slider->SetValue(c.in);
    EXPECT_EQ(slider->value(), c.out) << c.in;
  }
  slider->SetWholeNumbers(false);
  slider->SetValue(1.25f);
  EXPECT_FLOAT_EQ(slider->value(), 1.25f);
  // Pressing along the track sets the value where the pointer is; dragging follows it.
  std::vector<float> seen;
  slider->onValueChanged.Connect([&](float v) { seen.push_back(v); });
  slider->SetWholeNumbers(true);
  // The track starts at x 100 and is 400 wide, so x 420 is 80 percent of 3, or 2.4. The next move
  // reaches 2.7, which rounds to 3, and x 700 lies beyond the end and is held at the maximum.
  Press(engine, {100 + 400 * 0.8f, 20});
  EXPECT_EQ(slider->value(), 2);  // 2.4 rounds down
  Move(engine, {100 + 400 * 0.9f, 20});
  Move(engine, {700, 20});
  Release(engine, {700, 20});
  EXPECT_EQ(slider->value(), 3);
  EXPECT_EQ(seen.back(), 3);
  // Lowering the maximum pulls the value in.
  slider->SetMaxValue(1);
  EXPECT_EQ(slider->value(), 1);
}

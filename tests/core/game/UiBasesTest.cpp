/*
 * Drives the button and dialog base classes and the countdown helper through a booted engine, and
 * checks the counters in small subclasses, the captured log lines and the logged event names. The
 * fixture boots an empty scene, routes event names into a vector and makes a canvas. Tests then
 * create objects under it, inject pointer events or post a language change, and step frames.
 * Frames are part of what is checked: a new button is refreshed in its first frame and a banner
 * height reaches a dialog a frame late, while a posted event acts at once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "boot/GameBoot.h"
#include "core/BaseButton.h"
#include "core/BaseDialog.h"
#include "core/CoreHooks.h"
#include "core/CoroutineUtils.h"
#include "core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "tests/core/CoreFixture.h"

// A button whose action may disable it.
class TestButton : public BaseButton {
 public:
  // Disabling happens inside the action, so the base class finds the button already disabled when
  // it picks the tap sound afterwards.
  void Interact() override {
    ++actions;
    if (disableOnTap) Disable();
  }
  void RefreshUI() override { ++refreshes; }
  int actions = 0;
  int refreshes = 0;
  bool disableOnTap = false;
};

class TestDialog : public BaseDialog {
 public:
  // Keeps the base behaviour and records each call, so the size of `adapted` tells how often the
  // base class adapted the dialog.
  void AdaptBanner(float points) override {
    BaseDialog::AdaptBanner(points);
    adapted.push_back(points);
  }
  void RefreshUI(const std::any&) override { ++refreshes; }
  std::vector<float> adapted;
  int refreshes = 0;
};

namespace {

class UiBasesTest : public coretest::CoreTest {
 protected:
  UiBasesTest() {
    GameBoot::RegisterGame(Engine());
    // The scene builder is empty because the tests make their own objects; the scene's name
    // matters, as it becomes part of the logged button events.
    Engine().Scenes().Register("ButtonScreen", [](engine::Engine&) {});
    Engine().Boot("ButtonScreen");
    CoreHooks::Of(Engine()).logEvent = [this](const std::string& name) { events.push_back(name); };
    canvas_ = Engine().CreateObject("Canvas");
    canvas_->AddComponent<engine::Canvas>();
  }

  // The button is returned before its first frame, so a caller that needs it enabled and refreshed
  // must step one frame first.
  TestButton* MakeButton(const std::string& name) {
    engine::GameObject* o = Engine().CreateObject(name, canvas_);
    o->AddComponent<engine::RectTransform>()->SetTopLeft(100, 100, 200, 100);
    o->AddComponent<engine::UiImage>();
    o->AddComponent<engine::Button>();
    return o->AddComponent<TestButton>();
  }

  // Sends one event and steps a frame so that it is handled before the caller checks anything. The
  // position (200, 150) is the centre of the rectangle given by MakeButton: 100 + 200 / 2 and 100
  // + 100 / 2.
  void Pointer(engine::InputEventType type) {
    engine::InputEvent event;
    event.type = type;
    event.position = {200, 150};
    event.button = 1;
    event.pressed = type != engine::InputEventType::PointerUp;
    engine::UiSystem::Of(Engine()).Input().Inject(event);
    Frame();
  }
  // Press and release fall in separate frames.
  void Tap() {
    Pointer(engine::InputEventType::PointerDown);
    Pointer(engine::InputEventType::PointerUp);
  }

  std::vector<std::string> events;
  engine::GameObject* canvas_ = nullptr;
};

TEST_F(UiBasesTest, TapRunsTheActionAndPlaysTheTapSound) {
  TestButton* button = MakeButton("Play");
  Frame();  // first run: enabled and refreshed
  EXPECT_EQ(button->refreshes, 1);
  engine::LogCapture log;
  Tap();
  EXPECT_EQ(button->actions, 1);
  EXPECT_TRUE(log.Contains("[SoundManager] Play sound TapOnButton"));
  EXPECT_FALSE(log.Contains("TapOnUnavailableButton"));
  EXPECT_TRUE(log.Contains("Play clicked..."));
  // Comparing the whole list also proves that one tap logs exactly one event. Its name joins
  // "btn", the scene and the object's name.
  EXPECT_EQ(events, (std::vector<std::string>{"btn_ButtonScreen_Play"}));
}

TEST_F(UiBasesTest, ActionThatDisablesTheButtonSoundsUnavailable) {
  TestButton* button = MakeButton("Once");
  button->disableOnTap = true;
  Frame();
  engine::LogCapture log;
  Tap();
  EXPECT_EQ(button->actions, 1);
  EXPECT_TRUE(log.Contains("[SoundManager] Play sound TapOnUnavailableButton"));
  EXPECT_FALSE(log.Contains("Play sound TapOnButton"));
}

TEST_F(UiBasesTest, DisabledButtonRunsNothingButStillPressesAndLogs) {
  TestButton* button = MakeButton("Locked");
  Frame();
  button->Disable();
  engine::LogCapture log;
  Pointer(engine::InputEventType::PointerDown);
  // The press scale is animated, so it gets 20 frames to settle before it is compared; the same
  // goes for the release.
  Frames(20);
  EXPECT_NEAR(button->gameObject().transform().localScale.x, 0.8f, 1e-3);
  Pointer(engine::InputEventType::PointerUp);
  Frames(20);
  EXPECT_NEAR(button->gameObject().transform().localScale.x, 1.0f, 1e-3);
  EXPECT_EQ(button->actions, 0);
  EXPECT_TRUE(log.Contains("Play sound TapOnUnavailableButton"));
  EXPECT_EQ(events, (std::vector<std::string>{"btn_ButtonScreen_Locked"}));
}

TEST_F(UiBasesTest, LanguageChangeRefreshesButtonsAndDialogsWhileEnabled) {
  TestButton* button = MakeButton("Lang");
  auto* dialog = Engine().CreateObject("Dialog", canvas_)->AddComponent<TestDialog>();
  Frame();
  const int buttonBefore = button->refreshes;
  const int dialogBefore = dialog->refreshes;
  // No frame is stepped between posting and checking: listeners must have run by the time
  // PostEvent returns.
  EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnLanguageChanged, nullptr);
  EXPECT_EQ(button->refreshes, buttonBefore + 1);
  EXPECT_EQ(dialog->refreshes, dialogBefore + 1);
  // A disabled dialog must stop listening, so the second post leaves its count where the first one
  // put it.
  dialog->DisableHud();
  EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnLanguageChanged, nullptr);
  EXPECT_EQ(dialog->refreshes, dialogBefore + 1);
  // The button's code-added click listeners go when it is disabled.
  button->EngineButton()->onClick.Connect([] {});
  button->SetEnabled(false);
  EXPECT_EQ(button->EngineButton()->onClick.Count(), 0u);
}

TEST_F(UiBasesTest, BannerHeightsInPointsRoundToEvenAndAdaptOnce) {
  struct Row {
    int pixels;
    float dpi;
    float points;
  };
  // Points are pixels * 160 / dpi: 150 pixels at 480 give 50, and 103 at 320 give 51.5, which goes
  // to the even 52.
  const Row rows[] = {{150, 480, 50},
                      {75, 160, 75},
                      {101, 320, 50},
                      {103, 320, 52},
                      {90, 0, 90}};  // 50.5 -> 50, 51.5 -> 52; an unknown density counts as 160
  for (const Row& row : rows) {
    auto* dialog = Engine().CreateObject("Result", canvas_)->AddComponent<TestDialog>();
    // The density is a global read during the conversion, so it must be set before the height is
    // handed over.
    GameConfig::SCREEN_DPI = row.dpi;
    dialog->HandleBannerAdCompleted(row.pixels);
    EXPECT_FLOAT_EQ(dialog->dp, row.points) << row.pixels << "@" << row.dpi;
    // The height in points is known at once, but AdaptBanner waits for the next frame.
    EXPECT_TRUE(dialog->adapted.empty());
    Frame();
    ASSERT_EQ(dialog->adapted.size(), 1u);
    EXPECT_FLOAT_EQ(dialog->adapted[0], row.points);
    dialog->HandleBannerAdCompleted(row.pixels);
    Frame();
    EXPECT_EQ(dialog->adapted.size(), 1u);  // at most once in its life
  }
}

TEST_F(UiBasesTest, CloseTopDialogHidesTheLastShownDialog) {
  auto* first = Engine().CreateObject("First", canvas_)->AddComponent<TestDialog>();
  auto* second = Engine().CreateObject("Second", canvas_)->AddComponent<TestDialog>();
  // The argument is not the dialog to close: `first` is passed in, yet `second`, created later, is
  // the one hidden.
  DialogControllerExtension::CloseTopDialog(first);
  EXPECT_TRUE(first->gameObject().activeSelf());
  EXPECT_FALSE(second->gameObject().activeSelf());
}

TEST_F(UiBasesTest, CountdownStepsEveryRefreshAndEnds) {
  std::vector<float> steps;
  int done = 0;
  CoroutineUtils::RunCountdown(
      5, 1, "COUNTDOWN_TIME_TAG", engine::Segment::Update,
      [&](float remaining) { steps.push_back(remaining); }, [&] { ++done; });
  Frames(60 * 6);
  // The first step carries the full 5 and there is no step for 0; the end callback runs in its
  // place.
  EXPECT_EQ(steps, (std::vector<float>{5, 4, 3, 2, 1}));
  EXPECT_EQ(done, 1);
}

TEST_F(UiBasesTest, CountdownPausesWithItsTagAndARateOfZeroEndsAtOnce) {
  std::vector<float> steps;
  int done = 0;
  auto step = [&](float remaining) { steps.push_back(remaining); };
  CoroutineUtils::RunCountdown(3, 1, "TIMER_COROUTINE_TAG", engine::Segment::Update, step,
                               [&] { ++done; });
  Frames(70);
  EXPECT_EQ(Engine().Scheduler().Pause("TIMER_COROUTINE_TAG"), 1);
  // These frames would be more than enough to finish the countdown, so a count still at 2 shows
  // that the pause holds.
  Frames(300);
  EXPECT_EQ(steps.size(), 2u);
  Engine().Scheduler().Resume("TIMER_COROUTINE_TAG");
  Frames(200);
  // After resuming, it carries on with the 1 that was left instead of starting over.
  EXPECT_EQ(steps, (std::vector<float>{3, 2, 1}));
  EXPECT_EQ(done, 1);

  // A rate of zero or less would never bring the remaining time down. The end callback must then
  // run inside the call itself, with a log line and no coroutine left under the tag.
  for (float rate : {0.0f, -1.0f}) {
    engine::LogCapture log;
    done = 0;
    CoroutineUtils::RunCountdown(3, rate, "T", engine::Segment::Update, step, [&] { ++done; });
    EXPECT_EQ(done, 1) << rate;
    EXPECT_TRUE(log.Contains("would never end"));
    EXPECT_EQ(Engine().Scheduler().Count("T"), 0);
  }
}

}  // namespace

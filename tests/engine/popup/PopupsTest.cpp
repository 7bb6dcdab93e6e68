/*
 * Steps a real engine frame by frame and checks the popup layer on top of it: showing, hiding,
 * stacking, animation and automatic hiding, then messages, the progress indicator, alerts and
 * sound lookups. The fixture registers two popup builders by name, and its tests reach the popups
 * through that registry. Time passes only when a test steps the engine, so what must happen inside
 * a call is checked before the next step, and animations after enough frames to cover them. Taps
 * and keys go in through the UI test kit, with frames stepped around them.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/popup/AlertModal.h"
#include "engine/popup/Popups.h"
#include "engine/popup/ProgressIndicator.h"
#include "engine/popup/SoundDatabases.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace uitest;

namespace {

// Counts its enable and disable steps, like a game behaviour on a popup.
class Behaviour : public Component {
 public:
  int enabled = 0, disabled = 0;
  void OnEnable() override { ++enabled; }
  void OnDisable() override { ++disabled; }
};

// The root stretches over its parent while the image covers just the given x, y, width and height,
// so a raycast can hit the popup inside that panel.
GameObject* BuildPopup(Engine& e, GameObject* parent, const std::string& name, RectF panel) {
  GameObject* root = e.CreateObject(name, parent);
  root->AddComponent<RectTransform>()->SetStretch();
  root->AddComponent<Behaviour>();
  ui::CreateImage(*root, "Panel", panel);
  return root;
}

// Delays in these tests are counted in frames of kFrame, never in wall time, so a slow machine
// does not change the results.
void Frames(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Step(kFrame);
}

class PopupsTest : public ::testing::Test {
 protected:
  Engine engine;
  // Bound to the engine member, which must stay declared above it: members are initialised in the
  // order of their declaration.
  Popups& popups = Popups::Of(engine);
  void SetUp() override {
    popups.Register("Pause", [](Engine& e, GameObject* p) {
      return BuildPopup(e, p, "Pause", {100, 400, 520, 400});
    });
    popups.Register("Guide", [](Engine& e, GameObject* p) {
      return BuildPopup(e, p, "Guide", {0, 0, 720, 300});
    });
  }
};

}  // namespace

TEST_F(PopupsTest, NamedPopupsShowAndHideAndStack) {
  EXPECT_EQ(popups.Get("Nope"), nullptr);
  Popup* pause = popups.Get("Pause");
  ASSERT_NE(pause, nullptr);
  auto* behaviour = pause->GetComponent<Behaviour>();
  EXPECT_FALSE(pause->gameObject().activeSelf());  // built hidden, behaviours asleep
  EXPECT_EQ(behaviour->enabled, 0);

  popups.Show("Pause", true);
  // With true as the second argument the change is complete when the call returns; no frame is
  // stepped before these checks.
  EXPECT_TRUE(popups.IsVisible("Pause"));
  EXPECT_EQ(behaviour->enabled, 1);
  popups.Show("Guide", true);  // several at once, the newest on top
  // Visible() lists the popups from bottom to top, so the newest is at the back.
  EXPECT_EQ(popups.Visible(), (std::vector<Popup*>{pause, popups.Get("Guide")}));
  // Showing a popup that is already visible moves it to the top instead of adding a second entry.
  popups.Show("Pause", true);
  EXPECT_EQ(popups.Visible().back(), pause);
  EXPECT_EQ(popups.Get("Pause"), pause);  // one instance, shown again

  popups.Hide("Pause", true);
  EXPECT_FALSE(popups.IsVisible("Pause"));
  EXPECT_FALSE(pause->gameObject().activeSelf());
  EXPECT_EQ(behaviour->disabled, 1);
  // Popups live across screens.
  engine.Scenes().Register("Next", [](Engine& e) { e.CreateObject("Screen"); });
  engine.Scenes().LoadScene("Next");
  // The frame after the load takes the engine past the scene change, so the checks below look at
  // popups that had to outlast it.
  engine.Step(kFrame);
  EXPECT_EQ(popups.Get("Pause"), pause);
  EXPECT_TRUE(popups.IsVisible("Guide"));
}

TEST_F(PopupsTest, AnimatedShowAndHideFinishInTheirTime) {
  Popup* pause = popups.Get("Pause");
  // The four signals append to one string, so comparing it checks their order and that none fires
  // twice.
  std::string log;
  pause->onShowStarted.Connect([&] { log += "showing "; });
  pause->onShown.Connect([&] { log += "shown "; });
  pause->onHideStarted.Connect([&] { log += "hiding "; });
  pause->onHidden.Connect([&] { log += "hidden "; });
  popups.Show("Pause");
  EXPECT_EQ(log, "showing ");
  // Thirty frames are about half a second, which has to be enough for the whole animation.
  Frames(engine, 30);
  EXPECT_EQ(log, "showing shown ");
  EXPECT_FLOAT_EQ(pause->GetComponent<CanvasGroup>()->alpha, 1);
  EXPECT_FLOAT_EQ(pause->transform().localScale.x, 1);
  popups.Hide("Pause");
  EXPECT_TRUE(pause->gameObject().activeSelf());  // still fading out
  // While it fades out it takes no taps.
  EXPECT_EQ(UiSystem::Of(engine).Raycast({300, 500}), nullptr);
  Frames(engine, 30);
  EXPECT_EQ(log, "showing shown hiding hidden ");
  EXPECT_FALSE(pause->gameObject().activeSelf());
  // Showing again midway through a hide turns it round.
  popups.Hide("Pause", true);
  popups.Show("Pause");
  Frames(engine, 3);
  // Three frames into the animated show, an instant show has to jump to the end state; full alpha
  // is expected without another frame.
  popups.Show("Pause", true);
  EXPECT_TRUE(pause->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(pause->GetComponent<CanvasGroup>()->alpha, 1);
}

// A caller that hides the popup every frame (a screen's per-frame check) lets the running
// hide finish instead of starting it over; an instant hide still ends it at once.
TEST_F(PopupsTest, HidingAgainWhileAHideRunsLetsItFinish) {
  Popup* pause = popups.Get("Pause");
  auto* behaviour = pause->GetComponent<Behaviour>();
  popups.Show("Pause", true);
  // If each call restarted the fade, the popup would still be active when the 30 frames run out.
  // The bound keeps such a failure from looping forever.
  for (int i = 0; i < 30 && pause->gameObject().activeSelf(); ++i) {
    popups.Hide("Pause");
    Frames(engine, 1);
  }
  EXPECT_FALSE(pause->gameObject().activeSelf());
  EXPECT_EQ(behaviour->disabled, 1);
  popups.Show("Pause", true);
  popups.Hide("Pause");
  Frames(engine, 2);
  // Two frames into the animated hide, the instant one must switch the object off within the call.
  popups.Hide("Pause", true);
  EXPECT_FALSE(pause->gameObject().activeSelf());
}

TEST_F(PopupsTest, AutoHideEndsAPopupAfterItsDelay) {
  Popup* guide = popups.Get("Guide");
  guide->autoHideAfter = 2;
  popups.Show("Guide", true);
  // At 60 frames a second, 100 frames are about 1.67 s, short of the 2 s delay; the 40 that follow
  // bring it to about 2.33 s, past it.
  Frames(engine, 100);
  EXPECT_TRUE(popups.IsVisible("Guide"));
  Frames(engine, 40);
  EXPECT_FALSE(popups.IsVisible("Guide"));
  // Hidden early, the old delay does not hide a later showing.
  popups.Show("Guide", true);
  Frames(engine, 60);
  popups.Hide("Guide", true);
  popups.Show("Guide", true);
  // The first showing used up 60 frames, so its old delay would run out 60 frames into this one.
  // At 90 frames, or 1.5 s, the popup must still be there, because its own 2 s have not passed.
  Frames(engine, 90);
  EXPECT_TRUE(popups.IsVisible("Guide"));
}

TEST(GameMessages, ReachTheirListenersInOrder) {
  Engine engine;
  GameMessages& messages = Popups::Of(engine).Messages();
  std::string log;
  GameObject* sender = engine.CreateObject("Countdown");
  const int a = messages.AddListener("WaitTooLong",
                                     [&](const GameMessage& m) { log += "a:" + m.name + " "; });
  // This listener removes another one while a message is being delivered. On the first send "a"
  // has already run, so the loss shows from the second send on, where the same id is removed again
  // and that must do no harm.
  messages.AddListener("WaitTooLong", [&](const GameMessage&) {
    log += "b ";
    messages.RemoveListener(a);  // takes effect at once
  });
  messages.AddListener("PlayerJoined", [&](const GameMessage& m) {
    log += m.source ? m.source->name() + " " : "none ";
  });
  // Listens to every name, so PlayerLeft, which has no listener of its own, still reaches the log
  // here.
  messages.AddListenerForAll([&](const GameMessage& m) { log += "*" + m.name + " "; });
  messages.Send("WaitTooLong");
  messages.Send("WaitTooLong");
  messages.Send("PlayerJoined", sender);
  messages.Send("PlayerLeft");
  EXPECT_EQ(log,
            "a:WaitTooLong b *WaitTooLong b *WaitTooLong Countdown *PlayerJoined *PlayerLeft ");
}

TEST(ProgressIndicator, FillsAndSpins) {
  Engine engine;
  auto* p = ui::CreateCanvas(engine, "C")->AddComponent<ProgressIndicator>();
  // Progress is limited to 1 at the top, so 2 is stored as 1.
  p->SetProgress(2);
  EXPECT_FLOAT_EQ(p->progress(), 1);
  // The second argument is the time of the change in seconds; 40 frames are about 0.67 s and cover
  // it.
  p->SetProgress(0, 0.5f);
  Frames(engine, 40);
  EXPECT_FLOAT_EQ(p->progress(), 0);
  const float before = p->SpinAngle();
  Frames(engine, 6);
  EXPECT_FLOAT_EQ(p->SpinAngle(), before);  // not spinning
  p->spinning = true;
  Frames(engine, 6);
  // The angle grows by 300 a second, and six frames are 0.1 s, so it moves on by 30; the tolerance
  // takes up rounding.
  EXPECT_NEAR(p->SpinAngle(), before + 300 * 0.1f, 0.01);
}

TEST(AlertModal, ReturnsThePressedButtonAndQueuesTheNext) {
  Engine engine;
  auto modal = AlertModal::Install(engine);
  EXPECT_EQ(engine.Service<INativeAlert>(), modal.get());
  std::vector<int> answers;
  modal->Show("Camera", "Open the settings?", {"Settings", "Cancel"},
              [&](int i) { answers.push_back(i); });
  // The added 10 tells the two alerts apart in the answers: button 0 of this one is recorded as
  // 10.
  modal->Show("Second", "Again", {"OK"}, [&](int i) { answers.push_back(10 + i); });
  EXPECT_EQ(modal->Waiting(), 1u);
  engine.Step(kFrame);
  // Buttons are named by their index, so Button1 is "Cancel" and its answer is 1.
  GameObject* cancel = engine.FindObject("Button1");
  ASSERT_NE(cancel, nullptr);
  Tap(engine, cancel->GetComponent<RectTransform>()->ScreenRect().Center());
  engine.Step(kFrame);
  EXPECT_EQ(answers, std::vector<int>{1});
  ASSERT_TRUE(modal->IsOpen());
  // The first alert is gone by now, so Button0 has to be the only button of the second.
  Tap(engine, engine.FindObject("Button0")->GetComponent<RectTransform>()->ScreenRect().Center());
  engine.Step(kFrame);
  EXPECT_EQ(answers, (std::vector<int>{1, 10}));
  EXPECT_FALSE(modal->IsOpen());
}

// The keyboard answers an alert: Return the first button, Escape the last, which a one-button
// alert's only button is too.
TEST(AlertModal, ReturnAndEscapeAnswerTheFirstAndTheLastButton) {
  Engine engine;
  auto modal = AlertModal::Install(engine);
  std::vector<int> answers;
  const auto record = [&](int i) { answers.push_back(i); };
  modal->Show("Share", "Allow?", {"OK", "Maybe", "Cancel"}, record);
  modal->Show("Share", "Allow?", {"OK", "Cancel"}, record);
  modal->Show("Camera", "No camera", {"OK"}, record);
  modal->Show("Camera", "No camera", {"OK"}, record);
  // Four alerts are queued and each key answers the one in front. Escape picks index 2 of three
  // buttons, Return index 0 of two, and both keys give 0 for the single-button alerts.
  for (const char* key : {"Escape", "Return", "Escape", "Return"}) {
    engine.Step(kFrame);
    Key(engine, key);
    engine.Step(kFrame);
  }
  EXPECT_EQ(answers, (std::vector<int>{2, 0, 0, 0}));
  EXPECT_FALSE(modal->IsOpen());
}

TEST(SoundDatabases, UnknownNamesAndMissingAudioPlayNothing) {
  Engine engine;
  SoundDatabases& sounds = Popups::Of(engine).Sounds();
  // The database exists but its list is empty, so the first lookup fails at the clip name, while
  // "Nope" already fails at the database name.
  sounds.Add({"Sound", "SFX", {}});
  LogCapture log;
  EXPECT_FALSE(sounds.PlayOneShot("Sound", "TapOnButton"));
  EXPECT_TRUE(log.Contains("No clip \"TapOnButton\""));
  EXPECT_EQ(sounds.Play("Nope", "x"), nullptr);
  EXPECT_TRUE(log.Contains("No sound database \"Nope\""));
}

#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/Button.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;
using namespace uitest;

namespace {

// Records every pointer event its object receives.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public ILongPressHandler {
 public:
  std::string log;
  void OnPointerDown(PointerEventData&) override { log += "down "; }
  void OnPointerUp(PointerEventData&) override { log += "up "; }
  void OnPointerClick(PointerEventData&) override { log += "click "; }
  void OnBeginDrag(PointerEventData&) override { log += "begin "; }
  void OnDrag(PointerEventData&) override { log += "drag "; }
  void OnEndDrag(PointerEventData&) override { log += "end "; }
  void OnLongPress(PointerEventData&) override { log += "long "; }
};

// Only drags.
class Dragger : public Component,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler {
 public:
  std::string log;
  void OnBeginDrag(PointerEventData&) override { log += "begin "; }
  void OnDrag(PointerEventData&) override { log += "drag "; }
  void OnEndDrag(PointerEventData&) override { log += "end "; }
};

// Only presses and clicks.
class Pressable : public Component,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler {
 public:
  std::string log;
  void OnPointerDown(PointerEventData&) override { log += "down "; }
  void OnPointerUp(PointerEventData&) override { log += "up "; }
  void OnPointerClick(PointerEventData&) override { log += "click "; }
};

struct Clicks {
  int count = 0;
  void Bind(Button* b) {
    b->onClick.Connect([this] { ++count; });
  }
};

class InputRoutingTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject* canvas = MakeCanvas(engine);

  Button* MakeButton(GameObject* parent, const std::string& name, RectF r, Clicks& clicks) {
    UiImage* img = Box(parent, name, r);
    auto* b = img->gameObject().AddComponent<Button>();
    clicks.Bind(b);
    return b;
  }
};

}  // namespace

TEST_F(InputRoutingTest, TheTopmostTargetGetsThePress) {
  Clicks below, above, sorted;
  MakeButton(canvas, "Below", {0, 0, 200, 200}, below);
  MakeButton(canvas, "Above", {100, 100, 200, 200}, above);
  Tap(engine, {150, 150});  // overlap: the later sibling is on top
  Tap(engine, {50, 50});    // only the first one is there
  EXPECT_EQ(below.count, 1);
  EXPECT_EQ(above.count, 1);

  // A canvas with a higher sort order is above, even though it was made later... or earlier.
  GameObject* overlay = MakeCanvas(engine, "Overlay", 10);
  MakeButton(overlay, "Cover", {0, 0, 50, 50}, sorted);
  canvas->GetComponent<engine::Canvas>()->sortOrder = 20;
  Tap(engine, {25, 25});
  EXPECT_EQ(sorted.count, 0);
  EXPECT_EQ(below.count, 2);
  canvas->GetComponent<engine::Canvas>()->sortOrder = 0;
  Tap(engine, {25, 25});
  EXPECT_EQ(sorted.count, 1);
}

TEST_F(InputRoutingTest, SkippedTargetsLetThePressThrough) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> hide;
  };
  const Case cases[] = {
      {"inactive", [](GameObject& o) { o.SetActive(false); }},
      {"inactive parent", [](GameObject& o) { o.parent()->SetActive(false); }},
      {"graphic disabled", [](GameObject& o) { o.GetComponent<UiImage>()->SetEnabled(false); }},
      {"no raycast target",
       [](GameObject& o) { o.GetComponent<UiImage>()->raycastTarget = false; }},
      {"group blocks no raycasts",
       [](GameObject& o) { o.parent()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
      {"group faded out",
       [](GameObject& o) { o.parent()->AddComponent<CanvasGroup>()->alpha = 0; }},
  };
  for (const auto& c : cases) {
    Engine e;
    GameObject* root = MakeCanvas(e);
    Clicks below, above;
    auto* b = Box(root, "Below", {0, 0, 100, 100})->gameObject().AddComponent<Button>();
    below.Bind(b);
    GameObject* holder = Rect(root, "Holder", {0, 0, 720, 1280});
    auto* top = Box(holder, "Top", {0, 0, 100, 100})->gameObject().AddComponent<Button>();
    above.Bind(top);
    c.hide(top->gameObject());
    Tap(e, {50, 50});
    EXPECT_EQ(above.count, 0) << c.name;
    EXPECT_EQ(below.count, 1) << c.name;
  }
}

TEST_F(InputRoutingTest, ClickFiresOnlyWhenReleasedOnThePressedWidget) {
  Clicks a, b;
  MakeButton(canvas, "A", {0, 0, 100, 100}, a);
  MakeButton(canvas, "B", {200, 0, 100, 100}, b);
  // Press A, release on B: neither clicks.
  Press(engine, {50, 50});
  Release(engine, {250, 50});
  // Press outside, release on A: no click.
  Press(engine, {50, 500});
  Release(engine, {50, 50});
  EXPECT_EQ(a.count + b.count, 0);
  // Press A, wander off and come back, release on A: a click.
  Press(engine, {50, 50});
  Move(engine, {55, 300});
  Move(engine, {52, 52});
  Release(engine, {52, 52});
  EXPECT_EQ(a.count, 1);
}

TEST_F(InputRoutingTest, ThePressedObjectGetsItsReleaseWherever) {
  auto* rec = Box(canvas, "Rec", {0, 0, 100, 100})->gameObject().AddComponent<Recorder>();
  Press(engine, {50, 50});
  Release(engine, {600, 1000});
  EXPECT_EQ(rec->log, "down up ");
  // Events bubble from a child target without handlers up to its parent.
  Box(&rec->gameObject(), "Label", {10, 10, 20, 20});
  rec->log.clear();
  Tap(engine, {15, 15});
  EXPECT_EQ(rec->log, "down up click ");
}

TEST_F(InputRoutingTest, ClippingParentsClipHits) {
  Clicks inside;
  GameObject* viewport = Box(canvas, "Viewport", {0, 0, 100, 100})->gameObject().ref().get();
  viewport->AddComponent<RectMask>();
  viewport->GetComponent<UiImage>()->raycastTarget = false;
  MakeButton(viewport, "Row", {0, 50, 100, 100}, inside);  // half of it hangs out below
  Tap(engine, {50, 75});
  EXPECT_EQ(inside.count, 1);
  Tap(engine, {50, 125});
  EXPECT_EQ(inside.count, 1);
}

TEST_F(InputRoutingTest, ScaledAndMovedWidgetsAreHitWhereTheyAreDrawn) {
  Clicks clicks;
  Button* b = MakeButton(canvas, "Scaled", {100, 100, 100, 100}, clicks);
  b->transform().localScale = {2, 2, 1};  // about its pivot, the top-left corner: 100..300
  Tap(engine, {260, 260});
  EXPECT_EQ(clicks.count, 1);
  b->transform().localScale = {1, 1, 1};
  b->GetComponent<RectTransform>()->SetAnchoredPosition({400, 400});
  Tap(engine, {150, 150});
  Tap(engine, {450, 450});
  EXPECT_EQ(clicks.count, 2);
}

TEST_F(InputRoutingTest, NonInteractableButtonBlocksButDoesNotClick) {
  Clicks below, disabled;
  MakeButton(canvas, "Below", {0, 0, 100, 100}, below);
  Button* b = MakeButton(canvas, "Disabled", {0, 0, 100, 100}, disabled);
  auto* rec = b->gameObject().AddComponent<Recorder>();
  b->SetInteractable(false);
  Tap(engine, {50, 50});
  EXPECT_EQ(disabled.count, 0);
  EXPECT_EQ(below.count, 0);
  // Other components on the object still hear the tap (a game button's press effect).
  EXPECT_EQ(rec->log, "down up click ");
  // A canvas group that is not interactable disables the buttons under it.
  b->SetInteractable(true);
  canvas->AddComponent<CanvasGroup>()->interactable = false;
  Tap(engine, {50, 50});
  EXPECT_EQ(disabled.count, 0);
  EXPECT_FALSE(b->IsInteractable());
}

TEST_F(InputRoutingTest, DragPastTheThresholdTakesOverFromThePress) {
  auto* scroller = Box(canvas, "Scroller", {0, 0, 400, 400})->gameObject().AddComponent<Dragger>();
  auto* row =
      Box(&scroller->gameObject(), "Row", {0, 0, 400, 100})->gameObject().AddComponent<Pressable>();
  Press(engine, {50, 50});
  Move(engine, {50, 55});  // below the threshold: still a press
  EXPECT_EQ(scroller->log, "");
  Move(engine, {50, 80});
  Move(engine, {50, 90});
  Release(engine, {50, 90});
  EXPECT_EQ(row->log, "down up ");  // released at the hand-over, and no click
  EXPECT_EQ(scroller->log, "begin drag drag end ");
  // A short wobble stays a tap.
  row->log.clear();
  Press(engine, {50, 50});
  Move(engine, {53, 52});
  Release(engine, {53, 52});
  EXPECT_EQ(row->log, "down up click ");
}

TEST_F(InputRoutingTest, LongPressComesOnceAfterTheHoldTime) {
  auto* rec = Box(canvas, "Hold", {0, 0, 100, 100})->gameObject().AddComponent<Recorder>();
  Press(engine, {50, 50});
  for (int i = 0; i < 20; ++i) engine.Step(kFrame);
  EXPECT_EQ(rec->log, "down ");
  for (int i = 0; i < 40; ++i) engine.Step(kFrame);
  Release(engine, {50, 50});
  EXPECT_EQ(rec->log, "down long up click ");
  // Moving away cancels it.
  rec->log.clear();
  Press(engine, {50, 50});
  Move(engine, {90, 50});
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);
  EXPECT_EQ(rec->log.find("long"), std::string::npos);
}

TEST_F(InputRoutingTest, PointersAreCapturedSeparately) {
  Clicks a, b;
  MakeButton(canvas, "A", {0, 0, 100, 100}, a);
  MakeButton(canvas, "B", {200, 0, 100, 100}, b);
  Press(engine, {50, 50}, 1);
  Press(engine, {250, 50}, 2);
  Release(engine, {250, 50}, 1);  // finger 1 lifts over B: not a click of anything
  Release(engine, {250, 50}, 2);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(b.count, 1);
}

TEST_F(InputRoutingTest, WithMultiTouchOffASecondPointerIsIgnoredWithItsWholeGesture) {
  engine.Settings().multiTouchEnabled = false;
  Clicks a, b;
  MakeButton(canvas, "A", {0, 0, 100, 100}, a);
  Button* bButton = MakeButton(canvas, "B", {200, 0, 100, 100}, b);
  bButton->AddShortcut("Space");
  auto* rec = bButton->gameObject().AddComponent<Recorder>();
  Press(engine, {50, 50}, 1);
  Press(engine, {250, 50}, 2);  // while finger 1 is down
  Move(engine, {260, 50}, 2);
  Release(engine, {250, 50}, 2);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(rec->log, "");
  EXPECT_EQ(engine::UiSystem::Of(engine).Input().PointersDown(), 1u);
  // A key is no touch: its shortcut still taps while the finger is held.
  Key(engine, "Space");
  EXPECT_EQ(b.count, 1);
  Release(engine, {50, 50}, 1);
  EXPECT_EQ(a.count, 1);
  // Once every pointer is up, any pointer may press again.
  Tap(engine, {250, 50});
  Press(engine, {250, 50}, 2);
  Release(engine, {250, 50}, 2);
  EXPECT_EQ(b.count, 3);
}

TEST_F(InputRoutingTest, ShortcutTapsTheTopmostReachableButton) {
  Clicks pause, cover;
  Button* p = MakeButton(canvas, "Pause", {0, 0, 100, 100}, pause);
  p->AddShortcut("Escape");
  auto* rec = p->gameObject().AddComponent<Recorder>();
  Key(engine, "escape");
  EXPECT_EQ(pause.count, 1);
  EXPECT_EQ(rec->log, "down up click ");  // exactly like a tap
  // Covered by a panel: a tap at its centre would not reach it, so the key does nothing.
  Box(canvas, "Panel", {0, 0, 720, 1280});
  Key(engine, "Escape");
  EXPECT_EQ(pause.count, 1);
  // A button on the covering panel with the same key wins.
  Button* c = MakeButton(canvas, "Resume", {300, 300, 100, 100}, cover);
  c->AddShortcut("Escape");
  Key(engine, "Escape");
  EXPECT_EQ(cover.count, 1);
  // A disabled button swallows its key without acting.
  c->SetInteractable(false);
  Key(engine, "Escape");
  EXPECT_EQ(cover.count, 1);
  EXPECT_EQ(pause.count, 1);
}

TEST_F(InputRoutingTest, KeysNoShortcutUsedGoToKeyHandlersTopmostFirst) {
  struct Keys : Component, IKeyHandler {
    std::string log;
    std::string takes;
    bool OnKeyDown(const InputEvent& e) override {
      log += e.key + (e.repeat ? "* " : " ");
      return e.key == takes;
    }
  };
  Clicks pause;
  MakeButton(canvas, "Pause", {0, 0, 100, 100}, pause)->AddShortcut("Escape");
  auto* below = Box(canvas, "Board", {0, 200, 400, 400})->gameObject().AddComponent<Keys>();
  auto* above = Box(canvas, "Popup", {0, 700, 400, 400})->gameObject().AddComponent<Keys>();
  above->takes = "Up";
  Key(engine, "Escape");  // a shortcut's key stays the button's
  EXPECT_EQ(pause.count, 1);
  Key(engine, "Up");    // used by the topmost handler
  Key(engine, "Left");  // left unused by it, so the next one hears it
  EXPECT_EQ(above->log, "Up Left ");
  EXPECT_EQ(below->log, "Left ");
  // A held key repeats to the handlers (never to shortcuts); a disabled handler hears nothing.
  InputEvent held;
  held.type = InputEventType::KeyDown;
  held.key = "Down";
  held.repeat = true;
  Send(engine, held);
  above->SetEnabled(false);
  Key(engine, "Right");
  EXPECT_EQ(above->log, "Up Left Down* ");
  EXPECT_EQ(below->log, "Left Down* Right ");
}

TEST_F(InputRoutingTest, WindowEventsMapToApplicationCallbacks) {
  struct AppListener : Component {
    std::string log;
    void OnApplicationPause(bool p) override { log += p ? "pause " : "resume "; }
    void OnApplicationFocus(bool f) override { log += f ? "focus " : "blur "; }
    void OnApplicationQuit() override { log += "quit "; }
  };
  auto* l = engine.CreateObject("Listener")->AddComponent<AppListener>();
  auto send = [&](InputEventType t) {
    InputEvent e;
    e.type = t;
    Send(engine, e);
  };
  send(InputEventType::WindowHidden);
  send(InputEventType::WindowHidden);  // minimised and hidden: one pause
  send(InputEventType::WindowShown);
  send(InputEventType::FocusLost);
  send(InputEventType::FocusGained);
  send(InputEventType::Quit);
  EXPECT_EQ(l->log, "pause resume blur focus quit ");
  EXPECT_TRUE(engine.IsQuitRequested());
}

/*
 * Pins down the order in which components receive their lifecycle calls. Recorder components write
 * each call to a Journal, and the tests compare the whole list after creating, toggling, moving or
 * stepping objects, so an extra call fails as surely as a missing one. Awake and OnEnable come as
 * soon as an object is active, while Start waits for the next frame that runs the component.
 * Journals are declared before the engine because its teardown still writes to them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Engine.h"

using engine::Engine;
using engine::GameObject;
using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Recorder;
using testing::ElementsAre;

namespace {

// Spawns a recorded object from its Update once, to see when the newcomer first runs.
class Spawner : public engine::Component {
 public:
  explicit Spawner(Journal& j) : journal_(j) {}
  void Update() override {
    // Without this guard every frame would spawn another object. The recorder made below logs its
    // per-frame steps, so an early first run would show up in the journal.
    if (done_) return;
    done_ = true;
    journal_.Add("spawn");
    engine().CreateObject("late")->AddComponent<Recorder>(journal_, "late", true);
  }

 private:
  Journal& journal_;
  bool done_ = false;
};

// Looks, in its Awake, for a sibling component added after it.
class Peer : public engine::Component {};
class LooksForPeer : public engine::Component {
 public:
  // The plain search skips inactive objects, so a hit means that the peer's object already exists
  // and is active at this point.
  void Awake() override { sawPeer = engine().FindObjectOfType<Peer>() != nullptr; }
  bool sawPeer = false;
};

}  // namespace

TEST(Lifecycle, AddComponentWakesAndEnablesAtOnceAndStartsBeforeFirstUpdate) {
  Journal j;
  Engine engine;
  engine.CreateObject("a")->AddComponent<Recorder>(j, "a", true);
  EXPECT_THAT(j.lines, ElementsAre("a.Awake", "a.OnEnable"));
  j.Clear();
  engine.Step(kFrame);
  // Start is held back to the first frame, just before Update, and does not come again in the
  // second frame.
  EXPECT_THAT(j.lines, ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
  j.Clear();
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("a.Update", "a.LateUpdate"));
}

TEST(Lifecycle, ObjectsMadeDuringAFrameFirstRunInTheNextFrame) {
  Journal j;
  Engine engine;
  engine.CreateObject("spawner")->AddComponent<Spawner>(j);
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("spawn", "late.Awake", "late.OnEnable"));
  j.Clear();
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("late.Start", "late.Update", "late.LateUpdate"));
}

TEST(Lifecycle, SceneWakesAndEnablesEverythingBeforeAnyFirstRun) {
  Journal j;
  Engine engine;
  LooksForPeer* looker = nullptr;
  // Inside a scene builder, waking is put off until the builder returns, unlike a plain
  // AddComponent. That is how the looker can find the peer that is created last.
  engine.Scenes().Register("Screen", [&](Engine& e) {
    GameObject* a = e.CreateObject("a");
    a->AddComponent<Recorder>(j, "a");
    looker = a->AddComponent<LooksForPeer>();
    e.CreateObject("b", a)->AddComponent<Recorder>(j, "b");
    e.CreateObject("c")->AddComponent<Peer>();
  });
  ASSERT_TRUE(engine.Boot("Screen"));
  // Each component gets Awake and OnEnable as a pair, in creation order; there is no separate pass
  // for each step.
  EXPECT_THAT(j.lines, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"));
  EXPECT_TRUE(looker->sawPeer) << "Awake runs once the whole screen exists";
  j.Clear();
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("a.Start", "b.Start"));
}

TEST(Lifecycle, InactiveObjectWakesOnlyWhenActivatedAndThenStartsNextFrame) {
  Journal j;
  Engine engine;
  GameObject* parent = engine.CreateObject("parent");
  parent->SetActive(false);
  GameObject* child = engine.CreateObject("child", parent);
  child->AddComponent<Recorder>(j, "c", true);
  engine.Step(kFrame);
  EXPECT_TRUE(j.lines.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag stays true; it is the inactive parent that makes it inactive in the
  // hierarchy.
  EXPECT_TRUE(child->activeSelf());

  parent->SetActive(true);
  EXPECT_THAT(j.lines, ElementsAre("c.Awake", "c.OnEnable"));
  // Switching off and on again repeats OnEnable but not Awake. Start is still owed after this, and
  // the next frame delivers it once.
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_THAT(j.lines, ElementsAre("c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"));
  j.Clear();
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("c.Start", "c.Update", "c.LateUpdate"));
}

TEST(Lifecycle, DisabledComponentWaitsForItsFirstRunUntilEnabled) {
  Journal j;
  Engine engine;
  auto* r = engine.CreateObject("a")->AddComponent<Recorder>(j, "a", true);
  // Awake and OnEnable have already run inside AddComponent, so this adds OnDisable at once. The
  // frame that follows adds nothing, and Start stays pending.
  r->SetEnabled(false);
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("a.Awake", "a.OnEnable", "a.OnDisable"));
  EXPECT_FALSE(r->IsActiveAndEnabled());
  j.Clear();
  r->SetEnabled(true);
  r->SetEnabled(true);  // no second OnEnable
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
}

TEST(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
  Journal j;
  Engine engine;
  GameObject* hidden = engine.CreateObject("inactive");
  hidden->SetActive(false);
  GameObject* o = engine.CreateObject("o");
  o->AddComponent<Recorder>(j, "o");
  // Moving under an inactive parent disables the component immediately, and becoming a root again
  // enables it, with no frame in between and no second Awake.
  ASSERT_TRUE(o->SetParent(hidden));
  ASSERT_TRUE(o->SetParent(nullptr));
  EXPECT_THAT(j.lines, ElementsAre("o.Awake", "o.OnEnable", "o.OnDisable", "o.OnEnable"));
}

TEST(Lifecycle, FixedStepsFollowScaledTimeAtFiftyPerSecond) {
  Journal j;
  Engine engine;
  engine.CreateObject("a")->AddComponent<Recorder>(j, "a", false, true);
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);
  // The journal also holds the one-time steps, so matching lines are counted instead of taking its
  // size.
  auto fixedCount = [&] { return std::count(j.lines.begin(), j.lines.end(), "a.FixedUpdate"); };
  // Sixty frames of 1/60 s make one second, which holds 50 fixed steps of 0.02 s. At time scale 0
  // no scaled time builds up, so none run.
  EXPECT_EQ(fixedCount(), 50);
  engine.Time().SetTimeScale(0);
  j.Clear();
  for (int i = 0; i < 60; ++i) engine.Step(kFrame);
  EXPECT_EQ(fixedCount(), 0);
}

TEST(Lifecycle, ApplicationCallbacksReachAwakeComponentsOfActiveObjects) {
  Journal j;
  Engine engine;
  engine.CreateObject("on")->AddComponent<Recorder>(j, "on");
  // A disabled component on an active object has been awake and still gets application callbacks.
  // The one on the sleeping object never woke, so it gets none.
  engine.CreateObject("off")->AddComponent<Recorder>(j, "off")->SetEnabled(false);
  GameObject* sleeping = engine.CreateObject("sleeping");
  sleeping->SetActive(false);
  sleeping->AddComponent<Recorder>(j, "sleeping");
  j.Clear();
  engine.SetApplicationPaused(true);
  engine.SetApplicationFocused(false);
  engine.Quit();
  // A repeated request must not send the quit callback again.
  engine.Quit();
  EXPECT_THAT(j.lines, ElementsAre("on.Pause(true)", "off.Pause(true)", "on.Focus(false)",
                                   "off.Focus(false)", "on.Quit", "off.Quit"));
  EXPECT_TRUE(engine.IsQuitRequested());
}

/*
 * Covers how objects are owned, found and destroyed, and what a Ref reads afterwards. Destroy only
 * marks its target: searches stop finding it at once, but pointers and handles keep working until
 * the end of the frame, when it is torn down and its handles turn null. DestroyImmediate does all
 * of that on the spot. The remaining tests fix the rules for searching by type or name, for paths
 * and for parenting. Marker components carry a number to tell instances apart, and Recorder logs
 * the teardown order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using engine::Engine;
using engine::GameObject;
using engine::Ref;
using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Recorder;
using testing::ElementsAre;

namespace {

struct Marker : engine::Component {
  explicit Marker(int v = 0) : value(v) {}
  int value;
};
// Lets the searches show that asking for the base type also finds derived components; 99 sets it
// apart from the plain markers.
struct SpecialMarker : Marker {
  SpecialMarker() : Marker(99) {}
};

// Destroys a target from its Update and checks, later in the same frame, that it is still
// reachable.
class Destroyer : public engine::Component {
 public:
  Ref<GameObject> target;
  bool reachableAfterDestroyCall = false;
  void Update() override {
    engine::Destroy(target.get());
    // Read right after the call, still inside Update, where the handle must still resolve because
    // teardown waits for the end of the frame.
    reachableAfterDestroyCall = static_cast<bool>(target);
  }
};

}  // namespace

TEST(Objects, DestroyIsDeferredToTheEndOfTheFrameAndHandlesThenReadNull) {
  Journal j;
  Engine engine;
  GameObject* victim = engine.CreateObject("victim");
  victim->AddComponent<Recorder>(j, "parent");
  GameObject* child = engine.CreateObject("child", victim);
  child->AddComponent<Recorder>(j, "child");
  Ref<GameObject> victimRef = victim;
  Ref<GameObject> childRef = child;
  Ref<Recorder> recorderRef = child->GetComponent<Recorder>();
  auto* destroyer = engine.CreateObject("destroyer")->AddComponent<Destroyer>();
  destroyer->target = victim;
  j.Clear();
  engine.Step(kFrame);
  EXPECT_TRUE(destroyer->reachableAfterDestroyCall);
  // Start runs before the destroyer's Update, so both victims still start. Teardown then disables
  // the whole tree, parent first, before the first OnDestroy, so no part is destroyed while
  // another is still enabled.
  EXPECT_THAT(j.lines, ElementsAre("parent.Start", "child.Start", "parent.OnDisable",
                                   "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"));
  EXPECT_FALSE(victimRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recorderRef);
  EXPECT_EQ(engine.FindObject("child"), nullptr);
  // Only the destroyer's object is left; the child went with its parent.
  EXPECT_EQ(engine.ObjectCount(), 1u);
}

TEST(Objects, DestroyedObjectIsNoLongerFoundOrUpdatedButStaysReachableUntilFrameEnd) {
  Journal j;
  Engine engine;
  GameObject* o = engine.CreateObject("o");
  o->AddComponent<Recorder>(j, "o", true);
  engine.Step(kFrame);
  j.Clear();
  engine::Destroy(o);
  // A handle made after the Destroy call still resolves, since the object exists until the frame
  // ends.
  Ref<GameObject> ref = o;
  EXPECT_TRUE(ref);
  EXPECT_TRUE(o->IsBeingDestroyed());
  EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(engine.FindObject("o"), nullptr);
  engine.Step(kFrame);
  // The recorder logs per-frame steps, so the missing Update shows that a marked object is skipped
  // in the very frame that removes it.
  EXPECT_THAT(j.lines, ElementsAre("o.OnDisable", "o.OnDestroy"));
  EXPECT_FALSE(ref);
}

TEST(Objects, DestroyingOneComponentKeepsTheObject) {
  Journal j;
  Engine engine;
  GameObject* o = engine.CreateObject("o");
  auto* r = o->AddComponent<Recorder>(j, "r");
  o->AddComponent<Marker>(1);
  Ref<Recorder> ref = r;
  engine::Destroy(r);
  // The lookup stops returning the component at once, although it is removed from the object only
  // when the frame ends.
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  engine.Step(kFrame);
  EXPECT_FALSE(ref);
  ASSERT_EQ(o->componentCount(), 1u);
  EXPECT_EQ(o->GetComponent<Marker>()->value, 1);
  EXPECT_THAT(j.lines, ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"));
}

TEST(Objects, HandlesNeverResolveAcrossEngines) {
  Ref<Marker> old;
  Ref<GameObject> oldObject;
  {
    Engine first;
    GameObject* o = first.CreateObject("o");
    old = o->AddComponent<Marker>(1);
    oldObject = o;
    EXPECT_TRUE(old);
  }
  EXPECT_FALSE(old);
  EXPECT_FALSE(oldObject);
  Engine second;
  // Fills the second engine with objects of the same type, so a handle that went by position or
  // address alone could wrongly land on one of them.
  for (int i = 0; i < 100; ++i) second.CreateObject("o")->AddComponent<Marker>(2);
  EXPECT_FALSE(old);
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_FALSE(oldObject);
}

TEST(Objects, HandlesConvertAndCast) {
  Engine engine;
  auto* special = engine.CreateObject("o")->AddComponent<SpecialMarker>();
  Ref<SpecialMarker> derived = special;
  Ref<Marker> base = derived;
  Ref<engine::Component> any = base;
  EXPECT_EQ(base->value, 99);
  // Widening to a base handle is implicit. Going back takes As, which checks the real type and
  // gives null for an unrelated one.
  EXPECT_EQ(any.As<SpecialMarker>().get(), special);
  EXPECT_EQ(any.As<Recorder>().get(), nullptr);
  EXPECT_TRUE(base == derived);
  Ref<Marker> empty;
  EXPECT_TRUE(empty == nullptr);
}

TEST(Objects, FindFollowsCreationOrderAndSkipsInactiveUnlessAsked) {
  Engine engine;
  GameObject* first = engine.CreateObject("first");
  first->SetActive(false);
  auto* inactive = first->AddComponent<Marker>(1);
  GameObject* keeper = engine.CreateObject("keeper");
  keeper->SetPersistent(true);
  auto* persistent = keeper->AddComponent<Marker>(2);
  // The holder is an argument of the outer call, so it is created before the nested object. Being
  // a child does not change a component's place in the creation order.
  auto* special =
      engine.CreateObject("nested", engine.CreateObject("holder"))->AddComponent<SpecialMarker>();
  auto* last = engine.CreateObject("last")->AddComponent<Marker>(3);

  // The first marker sits on an inactive object, so the persistent one is the earliest match.
  // Passing true brings the inactive one back to the front.
  EXPECT_EQ(engine.FindObjectOfType<Marker>(), persistent);
  EXPECT_EQ(engine.FindObjectOfType<Marker>(true), inactive);
  EXPECT_EQ(engine.FindObjectOfType<SpecialMarker>(), special);
  EXPECT_THAT(engine.FindObjectsOfType<Marker>(), ElementsAre(persistent, special, last));
  EXPECT_THAT(engine.FindObjectsOfType<Marker>(true),
              ElementsAre(inactive, persistent, special, last));
  EXPECT_EQ(engine.FindObject("nested")->GetComponent<SpecialMarker>(), special);
  EXPECT_EQ(engine.FindObject("first"), nullptr);
  EXPECT_EQ(engine.FindObject("first", true), first);

  // Order survives destruction of earlier objects and the compaction that follows.
  engine::Destroy(keeper);
  engine.Step(kFrame);
  EXPECT_THAT(engine.FindObjectsOfType<Marker>(), ElementsAre(special, last));
}

TEST(Objects, HierarchyPathsAndParentingRules) {
  Engine engine;
  // Must exist before the refused SetParent below, whose message it has to catch.
  engine::LogCapture log;
  GameObject* root = engine.CreateObject("Root");
  GameObject* panel = engine.CreateObject("Panel", root);
  GameObject* title = engine.CreateObject("Title", panel);
  engine.CreateObject("Title", root);
  // The path is followed level by level, so it finds the title inside the panel and not the one
  // directly under the root.
  EXPECT_EQ(root->Find("Panel/Title"), title);
  EXPECT_EQ(root->Find("Panel/Missing"), nullptr);
  EXPECT_EQ(root->Find(""), nullptr);
  EXPECT_EQ(&title->root(), root);
  EXPECT_TRUE(title->IsChildOf(*root));

  // Parenting the root under its own descendant would form a cycle. The call returns false, logs a
  // message and leaves the hierarchy as it was.
  EXPECT_FALSE(root->SetParent(title));
  EXPECT_TRUE(log.Contains("cannot parent"));
  EXPECT_EQ(root->parent(), nullptr);

  // Only roots persist.
  panel->SetPersistent(true);
  EXPECT_FALSE(panel->persistent());

  GameObject* other = engine.CreateObject("Other", root);
  // Panel and the second Title hold places 0 and 1, so the new child gets 2. Moving it to the
  // front pushes Panel from 0 to 1.
  EXPECT_EQ(other->SiblingIndex(), 2u);
  other->SetAsFirstSibling();
  EXPECT_EQ(root->child(0), other);
  EXPECT_EQ(panel->SiblingIndex(), 1u);

  ASSERT_TRUE(panel->SetParent(nullptr));
  EXPECT_EQ(root->Find("Panel"), nullptr);
  // A detached object takes its subtree along.
  EXPECT_EQ(panel->Find("Title"), title);
}

TEST(Objects, ComponentQueriesLookDownAndUpTheTree) {
  Engine engine;
  GameObject* root = engine.CreateObject("root");
  GameObject* off = engine.CreateObject("off", root);
  off->SetActive(false);
  auto* hiddenMarker = off->AddComponent<Marker>(1);
  GameObject* on = engine.CreateObject("on", root);
  auto* shownMarker = on->AddComponent<Marker>(2);
  // The hidden marker comes first in child order but is passed over, as its object is inactive;
  // with true it wins.
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), shownMarker);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), hiddenMarker);
  EXPECT_THAT(root->GetComponentsInChildren<Marker>(true), ElementsAre(hiddenMarker, shownMarker));
  // The upward search begins at the component's own object, so it finds itself.
  EXPECT_EQ(shownMarker->GetComponentInParent<Marker>(), shownMarker);
  // The object holds a plain Marker, which does not satisfy a search for the derived type.
  EXPECT_EQ(on->GetComponentInParent<SpecialMarker>(), nullptr);
}

TEST(Objects, DestroyImmediateTearsDownAtOnce) {
  Journal j;
  Engine engine;
  GameObject* half = engine.CreateObject("half");
  half->AddComponent<Recorder>(j, "r");
  Ref<GameObject> ref = half;
  engine::DestroyImmediate(half);
  EXPECT_FALSE(ref);
  EXPECT_THAT(j.lines, ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"));
  // A frame after the immediate teardown must cope with the object already being gone.
  engine.Step(kFrame);
  EXPECT_EQ(engine.ObjectCount(), 0u);
}

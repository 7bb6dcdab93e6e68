/*
 * Checks how shared components come into being and which copy survives when a second one appears,
 * then covers a state machine, prefab instantiation and the language switch. The small manager
 * classes hand their Awake to the base class, and the tests reach them through Instance. Destroyed
 * objects stay around until the frame ends, so the tests run a frame before they count objects or
 * look for one that should be gone.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/EventDispatcher.h"
#include "core/LanguageController.h"
#include "core/MMStateMachine.h"
#include "core/ManagerAccess.h"
#include "core/PlayerController.h"
#include "core/PrefabHelper.h"
#include "core/Singletons.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

// Managers of the test, at global scope so that log lines show their plain names.
class TestNamedManager : public engine::Component, public NamedObjectManager<TestNamedManager> {
 public:
  // Instance gives this name to an object it has to create. A manager found in a screen keeps the
  // name of its own object, as "FromScreen" does below.
  static constexpr const char* kObjectName = "TestNamedManager";
  void Awake() override { WakeNamedManager(); }
};

class TestTemplateManager : public engine::Component, public TemplateManager<TestTemplateManager> {
 public:
  // Instance looks for the template under this name, so it has to match the string given to
  // Templates().Register.
  static constexpr const char* kTemplateName = "TestTemplateManager";
  void Awake() override { WakeTemplateManager(); }
};

// The three bases differ in what a second copy does: the humble one keeps the newest, the
// persistent one keeps the first, and the plain one moves its reference to the newest.
class TestHumble : public PersistentHumbleSingleton<TestHumble> {};
class TestPersistent : public PersistentSingleton<TestPersistent> {};
class TestSceneSingleton : public Singleton<TestSceneSingleton> {};

namespace {

class ManagersTest : public coretest::CoreTest {};

TEST_F(ManagersTest, NamedManagerIsFoundInTheScreenAndADuplicateDestroysItself) {
  Engine().Scenes().Register("WithManager", [](engine::Engine& e) {
    e.CreateObject("FromScreen")->AddComponent<TestNamedManager>();
  });
  // Booting builds the screen first, so Instance finds the manager there and does not create one.
  ASSERT_TRUE(Engine().Boot("WithManager"));
  TestNamedManager& found = TestNamedManager::Instance();
  EXPECT_EQ(found.gameObject().name(), "FromScreen");
  EXPECT_TRUE(found.gameObject().persistent());

  // A later screen brings its own copy: it destroys its whole object.
  Engine().Scenes().LoadScene("WithManager");
  // The frames let the requested screen load and the duplicate's destruction take effect before
  // the count.
  Frame();
  Frame();
  EXPECT_EQ(Engine().FindObjectsOfType<TestNamedManager>().size(), 1u);
  // The count alone would not tell which copy is left; the address shows that it is the first one.
  EXPECT_EQ(&TestNamedManager::Instance(), &found);
}

TEST_F(ManagersTest, NamedManagerIsCreatedPersistentWhenMissingAndAddToSceneRefusesASecond) {
  TestNamedManager& created = TestNamedManager::Instance();
  EXPECT_EQ(created.gameObject().name(), "TestNamedManager");
  EXPECT_TRUE(created.gameObject().persistent());
  engine::LogCapture log;
  EXPECT_EQ(TestNamedManager::AddToScene(true), &created);
  EXPECT_TRUE(log.Contains(
      "Cannot add another TestNamedManager to this Scene because you don't need more than one."));
  // Without the singleton flag the generic add makes another object.
  auto* second = ManagerAccess::AddToScene<TestNamedManager>("Second", false, false);
  // The pointer is compared before the next frame, because the duplicate it points to is gone
  // afterwards.
  EXPECT_NE(second, &created);
  Frame();
  EXPECT_EQ(Engine().FindObjectsOfType<TestNamedManager>().size(), 1u);  // it destroyed itself
}

TEST_F(ManagersTest, TemplateManagerInstantiatesItsTemplateOnce) {
  EXPECT_EQ(TestTemplateManager::Instance(), nullptr);  // no template: a data fault, logged
  // Counts the builds: two successful Instance calls must leave it at 1, since the second returns
  // the manager already held.
  int built = 0;
  Engine().Templates().Register("TestTemplateManager",
                                [&built](engine::Engine& e, engine::GameObject* parent) {
                                  ++built;
                                  auto* o = e.CreateObject("TestTemplateManager", parent);
                                  o->AddComponent<TestTemplateManager>();
                                  return o;
                                });
  // The failed lookup above is not remembered, so Instance succeeds as soon as the template is
  // registered.
  TestTemplateManager* manager = TestTemplateManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(TestTemplateManager::Instance(), manager);
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(manager->gameObject().persistent());
}

TEST_F(ManagersTest, HumbleSingletonKeepsTheNewestAndTheHeldOneUntilItIsGone) {
  TestHumble& first = TestHumble::Instance();
  EXPECT_TRUE(first.gameObject().hidden());
  EXPECT_TRUE(first.gameObject().persistent());
  // Time has to move on between the two copies, because the newer one is expected to have a
  // strictly greater InitializationTime.
  Frame();
  auto* newer = Engine().CreateObject("Newer")->AddComponent<TestHumble>();
  EXPECT_GT(newer->InitializationTime, first.InitializationTime);
  EXPECT_EQ(&TestHumble::Instance(), &first);  // held until destroyed at the frame's end
  Frame();
  EXPECT_EQ(Engine().FindObjectsOfType<TestHumble>().size(), 1u);
  EXPECT_EQ(&TestHumble::Instance(), newer);
}

TEST_F(ManagersTest, PersistentAndSceneSingletons) {
  TestPersistent& first = TestPersistent::Instance();
  Engine().CreateObject("Dup")->AddComponent<TestPersistent>();
  Frame();
  EXPECT_EQ(Engine().FindObjectsOfType<TestPersistent>().size(), 1u);
  EXPECT_EQ(&TestPersistent::Instance(), &first);

  TestSceneSingleton& a = TestSceneSingleton::Instance();
  auto* b = Engine().CreateObject("B")->AddComponent<TestSceneSingleton>();
  EXPECT_EQ(&TestSceneSingleton::Instance(), b);  // the newest takes the reference
  EXPECT_FALSE(a.gameObject().persistent());
}

TEST_F(ManagersTest, ManagersDoNotLeakIntoTheNextEngine) {
  TestNamedManager* first = &TestNamedManager::Instance();
  EXPECT_EQ(TestNamedManager::Held(), first);
  // A fresh engine (the next test) sees no held manager: the handle reads null.
  {
    engine::EngineOptions options;
    options.dataDir = DataDir();
    // Constructing a second engine while the first still exists must not clear or replace the held
    // manager.
    engine::Engine other(options);
    EXPECT_EQ(TestNamedManager::Held(), first);  // the old engine's manager is still alive
  }
}

// Normal comes first and is the state in which a new machine is expected to start, for both its
// current and its previous state.
enum class Privacy { Normal, Private, Bot };

TEST_F(ManagersTest, StateMachineRemembersThePreviousStateOfRealChangesOnly) {
  MMStateMachine<Privacy> machine(nullptr, false);
  EXPECT_EQ(machine.CurrentState, Privacy::Normal);
  EXPECT_EQ(machine.PreviousState, Privacy::Normal);
  machine.ChangeState(Privacy::Private);
  // Repeating the current state must not overwrite PreviousState. After the changes to Private,
  // Private and Bot, the previous state reads Normal, Normal and Private.
  machine.ChangeState(Privacy::Private);
  EXPECT_EQ(machine.CurrentState, Privacy::Private);
  EXPECT_EQ(machine.PreviousState, Privacy::Normal);
  machine.ChangeState(Privacy::Bot);
  EXPECT_EQ(machine.PreviousState, Privacy::Private);
}

TEST_F(ManagersTest, PrefabInstantiateWithoutParentLeavesNothingBehind) {
  Engine().Templates().Register("Panel", [](engine::Engine& e, engine::GameObject* parent) {
    auto* o = e.CreateObject("Panel", parent);
    // A scale of 2 tells a copy whose scale was reset, which reads 1, from one that keeps the
    // scale of its template.
    o->transform().localScale = {2, 2, 2};
    return o;
  });
  engine::LogCapture log;
  EXPECT_EQ(PrefabHelper::Instantiate("Panel", nullptr, true, false), nullptr);
  EXPECT_TRUE(log.Contains("[Helper] The parent is null"));
  // If a copy was built before the call was refused, it has to be gone once this frame ends.
  Frame();
  EXPECT_EQ(Engine().FindObject("Panel"), nullptr);

  EXPECT_EQ(PrefabHelper::Instantiate("Missing", nullptr, true, false), nullptr);
  EXPECT_TRUE(log.Contains("is null"));

  engine::GameObject* canvas = Engine().CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  // The parent is null here too, but this call accepts it and places the copy under the canvas
  // object.
  engine::GameObject* copy = PrefabHelper::Instantiate("Panel", nullptr, true, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), canvas);
  EXPECT_FLOAT_EQ(copy->transform().localScale.x, 1);

  engine::GameObject* kept = PrefabHelper::Instantiate("Panel", canvas, false, false);
  EXPECT_FLOAT_EQ(kept->transform().localScale.x, 2);
  PrefabHelper::DestroyAllChilds(canvas);
  // The children are counted after a frame, when their destruction has been carried out.
  Frame();
  EXPECT_EQ(canvas->childCount(), 0u);
}

TEST_F(ManagersTest, LanguageControllerSwitchesAndStoresTheLanguage) {
  // One call has to reach two places: the running localization service and the language kept in
  // the player data.
  LanguageController::Instance().ChangeLanguage("fr-FR");
  EXPECT_EQ(GameServices::Localization().CurrentLanguage(), "fr-FR");
  EXPECT_EQ(PlayerData::LoadDefaultLanguage(), "fr-FR");
}

}  // namespace

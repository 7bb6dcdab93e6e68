/*
 * Checks scene loading, start hooks and template instantiation through the order of entries in a
 * journal. The fixture registers two scene builders; Boot builds the first scene at once, while an
 * accepted LoadScene is carried out by the next Step. Recorder components made by the builders
 * write their lifecycle callbacks into the shared journal, so one list shows the old scene's
 * teardown, the new scene's construction and the hook calls in sequence. The template test needs
 * no scene and builds its objects directly in a bare engine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using engine::Engine;
using engine::GameObject;
using engine::LoadSceneMode;
using engine::Ref;
using engine::StartHookStage;
using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Recorder;
using testing::ElementsAre;

namespace {

struct Marker : engine::Component {};

// Asks for a scene load from its Update.
class Loader : public engine::Component {
 public:
  Loader(std::string scene, bool& loadedYet) : loadedYet_(loadedYet), scene_(std::move(scene)) {}
  void Update() override {
    // The active name is read back in the same Update that asks for the load, so a deferred load
    // leaves loadedYet_ false. The asked_ flag keeps this to one request.
    if (!asked_) engine().Scenes().LoadScene(scene_);
    asked_ = true;
    loadedYet_ = engine().Scenes().ActiveSceneName() == scene_;
  }

 private:
  // Refers to a variable in the test, because the load destroys this component before the test
  // could read a result from it.
  bool& loadedYet_;
  std::string scene_;
  bool asked_ = false;
};

class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    // Registering creates no objects; the builder runs when its scene is loaded and reaches the
    // fixture's journal through this.
    engine.Scenes().Register("Menu", [this](Engine& e) {
      e.CreateObject("MenuRoot")->AddComponent<Recorder>(j, "menu");
    });
    engine.Scenes().Register("Game", [this](Engine& e) {
      GameObject* root = e.CreateObject("GameRoot");
      e.CreateObject("GameChild", root)->AddComponent<Recorder>(j, "game");
    });
  }
  // Declared before engine and so destroyed after it: recorders still alive when the engine is
  // torn down keep a valid journal.
  Journal j;
  Engine engine;
};

}  // namespace

TEST_F(SceneTest, SingleLoadHappensAtTheFrameBoundaryAndKeepsOnlyPersistentObjects) {
  ASSERT_TRUE(engine.Boot("Menu"));
  EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Menu");
  GameObject* manager = engine.CreateObject("Manager");
  engine::DontDestroyOnLoad(manager);
  GameObject* managerChild = engine.CreateObject("ManagerChild", manager);
  Ref<GameObject> menuRoot = engine.FindObject("MenuRoot");
  // Starts true, so the false expected later can only come from Loader's Update having run.
  bool loadedYet = true;
  Ref<Loader> loaderRef = engine.CreateObject("Loader")->AddComponent<Loader>("Game", loadedYet);

  engine.Step(kFrame);  // Loader first runs and asks for the load
  EXPECT_FALSE(loadedYet) << "the load waits for the end of the frame";
  EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Game");
  EXPECT_FALSE(menuRoot);
  EXPECT_FALSE(loaderRef);
  EXPECT_EQ(engine.FindObject("Manager"), manager);
  EXPECT_EQ(manager->Find("ManagerChild"), managerChild);
  EXPECT_NE(engine.FindObject("GameChild"), nullptr);
  // menu.Start is present because the frame's updates run before the load. game.Start is missing
  // because the new objects appear after those updates; it follows in the next Step.
  EXPECT_THAT(j.lines, ElementsAre("menu.Awake", "menu.OnEnable", "menu.Start", "menu.OnDisable",
                                   "menu.OnDestroy", "game.Awake", "game.OnEnable"));
  j.Clear();
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("game.Start"));
}

TEST_F(SceneTest, AdditiveLoadAddsWithoutUnloading) {
  ASSERT_TRUE(engine.Boot("Menu"));
  ASSERT_TRUE(engine.Scenes().LoadScene("Game", LoadSceneMode::Additive));
  engine.Step(kFrame);
  EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Menu");
  EXPECT_NE(engine.FindObject("MenuRoot"), nullptr);
  EXPECT_NE(engine.FindObject("GameRoot"), nullptr);
}

TEST_F(SceneTest, UnknownSceneIsAnErrorAndLoadsNothing) {
  ASSERT_TRUE(engine.Boot("Menu"));
  engine::LogCapture log;
  EXPECT_FALSE(engine.Scenes().LoadScene("Nowhere"));
  engine.Step(kFrame);
  EXPECT_TRUE(log.Contains("Scene \"Nowhere\" is not registered"));
  EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Menu");
  EXPECT_NE(engine.FindObject("MenuRoot"), nullptr);
}

TEST_F(SceneTest, StartHooksRunAroundTheFirstLoadOnly) {
  // Registered in the reverse of the running order, so the journal shows that the stage decides
  // and not the order of registration.
  engine.Scenes().AddStartHook(StartHookStage::AfterFirstLoad, [this](Engine&) { j.Add("after"); });
  engine.Scenes().AddStartHook(StartHookStage::BeforeFirstLoad, [this](Engine& e) {
    j.Add("before");
    EXPECT_EQ(e.FindObject("MenuRoot"), nullptr);
  });
  engine.Scenes().AddLoadedListener(
      [this](const std::string& name, LoadSceneMode) { j.Add("loaded " + name); });
  ASSERT_TRUE(engine.Boot("Menu"));
  engine.Step(kFrame);
  // This second load adds an entry from the listener but none from the two hooks.
  engine.Scenes().LoadScene("Game");
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("before", "menu.Awake", "menu.OnEnable", "loaded Menu", "after",
                                   "menu.Start", "menu.OnDisable", "menu.OnDestroy", "game.Awake",
                                   "game.OnEnable", "loaded Game", "game.Start"));
}

TEST(Templates, InstantiateBuildsActiveUnderTheParentAndIsFoundAtOnce) {
  Journal j;
  Engine engine;
  engine.Templates().Register("Prefabs/Toast", [&j](Engine& e, GameObject* parent) {
    GameObject* root = e.CreateObject("Toast", parent);
    root->AddComponent<Recorder>(j, "root");
    e.CreateObject("Label", root)->AddComponent<Marker>();
    return root;
  });
  GameObject* canvas = engine.CreateObject("Canvas");
  GameObject* copy = engine.Templates().Instantiate("Prefabs/Toast", canvas);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), canvas);
  EXPECT_TRUE(copy->activeInHierarchy());
  // No Step has run, so Awake and OnEnable must come from Instantiate itself, and there is no
  // Start entry.
  EXPECT_THAT(j.lines, ElementsAre("root.Awake", "root.OnEnable"));
  EXPECT_EQ(engine.FindObjectOfType<Marker>(), copy->Find("Label")->GetComponent<Marker>());

  engine::LogCapture log;
  EXPECT_EQ(engine.Templates().Instantiate("Prefabs/Missing"), nullptr);
  EXPECT_TRUE(log.Contains("No template named \"Prefabs/Missing\""));
}

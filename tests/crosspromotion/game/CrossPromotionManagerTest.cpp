/*
 * Runs the whole game with a made-up promotion list and checks the wall of other games that opens
 * by itself: which games it picks, how its carousel moves, and what shows, clicks and installs do
 * to events, weights and stored data. StartWall installs the list, runs an optional hook, boots
 * and waits for the wall; the tests then tap through a test driver, let game time pass and read
 * the manager's state. A second start within one test stands for a new launch that still finds the
 * preferences of the one before. Whatever the boot has to find, such as installed apps, clip files
 * or the language, is set in the hook.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "crosspromotion/ActivityLog.h"
#include "crosspromotion/CrossPromotionManager.h"
#include "crosspromotion/CrossPromotionRemoteSettings.h"
#include "crosspromotion/CrossPromotionWeightManager.h"
#include "crosspromotion/MoreGamesWall.h"
#include "crosspromotion/PromotionAnimation.h"
#include "crosspromotion/PromotionClipCache.h"
#include "engine/device/DeviceServices.h"
#include "engine/locale/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "tests/crosspromotion/game/CrossPromotionFixture.h"
#include "tests/support/TestPaths.h"

namespace crosspromotiontest {
namespace {

struct Game {
  std::string name;
  std::string anim;
  int weight;
};

// Joins the text without escaping, so names must be free of quotes and backslashes. `config` is
// pasted straight after the "English" object and must therefore be empty or begin with a comma.
// {"G2", "Garden", 50} becomes an item whose downloadAndroid is "com.tavlin.G2", the id the tests
// later mark as installed.
std::string ListJson(const std::vector<Game>& games, const std::string& config) {
  std::string items;
  for (const auto& g : games) {
    if (!items.empty()) items += ",";
    items += R"({"name": ")" + g.name + R"(", "anim": ")" + g.anim +
             R"(", "downloadAndroid": "com.tavlin.)" + g.name + R"(", "startWeight": )" +
             std::to_string(g.weight) + "}";
  }
  return R"({"version": 1, "English": {"items": [)" + items + "]}" + config + "}";
}

// Begins with the comma that ListJson relies on. Under these rules a game of weight 50 drops to 49
// when shown and to 44 when it is then clicked.
constexpr const char* kRules = R"(, "config": {"numberOfShownItems": 5, "showWeightToReduce": 1,
    "clickWeightToReduce": 5, "consecutiveShowTimeToMassReduce": 3,
    "consecutiveShowWeightToReduce": 10})";

// Eight games, three of them tied at the top.
const std::vector<Game> kEight = {{"G1", "Nest", 10},    {"G2", "Garden", 50}, {"G3", "Tumble", 30},
                                  {"G4", "DotDash", 50}, {"G5", "Maker", 20},  {"G6", "Nest", 40},
                                  {"G7", "Garden", 50},  {"G8", "Tumble", 5}};

class WallTest : public CrossPromotionTest {
 protected:
  // Starts the game with `listJson` as the built-in list and boots until the wall has opened.
  void StartWall(const std::string& listJson, bool online = true, bool expectWall = true) {
    CrossPromotionDeployment deployment = Deployment();
    deployment.defaultsFolder = DefaultsWith(listJson);
    Start(deployment, online);
    // Runs after Start, when the services exist to be changed, and before Boot, which acts on
    // them. The hook stays set, so a later StartWall in the same test runs it again.
    if (beforeBoot) beforeBoot();
    Boot();
    driver_ = std::make_unique<engine::TestDriver>(Engine(), kFrame);
    // Tests that expect no wall, or hold it back, leave here and do their own waiting.
    if (!expectWall) return;
    // Waiting for auto-advance as well as for the opening gives tests that count seconds a running
    // carousel to count from. A failed ASSERT leaves this helper but not the calling test.
    ASSERT_TRUE(FramesUntil([this] { return Wall().IsOpen() && Wall().IsAutoAdvancing(); }, 300));
  }
  // Dereferences the search result directly, so it needs a started game whose scene holds the
  // manager.
  CrossPromotionManager& Wall() { return *Engine().FindObjectOfType<CrossPromotionManager>(true); }
  CrossPromotionWeightManager& Weights() {
    return *CrossPromotionWeightManager::Instance(Engine());
  }
  std::string OnScreen() {
    // Views carry the name of their game, which is what the tests compare. With no view the
    // placeholder makes a comparison fail readably instead of crashing.
    PromotionAnimationView* view = Wall().currSkeletonGraphic.get();
    return view ? view->gameObject().name() : "<none>";
  }
  std::vector<std::string> WallNames() {
    std::vector<std::string> names;
    for (const auto& item : Wall().itemPromotionalWalls) names.push_back(item.name);
    return names;
  }
  void Click(const std::string& path) {
    const auto outcome = driver_->Click(path);
    ASSERT_TRUE(outcome.ok) << path << ": " << outcome.message;
  }
  // Taps a carousel button and lets the move end.
  void Move(const std::string& button) {
    Click("CrossPromotionView/Card/" + button);
    // Longer than a move takes: the carousel test below finds the buttons unlocked again after the
    // same 0.8 seconds.
    Seconds(0.8);
  }
  std::vector<std::string> Links() {
    auto recorder = std::dynamic_pointer_cast<engine::RecordingLinkLauncher>(
        GameServices::Device().linkLauncher);
    // An empty result also comes back when the launcher in use is not the recording one, so
    // compare against expected links rather than rely on emptiness.
    return recorder ? recorder->launched : std::vector<std::string>{};
  }
  void Save(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    // Draws the interface as it stands at this moment; let any opening or closing movement end
    // before calling.
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "screens";
    fs::create_directories(dir);
    ASSERT_TRUE(renderer->Screenshot(dir / name));
  }

  std::function<void()> beforeBoot;
  std::unique_ptr<engine::TestDriver> driver_;
};

TEST_F(WallTest, ShowsTheHeaviestGamesAndEveryDisplayCountsAsAShow) {
  StartWall(ListJson(kEight, kRules));
  // The three games of weight 50 keep their list order, followed by 40 and 30. That fills the five
  // places, so G5 (20), G1 (10) and G8 (5) stay out.
  EXPECT_EQ(WallNames(), (std::vector<std::string>{"G2", "G4", "G7", "G6", "G3"}));
  EXPECT_EQ(OnScreen(), "G2");
  // The first display, when the wall opens by itself, is a show too.
  EXPECT_EQ(CountEvent("G2_MG_SHOW"), 1);
  EXPECT_EQ(Weights().GetWeight("G2"), 49);

  Move("BtnNext");
  EXPECT_EQ(OnScreen(), "G4");
  EXPECT_EQ(Weights().GetWeight("G4"), 49);
  EXPECT_EQ(CountEvent("G4_MG_SHOW"), 1);
  // Only the game on screen stays once the move has ended.
  EXPECT_EQ(Wall().AnimView->GetComponentsInChildren<PromotionAnimationView>().size(), 1u);
}

TEST_F(WallTest, NextOnTheLastShowsTheFirstAndPreviousOnTheFirstShowsTheLast) {
  StartWall(ListJson(kEight, kRules));
  Move("BtnPrev");
  EXPECT_EQ(OnScreen(), "G3");
  // Indexes count from zero: stepping back from 0 wraps to 4, the last of five games.
  EXPECT_EQ(Wall().currentAnimIndex, 4);
  Move("BtnNext");
  EXPECT_EQ(OnScreen(), "G2");
  EXPECT_EQ(Wall().currentAnimIndex, 0);
  // One show from the opening and one from wrapping round to G2 again.
  EXPECT_EQ(CountEvent("G2_MG_SHOW"), 2);
  // While a game moves in, the carousel buttons are locked.
  Click("CrossPromotionView/Card/BtnNext");
  EXPECT_FALSE(driver_->IsInteractable("CrossPromotionView/Card/BtnNext"));
  EXPECT_FALSE(driver_->IsInteractable("CrossPromotionView/Card/BtnClose"));
  Seconds(0.8);
  EXPECT_TRUE(driver_->IsInteractable("CrossPromotionView/Card/BtnNext"));
}

TEST_F(WallTest, TheCarouselAdvancesByItselfOnlyWhileTheWallIsOpen) {
  StartWall(ListJson(kEight, kRules));
  // The default show time is 15 seconds. At 14.5 the first game must still be there; 1.5 seconds
  // more make 16, past the change.
  Seconds(14.5);
  EXPECT_EQ(OnScreen(), "G2");
  Seconds(1.5);
  EXPECT_EQ(OnScreen(), "G4");

  Click("CrossPromotionView/Card/BtnClose");
  Seconds(0.5);
  EXPECT_FALSE(Wall().IsOpen());
  // Counted after closing, so that the next 60 seconds, enough for four changes, must add no event
  // at all.
  const auto shows = Events().size();
  Seconds(60);
  EXPECT_EQ(Events().size(), shows);
  EXPECT_EQ(OnScreen(), "G4");

  Click(MoreGamesWall::kButtonName);
  Seconds(0.5);
  EXPECT_TRUE(Wall().IsOpen());
  // The wall resumes at G4, where it was closed, and 16 seconds after the tap on the button it has
  // moved one game on, to G7.
  Seconds(15.5);
  EXPECT_EQ(OnScreen(), "G7");
}

TEST_F(WallTest, ATapOpensTheStorePageThroughTheLinkOpener) {
  StartWall(ListJson({{"G2", "Garden", 50}, {"Icon", "Maker", 40}}, kRules));
  Click("CrossPromotionView/Card/BtnLink");
  Move("BtnNext");
  Click("CrossPromotionView/Card/BtnLink");
  // G2 leads to its own store page by package id. The entry named "Icon" leads to the developer
  // page, although ListJson gives it an id too.
  EXPECT_EQ(Links(),
            (std::vector<std::string>{"https://store.tavlin.example/apps/details?id=com.tavlin.G2",
                                      "https://store.tavlin.example/apps/developer?id=Tavlin"}));
  EXPECT_EQ(CountEvent("G2_MG_CLICK"), 1);
  EXPECT_EQ(CountEvent("Icon_MG_CLICK"), 1);
  // One show and one click: 50 - 1 - 5 = 44.
  EXPECT_EQ(Weights().GetWeight("G2"), 50 - 1 - 5);

  // Without a network the click still counts, and nothing is opened.
  GameServices::Device().network->SetReachable(false);
  Click("CrossPromotionView/Card/BtnLink");
  // Still the two links from the taps made while online.
  EXPECT_EQ(Links().size(), 2u);
  EXPECT_EQ(CountEvent("Icon_MG_CLICK"), 2);
  EXPECT_TRUE(log.Contains("No internet connection."));
}

TEST_F(WallTest, AGameInstalledAfterTwoClicksReportsItsInstallAndLeavesTheWall) {
  const std::string list = ListJson({{"G2", "Garden", 50}, {"G4", "DotDash", 40}}, kRules);
  StartWall(list);
  Click("CrossPromotionView/Card/BtnLink");
  Click("CrossPromotionView/Card/BtnLink");
  EXPECT_EQ(CountEvent("G2_MG_CLICK"), 2);

  // Set between the launches, so the clicks are made before the game counts as installed. It also
  // covers the third start below.
  beforeBoot = [] { GameServices::Device().installedApps->SetInstalled("com.tavlin.G2", true); };
  StartWall(list);
  EXPECT_EQ(CountEvent("G2_MG_INSTALL2"), 1);
  EXPECT_EQ(WallNames(), std::vector<std::string>{"G4"});
  // Reads back what the second launch saved: one entry is left, and its click count is zero once
  // the install has been reported.
  const auto stored = ActivityLog::FromJson(GameServices::Prefs().GetString(ActivityLog::kKey));
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->appLogs.size(), 1u);
  EXPECT_EQ(stored->appLogs[0].clickCount, 0);

  // Installed at the next start too: its install is not reported twice.
  StartWall(list);
  EXPECT_EQ(CountEvent("G2_MG_INSTALL2"), 0);
}

// A downloaded animation replaces the built-in one of the same name; a corrupt download falls
// back to the built-in drawing; a game with no animation anywhere is left out.
TEST_F(WallTest, AnimationsComeFromTheDownloadThenTheBuiltInsElseTheGameIsLeftOut) {
  // The files must be in place before the boot, because the clips are checked while the wall is
  // being built.
  beforeBoot = [this] {
    const fs::path folder = DataDir() / "CrossPromotionAnim" / "CrossPromotion";
    const ClipFiles clip = SmallClip(32, 3);
    for (const char* anim : {"Nest", "Rocket"}) {
      fs::create_directories(folder / anim);
      // The folder keeps the spelling of the animation's name, while the files inside are in lower
      // case.
      const std::string lower = anim == std::string("Nest") ? "nest" : "rocket";
      std::ofstream(folder / anim / (lower + ".png"), std::ios::binary) << clip.png;
      std::ofstream(folder / anim / (lower + ".json")) << clip.json;
    }
    fs::create_directories(folder / "Garden");
    // The description beside it is valid, so the unreadable picture alone has to trigger the
    // fallback.
    std::ofstream(folder / "Garden" / "garden.png") << "not a picture";
    std::ofstream(folder / "Garden" / "garden.json") << clip.json;
  };
  StartWall(ListJson({{"Down", "Nest", 50},
                      {"Only", "Rocket", 40},
                      {"Broken", "Garden", 30},
                      {"Ghost", "Ghost", 20}},
                     kRules));
  EXPECT_EQ(WallNames(), (std::vector<std::string>{"Down", "Only", "Broken"}));
  // The width tells the sources apart: 32 is the small clip written above, 300 the built-in
  // drawing.
  auto frameWidth = [this] { return Wall().currSkeletonGraphic->clip->frames.front()->width; };
  EXPECT_EQ(frameWidth(), 32);
  Move("BtnNext");
  EXPECT_EQ(OnScreen(), "Only");
  EXPECT_EQ(frameWidth(), 32);
  EXPECT_EQ(Wall().currSkeletonGraphic->CurrentAnimation(), "action");
  Move("BtnNext");
  EXPECT_EQ(OnScreen(), "Broken");
  EXPECT_EQ(frameWidth(), 300);
}

// Clips are read off the main thread: the wall fills when every clip is checked, and a game
// whose clip is still being read moves in and out on time, showing an empty place (no plain
// square) until its clip comes and plays what was asked for meanwhile.
TEST_F(WallTest, TheWallMovesOnWithoutWaitingForAClipStillBeingRead) {
  std::vector<PromotionClipCache::Job> held;
  // Swaps in a cache whose jobs are collected instead of run, so the test decides exactly when a
  // read ends.
  beforeBoot = [this, &held] {
    Engine().SetService(std::make_shared<PromotionClipCache>(
        Engine().MainThread(), [&held](PromotionClipCache::Job job) { held.push_back(job); }));
  };
  auto endReads = [&held] {
    std::vector<PromotionClipCache::Job> jobs;
    // Jobs are moved out first: one that queues another read while running would otherwise grow
    // the vector being looped over.
    jobs.swap(held);
    for (auto& job : jobs) job();
  };
  StartWall(ListJson({{"G2", "Garden", 50}, {"G4", "DotDash", 40}, {"G5", "Nest", 30}}, kRules),
            true, false);
  Seconds(1);
  EXPECT_FALSE(Wall().IsBuilt());
  // One check for each listed game; the wall cannot be built until they have run.
  EXPECT_EQ(held.size(), 3u);
  // Ends the checks only. Reads requested afterwards are collected again, which is why the first
  // view below is still waiting.
  endReads();
  ASSERT_TRUE(FramesUntil([this] { return Wall().IsOpen() && Wall().IsAutoAdvancing(); }, 60));
  EXPECT_EQ(WallNames(), (std::vector<std::string>{"G2", "G4", "G5"}));
  EXPECT_EQ(CountEvent("G2_MG_SHOW"), 1);
  PromotionAnimationView* first = Wall().currSkeletonGraphic.get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsWaitingForClip());
  EXPECT_FALSE(first->GetComponent<engine::UiImage>()->enabled());

  Move("BtnNext");
  EXPECT_EQ(OnScreen(), "G4");
  EXPECT_TRUE(driver_->IsInteractable("CrossPromotionView/Card/BtnNext"));
  PromotionAnimationView* view = Wall().currSkeletonGraphic.get();
  EXPECT_TRUE(view->IsWaitingForClip());
  // The request is remembered without a clip, and the same animation must be playing once the clip
  // arrives.
  EXPECT_EQ(view->CurrentAnimation(), "action");
  endReads();
  // Finished reads are handed over through the main thread, which needs a frame to take them in.
  Frames(1);
  EXPECT_FALSE(view->IsWaitingForClip());
  ASSERT_NE(view->clip, nullptr);
  EXPECT_EQ(view->CurrentAnimation(), "action");
  // Frame numbers run through the whole clip, so "action" begins at its own `from` and not at
  // zero.
  EXPECT_GE(view->CurrentFrame(), view->clip->animations.at("action").from);
  EXPECT_TRUE(view->GetComponent<engine::UiImage>()->enabled());
  EXPECT_NE(view->GetComponent<engine::UiImage>()->Pixels(), nullptr);

  // The carousel keeps its time while the next clip, read ahead, is not there yet.
  Seconds(15.5);
  EXPECT_EQ(OnScreen(), "G5");
  EXPECT_TRUE(Wall().currSkeletonGraphic->IsWaitingForClip());
}

TEST_F(WallTest, WithNoGameToShowTheButtonLeadsNowhere) {
  beforeBoot = [] { GameServices::Device().installedApps->SetInstalled("com.tavlin.G2", true); };
  StartWall(ListJson({{"G2", "Garden", 50}, {"Ghost", "Ghost", 20}}, kRules), true, false);
  Seconds(3);
  // G2 is installed and Ghost has no animation, which leaves nothing to build a wall from.
  EXPECT_FALSE(Wall().IsBuilt());
  Click(MoreGamesWall::kButtonName);
  Seconds(1);
  EXPECT_FALSE(Wall().IsOpen());
  // A list without rules shows five games, and its shows change no weight.
  GameServices::Prefs().DeleteAll();
  std::vector<Game> games;
  // Weights run from 10 down to 4, so N0 is shown first.
  for (int i = 0; i < 7; ++i) games.push_back({"N" + std::to_string(i), "Nest", 10 - i});
  StartWall(ListJson(games, ""));
  EXPECT_EQ(Wall().itemPromotionalWalls.size(), 5u);
  Move("BtnNext");
  // N0 was shown at the opening, yet keeps its 10 because no reduction is configured.
  EXPECT_EQ(Weights().GetWeight("N0"), 10);
}

// The title starts where the language reads from.
TEST_F(WallTest, TheTitleStartsOnTheSideTheLanguageReadsFrom) {
  const struct {
    const char* language;
    engine::TextAlign align;
  } cases[] = {{"en", engine::TextAlign::MiddleLeft}, {"ar", engine::TextAlign::MiddleRight}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Set before the boot so that the wall is built in this language; each case starts the game
    // anew.
    beforeBoot = [&c] { GameServices::Localization().SetCurrentLanguage(c.language); };
    StartWall(ListJson(kEight, kRules));
    engine::GameObject* title = driver_->Find("CrossPromotionView/Card/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->alignment, c.align);
  }
}

// Saves the wall over the start menu for a look (build/<preset>/screens/more-games.png).
TEST_F(WallTest, RendersTheWall) {
  StartWall(ListJson({{"NumberNest", "Nest", 50},
                      {"WordGarden", "Garden", 40},
                      {"TileTumble", "Tumble", 30},
                      {"DotDash", "DotDash", 20}},
                     kRules));
  Seconds(0.5);
  Save("more-games.png");
  Click("CrossPromotionView/Card/BtnClose");
  // Lets the closing end, so the second picture shows the screen without the wall. Neither picture
  // is compared with a reference.
  Seconds(0.6);
  Save("more-games-closed.png");
}

}  // namespace
}  // namespace crosspromotiontest

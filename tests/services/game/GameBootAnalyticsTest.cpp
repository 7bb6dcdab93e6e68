// The service layer inside the game's own start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "boot/GameBoot.h"
#include "core/CoreHooks.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "hosted/analytics/AnalyticsCollector.h"
#include "hosted/analytics/CloudDependencyCheck.h"
#include "services/TavlinRuntimeManager.h"
#include "services/TavlinServiceState.h"

namespace {

// Gives each test a real engine with a fixed seed and a data folder of its own, so the analytics
// log read at the end holds only that test's records.
class GameBootAnalyticsTest : public testing::Test {
 protected:
  GameBootAnalyticsTest() {
    std::random_device device;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("arena-services-boot-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(dataDir_);
    engine::EngineOptions options;
    options.dataDir = dataDir_;
    options.seed = 7;
    engine_ = std::make_unique<engine::Engine>(std::move(options));
    // These fields belong to the process, not to the engine, so values left by an earlier test
    // would otherwise carry over.
    PlayerData::ResetProcessFields();
  }
  ~GameBootAnalyticsTest() override {
    // The engine goes first, because its data folder must not be removed while it is still using
    // it.
    engine_.reset();
    // With an error code remove_all reports a failed clean-up instead of throwing, and an
    // exception leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }

  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace

TEST_F(GameBootAnalyticsTest, BootScreenBuildsTheServiceLayerAndCoreEventsReachTheLog) {
  auto& e = *engine_;
  GameBoot::RegisterGame(e);
  ASSERT_TRUE(e.Boot(GameBoot::kBootScene));
  ASSERT_NE(e.FindObject(TavlinRuntimeManager::kServiceObjectName), nullptr);
  // This frame starts the check, WaitIdle() blocks until it has ended, and the next frame lets the
  // game act on the result.
  e.Step(1.0 / 60);
  TavlinServiceState::DependencyCheck(e).WaitIdle();
  e.Step(1.0 / 60);
  EXPECT_EQ(e.Scenes().ActiveSceneName(), "SceneStartMenu");
  ASSERT_TRUE(TavlinServiceState::Of(e).analytics->IsReady());

  ASSERT_TRUE(CoreHooks::Of(e).logEvent);
  CoreHooks::Of(e).logEvent("btn_SceneStartMenu_Play Button");
  e.Quit();  // the player controller reports the stored difficulty

  auto records = hosted::AnalyticsCollector::ReadLog(dataDir_ / "analytics.jsonl");
  // The start menu reports its screens (and, on a first start, the difficulty choice).
  const size_t screens = std::erase_if(records, [](const auto& record) {
    return record.name == "scene_StartMenu" || record.name == "Scene_StartMenu" ||
           record.name == "Scene_FirstChooseDifficultyMenu" || record.name == "screen_shown";
  });
  EXPECT_GE(screens, 2u);
  // The back-end login the start menu starts publishes the stored rating once.
  const std::string rating = "elo_" + std::to_string(PlayerData::LoadElo());
  EXPECT_EQ(std::erase_if(records, [&](const auto& record) { return record.name == rating; }), 1u);
  // Stops the test here if the count is wrong, since the lines below index both records.
  ASSERT_EQ(records.size(), 2u);
  // The event was sent with a space in "Play Button" and is logged without it.
  EXPECT_EQ(records[0].name, "btn_SceneStartMenu_PlayButton");
  EXPECT_EQ(records[1].name, "Difficulty");
  EXPECT_EQ(records[1].parameters,
            (std::vector<hosted::AnalyticsParameter>{
                {"difficulty_level", std::int64_t{PlayerData::LoadDifficulty()}}}));
}

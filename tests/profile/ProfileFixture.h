#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/GameBoot.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/UiSystem.h"
#include "match/ModeAssets.h"
#include "tests/core/CoreFixture.h"

namespace profiletest {

// A booted game on the start menu (a band already chosen, so no first-start panel), played
// through the engine's test driver.
class ProfileTest : public coretest::CoreTest {
 protected:
  ProfileTest() : driver_(Engine()) { GameBoot::RegisterGame(Engine()); }
  ~ProfileTest() override { ModeAssets::ClearCache(); }

  void Boot() {
    GameServices::Prefs();
    if (!PlayerData::CheckIfDifficultyExists()) PlayerData::SaveDifficulty(0);
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Frames(3);
  }
  engine::TestDriver& Driver() { return driver_; }
  void Click(const std::string& path) {
    const auto outcome = driver_.Click(path);
    ASSERT_TRUE(outcome.ok) << path << ": " << outcome.message;
    Frames(3);
  }
  std::string Read(const std::string& path) {
    return driver_.ReadText(path).value_or("<missing " + path + ">");
  }
  bool Active(const std::string& path) { return driver_.IsActive(path); }
  std::string Scene() { return Engine().Scenes().ActiveSceneName(); }

  // Renders the frame as it stands to build/<preset>/screens/<name>.
  void Save(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = std::filesystem::path(ARENA_TEST_BINARY_DIR) / "screens";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(renderer->Screenshot(dir / name));
  }

 private:
  engine::TestDriver driver_;
};

}  // namespace profiletest

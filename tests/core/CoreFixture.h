/*
 * Gives a test a temporary data folder and a headless engine built on it. The test moves time
 * itself through Frame and Frames, so nothing advances between calls. The constructor also resets
 * static game state, which outlives an engine and would otherwise carry over from an earlier test
 * in the same process.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/locale/Localization.h"

namespace coretest {

// A fresh engine with its own data folder and a fixed seed: fresh stores, fresh managers and
// hand-over fields back at their start values.
class CoreTest : public testing::Test {
 protected:
  CoreTest() {
    std::random_device device;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("arena-core-" + std::to_string(device()) + "-" + std::to_string(device()));
    std::filesystem::create_directories(dataDir_);
    engine::EngineOptions options;
    options.dataDir = dataDir_;
    options.seed = 1234;
    options.headless = true;
    engine_ = std::make_unique<engine::Engine>(std::move(options));
    PlayerData::ResetProcessFields();
    GameConfig::SCREEN_DPI = 0.0f;
  }

  ~CoreTest() override {
    // The engine goes first, while its folder still exists. The error_code overload keeps a failed
    // removal from throwing, which would end the process from inside a destructor.
    engine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }

  engine::Engine& Engine() { return *engine_; }
  const std::filesystem::path& DataDir() const { return dataDir_; }
  void Frame(double dt = 1.0 / 60.0) { engine_->Step(dt); }
  void Frames(int count, double dt = 1.0 / 60.0) {
    for (int i = 0; i < count; ++i) engine_->Step(dt);
  }
  void SetLanguage(const std::string& code) {
    GameServices::Localization().SetCurrentLanguage(code);
  }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace coretest

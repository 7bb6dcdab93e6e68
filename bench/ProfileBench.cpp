// The profile screens' costs: entering the statistics screen (every statistic read from the
// stores and laid out), a frame of the open profile and settings screen drawn by the software
// renderer, and the quarter turn of a camera shot.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "boot/GameBoot.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "profile/WebcamPicture.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A fresh game on its own data folder, booted to the start menu.
class Game {
 public:
  Game() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::SetEnabled(false);
    std::random_device device;
    dir_ = std::filesystem::temp_directory_path() / ("arena-bench-" + std::to_string(device()));
    engine::EngineOptions options;
    options.dataDir = dir_;
    options.seed = 7;
    options.headless = true;
    engine_ = std::make_unique<engine::Engine>(std::move(options));
    PlayerData::ResetProcessFields();
    GameBoot::RegisterGame(*engine_);
    engine_->Boot(GameBoot::kBootScene);
    PlayerData::SaveDifficulty(0);
    for (int i = 0; i < 10; ++i) engine_->Step(kFrame);
  }
  ~Game() {
    engine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  engine::Engine& Engine() { return *engine_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Engine> engine_;
};

void BM_StatisticScreenLoad(benchmark::State& state) {
  Game game;
  const std::string scene = SceneEnums::GetSceneString(SceneEnums::SceneID::SceneStatistic);
  for (auto _ : state) {
    game.Engine().Scenes().LoadScene(scene);
    game.Engine().Step(kFrame);  // the cards and the chart are filled on their first run
    game.Engine().Step(kFrame);
  }
}
BENCHMARK(BM_StatisticScreenLoad)->Unit(benchmark::kMillisecond);

void BM_ProfileScreenStepAndDraw(benchmark::State& state) {
  Game game;
  engine::Popups::Of(game.Engine()).Show("Settings", true);
  for (int i = 0; i < 5; ++i) game.Engine().Step(kFrame);
  auto renderer = engine::Renderer::CreateOffscreen();
  engine::UiSystem& ui = engine::UiSystem::Of(game.Engine());
  ui.RenderFrame(*renderer);  // lays out and renders every text once
  for (auto _ : state) {
    game.Engine().Step(kFrame);
    ui.RenderFrame(*renderer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProfileScreenStepAndDraw)->Unit(benchmark::kMillisecond);

void BM_CameraShotQuarterTurn(benchmark::State& state) {
  engine::Image shot;
  shot.width = 1280;
  shot.height = 720;
  shot.rgba.assign(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 4, 128);
  for (auto _ : state) {
    engine::Image turned = WebcamPicture::RotateTexture(shot, false);
    benchmark::DoNotOptimize(turned.rgba.data());
  }
}
BENCHMARK(BM_CameraShotQuarterTurn)->Unit(benchmark::kMillisecond);

}  // namespace

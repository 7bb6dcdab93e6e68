// A frame of the multiple-choice training screen in the middle of a question: the engine step
// alone (match rules, HUD, timer, tweens), and the step with the frame drawn by the software
// renderer at the design resolution.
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
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "match_screens/BaseUI.h"
#include "match_screens/ResultButton.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A fresh game on its own data folder, with the training screen past its countdown.
class TrainingScreen {
 public:
  TrainingScreen() {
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
    engine_->Scenes().LoadScene(
        SceneEnums::GetSceneString(SceneEnums::SceneID::SceneTrainingMultipleChoice));
    for (int i = 0; i < 6 * 60; ++i) engine_->Step(kFrame);
  }
  ~TrainingScreen() {
    engine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  engine::Engine& Engine() { return *engine_; }
  bool QuestionShown() {
    auto* hud = engine_->FindObjectOfType<BaseUI>();
    return hud && !hud->ListResultView.empty() && hud->ListResultView.front();
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Engine> engine_;
};

void BM_TrainingScreenStep(benchmark::State& state) {
  TrainingScreen screen;
  if (!screen.QuestionShown()) state.SkipWithError("no question on the screen");
  for (auto _ : state) {
    screen.Engine().Step(kFrame);
    benchmark::ClobberMemory();
  }
}
// 20 seconds of play, well inside the 90 seconds of the match.
BENCHMARK(BM_TrainingScreenStep)->Unit(benchmark::kMicrosecond)->Iterations(1200);

void BM_TrainingScreenStepAndDraw(benchmark::State& state) {
  TrainingScreen screen;
  if (!screen.QuestionShown()) state.SkipWithError("no question on the screen");
  auto renderer = engine::Renderer::CreateOffscreen();
  engine::UiSystem& ui = engine::UiSystem::Of(screen.Engine());
  ui.RenderFrame(*renderer);  // lays out and renders every text once
  for (auto _ : state) {
    screen.Engine().Step(kFrame);
    ui.RenderFrame(*renderer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TrainingScreenStepAndDraw)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

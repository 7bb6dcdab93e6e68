// The cost of a rendered share: drawing the 1920 x 1080 result picture off screen (the frame
// it happens in takes that much longer) and encoding it as PNG before it is written.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/GameBoot.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/PngCodec.h"
#include "engine/ui/Text.h"
#include "match_screens/ImageShare.h"

namespace {

// A fresh game on its own data folder with the result picture filled as after a training.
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
    engine_->Step(1.0 / 60.0);
    ImageShare& share = ImageShare::Instance();
    share.CreateBasic("Training", "True or False");
    if (engine::Text* score = share.score.get()) score->text = "<b>27</b>";
  }
  ~Game() {
    engine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Engine> engine_;
};

void BM_RenderResultPicture(benchmark::State& state) {
  Game game;
  ImageShare& share = ImageShare::Instance();
  for (auto _ : state) {
    auto picture = share.TakeTexture();
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_RenderResultPicture)->Unit(benchmark::kMillisecond);

void BM_EncodeResultPicture(benchmark::State& state) {
  Game game;
  const auto picture = ImageShare::Instance().TakeTexture();
  if (!picture) {
    state.SkipWithError("no picture");
    return;
  }
  for (auto _ : state) {
    auto bytes = engine::EncodePng(*picture);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_EncodeResultPicture)->Unit(benchmark::kMillisecond);

}  // namespace

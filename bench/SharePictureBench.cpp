// The cost of a rendered share: drawing the 1920 x 1080 result picture off screen (at once,
// BM_RenderResultPicture; the game spreads it over a few frames) and encoding it as PNG before
// it is written. The encoding runs on a worker thread: BM_ShareFrame is what the frames that
// draw the picture cost the main thread, BM_ShareToTheFile the whole way to the written file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "boot/GameBoot.h"
#include "core/GameText.h"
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
  explicit Game(bool filled = true) {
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
    // The texts are loaded, as they are by the time a result screen shows.
    GameText::Translate("Text_desc_share", false);
    if (!filled) return;
    ImageShare& share = ImageShare::Instance();
    share.CreateBasic("Training", "True or False");
    if (engine::Text* score = share.score.get()) score->text = "<b>27</b>";
  }
  engine::Engine& Engine() { return *engine_; }
  ~Game() {
    engine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Engine> engine_;
};

// One frame of the game, its length in milliseconds; then 2 ms of real time outside the timing,
// in which the share's workers run as they do between the frames of the game.
double TimedFrame(Game& game, benchmark::State& state) {
  const auto start = std::chrono::steady_clock::now();
  game.Engine().Step(1.0 / 60.0);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  state.PauseTiming();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  state.ResumeTiming();
  return ms;
}

// The first share of the game, asked for inside a frame as the share button asks: every
// frame from that one until the picture is handed to the worker, with what is made once (the
// background, the large glyphs, the picture's renderer and its textures). Registered first, so
// that nothing before it in the process has made any of that; run the program again for
// another measurement.
void BM_FirstShareFrames(benchmark::State& state) {
  double longestMs = 0;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Game game(false);
    state.ResumeTiming();
    ImageShare& share = ImageShare::Instance();
    game.Engine().Scheduler().Delay(0,
                                    [&share] { share.CreateOfflineScreen(42, "Addition", true); });
    bool asked = false;
    for (frames = 0;
         frames < 600 && (!asked || share.pictureState() == ImageShare::PictureState::Rendering);
         ++frames) {
      longestMs = std::max(longestMs, TimedFrame(game, state));
      asked = asked || share.pictureState() != ImageShare::PictureState::None;
    }
    state.PauseTiming();
    while (share.IsPictureBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (share.pictureState() != ImageShare::PictureState::Written)
      state.SkipWithError("not written");
    state.ResumeTiming();
  }
  state.counters["longestFrameMs"] = longestMs;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_FirstShareFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// The main thread's part of a share: the frames whose ends draw the picture, a part each, and
// hand it to the worker; the counter is the longest of them. The frames are a little apart in
// real time, as in the game, for the worker that makes the renderer; the waits and the
// worker's encoding are left out of the timing.
void BM_ShareFrame(benchmark::State& state) {
  Game game;
  ImageShare& share = ImageShare::Instance();
  double longestMs = 0;
  for (auto _ : state) {
    share.TakeScreenshot();
    for (int frame = 0; frame < 600 && share.pictureState() == ImageShare::PictureState::Rendering;
         ++frame) {
      longestMs = std::max(longestMs, TimedFrame(game, state));
    }
    state.PauseTiming();
    if (share.pictureState() == ImageShare::PictureState::Rendering) {
      state.SkipWithError("not drawn");
      break;
    }
    while (share.IsPictureBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.ResumeTiming();
  }
  state.counters["longestFrameMs"] = longestMs;
}
BENCHMARK(BM_ShareFrame)->Unit(benchmark::kMillisecond);

// The same two frames without a share, to set BM_ShareFrame against.
void BM_TwoFramesWithoutShare(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    game.Engine().Step(1.0 / 60.0);
    game.Engine().Step(1.0 / 60.0);
  }
}
BENCHMARK(BM_TwoFramesWithoutShare)->Unit(benchmark::kMillisecond);

void BM_ShareToTheFile(benchmark::State& state) {
  Game game;
  ImageShare& share = ImageShare::Instance();
  for (auto _ : state) {
    share.TakeScreenshot();
    while (share.pictureState() == ImageShare::PictureState::Rendering) {
      game.Engine().Step(1.0 / 60.0);
    }
    while (share.IsPictureBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (share.pictureState() != ImageShare::PictureState::Written) state.SkipWithError("not written");
}
BENCHMARK(BM_ShareToTheFile)->Unit(benchmark::kMillisecond);

}  // namespace

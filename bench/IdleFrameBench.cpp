// Seconds of the windowed main loop on a manual clock, drawn by the software renderer at the
// default window size (405 x 720): the start menu left alone (the "more games" wall and its
// carousel moving), a training match, and each main screen. Each iteration is one second of
// the game; the counters say how many frames ran and were drawn in it, how many pixels were
// redrawn, and the longest frame (step and draw) in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "boot/GameBoot.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "crosspromotion/CrossPromotionManager.h"
#include "crosspromotion/CrossPromotionRemoteSettings.h"
#include "crosspromotion/CrossPromotionState.h"
#include "crosspromotion/PromotionAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainLoop.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"
#include "match_screens/ImageShare.h"
#include "menus/UIController.h"

namespace {

constexpr int kWindowWidth = 405;
constexpr int kWindowHeight = 720;

// The window's side of the loop, drawing into memory: only what changed is redrawn.
class MemoryHost : public engine::FrameHost {
 public:
  MemoryHost() {
    const auto box = engine::Letterbox::FitPixels(kWindowWidth, kWindowHeight);
    renderer_ = engine::Renderer::CreateOffscreen(static_cast<int>(box.area.w),
                                                  static_cast<int>(box.area.h), box.scale);
  }
  bool PollEvents(engine::Engine& engine) override {
    frameStart_ = std::chrono::steady_clock::now();
    return engine.Time().Monotonic() < until_;
  }
  void Present(engine::Engine& engine) override {
    const auto drawStart = std::chrono::steady_clock::now();
    stepMs += std::chrono::duration<double, std::milli>(drawStart - frameStart_).count();
    // UiSystem::RenderChanges in its two halves: laying out and recording, then redrawing.
    renderer_->BeginFrame();
    engine::UiSystem::Of(engine).Draw(*renderer_);
    const auto recorded = std::chrono::steady_clock::now();
    const auto& damage = renderer_->EndFrame(engine::Renderer::Redraw::Changes);
    changed_ = !damage.Empty();
    ++frames;
    if (changed_) ++drawn;
    pixels += static_cast<double>(damage.Area());
    const auto end = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - frameStart_).count();
    const double drawPart = std::chrono::duration<double, std::milli>(end - drawStart).count();
    if (frames == 1) firstMs = ms;
    if (frames > 1) longestLaterMs = std::max(longestLaterMs, ms);
    if (ms > longestMs) {
      longestMs = ms;
      longestDrawMs = drawPart;
      longestRedrawMs = std::chrono::duration<double, std::milli>(end - recorded).count();
    }
    drawMs += drawPart;
  }
  bool PresentedChange() const override { return changed_; }

  // The longest frame since the reset, with its drawing part, kept in `keptMs` and
  // `keptDrawMs` when longer than what they hold.
  void KeepLongest(double& keptMs, double& keptDrawMs) const {
    if (longestMs <= keptMs) return;
    keptMs = longestMs;
    keptDrawMs = longestDrawMs;
  }

  void RunUntil(double monotonic) { until_ = monotonic; }
  void Reset() {
    frames = drawn = 0;
    pixels = longestMs = longestDrawMs = longestRedrawMs = stepMs = drawMs = 0;
    firstMs = longestLaterMs = 0;
  }

  uint64_t frames = 0;
  uint64_t drawn = 0;
  double pixels = 0;
  double longestMs = 0;
  double longestDrawMs = 0;    // the drawing part of the longest frame
  double longestRedrawMs = 0;  // of which redrawing the changed pixels
  double stepMs = 0;           // in the engine's frames
  double drawMs = 0;           // laying out, recording, comparing and redrawing
  double firstMs = 0;          // the first frame since the reset
  double longestLaterMs = 0;   // the longest of the frames after it

 private:
  std::unique_ptr<engine::Renderer> renderer_;
  std::chrono::steady_clock::time_point frameStart_;
  double until_ = 0;
  bool changed_ = true;
};

// A fresh game on its own data folder. Its clock moves only when the loop waits, or, on real
// time, is the system's: frames then come at their real pace, so what the game hands to threads
// of its own runs beside the frames as it does in play.
class Game {
 public:
  enum class Clock { Manual, RealTime };
  explicit Game(Clock clock = Clock::Manual) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::SetEnabled(false);
    std::random_device device;
    dir_ = std::filesystem::temp_directory_path() / ("arena-bench-" + std::to_string(device()));
    engine::EngineOptions options;
    if (clock == Clock::Manual) {
      clock_ = std::make_shared<engine::ManualClock>();
      clock_->SetFollowFrames(false);
      options.clock = clock_;
    } else {
      options.clock = std::make_shared<engine::SystemClock>();
    }
    options.dataDir = dir_;
    options.seed = 7;
    options.headless = true;
    engine_ = std::make_unique<engine::Engine>(std::move(options));
    host_ = std::make_shared<MemoryHost>();
    engine_->SetService<engine::FrameHost>(host_);
    PlayerData::ResetProcessFields();
    GameBoot::RegisterGame(*engine_);
    CrossPromotionState::Configure(*engine_, CrossPromotionDeployment::ForGame(dir_));
  }
  ~Game() {
    engine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  engine::Engine& Engine() { return *engine_; }
  MemoryHost& Host() { return *host_; }

  // Runs the windowed loop for `seconds` of the game's time.
  void Run(double seconds) {
    host_->RunUntil((clock_ ? clock_->Monotonic() : engine_->Time().Monotonic()) + seconds);
    engine::MainLoopOptions loop;
    loop.fixedStep = false;
    if (clock_) {
      loop.wait = [this](double s) { clock_->Advance(s); };
      loop.idleWait = loop.wait;
    }
    engine::RunMainLoop(*engine_, loop);
  }
  // Runs until `done` holds, at most `limit` seconds; whether it held.
  template <typename Pred>
  bool RunUntil(Pred done, double limit) {
    const double end = engine_->Time().Monotonic() + limit;
    while (!done() && engine_->Time().Monotonic() < end) Run(0.05);
    return done();
  }
  void Load(SceneEnums::SceneID scene) {
    engine_->Scenes().LoadScene(SceneEnums::GetSceneString(scene));
  }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<engine::ManualClock> clock_;  // null on real time
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<MemoryHost> host_;
};

void Report(benchmark::State& state, const MemoryHost& host) {
  const auto avg = benchmark::Counter::kAvgIterations;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(host.frames), avg);
  state.counters["drawn"] = benchmark::Counter(static_cast<double>(host.drawn), avg);
  state.counters["redrawnPixels"] = benchmark::Counter(host.pixels, avg);
  state.counters["longestFrameMs"] = host.longestMs;
  state.counters["stepMs"] = benchmark::Counter(host.stepMs, avg);
  state.counters["drawMs"] = benchmark::Counter(host.drawMs, avg);
}

// The start menu as it first comes up, left alone: CPU time per second of it. (The clock here
// runs far ahead of real time, so work the game hands to threads of its own, such as reading
// the wall's next clip ahead, may not be done when the frame that needs it comes.)
void BM_IdleStartMenuSecond(benchmark::State& state) {
  Game game;
  if (!game.Engine().Boot(GameBoot::kBootScene)) state.SkipWithError("no boot scene");
  // The menu settles: popups open, and the wall fills once the cloud part (some of it on
  // threads of its own, in real time) has its settings.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  game.Run(5.0);
  // A first start: its first frame is start-up (the first-frame figure of the start time); every
  // frame after it, the start menu's build and the wall's filling among them, counts like a
  // frame of any screen.
  const double firstFrameMs = game.Host().firstMs;
  const double laterFrameMs = game.Host().longestLaterMs;
  while (!game.Engine().FindObjectOfType<PromotionAnimationView>() &&
         std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    game.Run(0.1);
  }
  if (!game.Engine().FindObjectOfType<PromotionAnimationView>()) {
    state.SkipWithError("the wall did not open");
  }
  game.Run(2.0);
  game.Host().Reset();
  for (auto _ : state) game.Run(1.0);
  Report(state, game.Host());
  state.counters["firstStartFirstFrameMs"] = firstFrameMs;
  state.counters["firstStartLongestLaterFrameMs"] = laterFrameMs;
}
BENCHMARK(BM_IdleStartMenuSecond)->Unit(benchmark::kMillisecond)->Iterations(20);

// --- the "more games" wall in real time ----------------------------------------------------

CrossPromotionManager* Wall(engine::Engine& engine) {
  return engine.FindObjectOfType<CrossPromotionManager>(true);
}

// Whether the wall is open with its game's animation on show.
bool WallShowsAGame(engine::Engine& engine) {
  CrossPromotionManager* wall = Wall(engine);
  if (!wall || !wall->IsOpen()) return false;
  const PromotionAnimationView* view = wall->currSkeletonGraphic.get();
  return view && view->clip;
}

// The longest frames of the start menu in real time while the wall fills and while it moves
// on. Each iteration is a fresh game:
// - fill: from the frame in which the wall's settings are ready (the wall starts filling)
//   until the wall has opened and shows its first game, and half a second more;
// - move: the wall moving on to each of its games in turn, a tap on "next" every 0.8 s.
void BM_WallRealTime(benchmark::State& state) {
  double fillMs = 0, fillDrawMs = 0, moveMs = 0, moveDrawMs = 0;
  for (auto _ : state) {
    Game game(Game::Clock::RealTime);
    if (!game.Engine().Boot(GameBoot::kBootScene)) {
      state.SkipWithError("no boot scene");
      return;
    }
    auto settingsReady = [&] {
      const auto* settings = CrossPromotionRemoteSettings::Instance(game.Engine());
      return settings && settings->Initialized;
    };
    // One frame at a time until the settings are ready; that frame is the fill's first.
    const double giveUp = game.Engine().Time().Monotonic() + 20.0;
    while (game.Engine().Time().Monotonic() < giveUp) {
      game.Host().Reset();
      game.Run(0.001);
      if (settingsReady()) {
        game.Host().KeepLongest(fillMs, fillDrawMs);
        break;
      }
    }
    game.Host().Reset();
    if (!game.RunUntil([&] { return WallShowsAGame(game.Engine()); }, 20.0)) {
      state.SkipWithError("the wall did not open");
      return;
    }
    game.Run(0.5);
    game.Host().KeepLongest(fillMs, fillDrawMs);

    CrossPromotionManager* wall = Wall(game.Engine());
    const auto games = wall->itemPromotionalWalls.size();
    game.Host().Reset();
    engine::Ref<CrossPromotionManager> ref(wall);
    for (std::size_t i = 0; i < games; ++i) {
      // The tap lands in a frame, as input does.
      game.Engine().PostToMainThread([ref] {
        if (CrossPromotionManager* m = ref.get()) m->NextGame();
      });
      game.Run(0.8);
    }
    game.Host().KeepLongest(moveMs, moveDrawMs);
  }
  state.counters["fillLongestFrameMs"] = fillMs;
  state.counters["fillLongestDrawMs"] = fillDrawMs;
  state.counters["moveLongestFrameMs"] = moveMs;
  state.counters["moveLongestDrawMs"] = moveDrawMs;
}
BENCHMARK(BM_WallRealTime)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A second of a multiple-choice training match with its clock running.
void BM_TrainingMatchSecond(benchmark::State& state) {
  Game game;
  game.Load(SceneEnums::SceneID::SceneTrainingMultipleChoice);
  game.Run(6.0);  // past the countdown
  game.Host().Reset();
  for (auto _ : state) game.Run(1.0);
  Report(state, game.Host());
}
BENCHMARK(BM_TrainingMatchSecond)->Unit(benchmark::kMillisecond)->Iterations(20);

// Each main screen: its first three seconds (loading included), then a second at rest. The
// counters name the longest frame of each screen's load on its first visit (a later visit
// finds pictures and text already made), and the longest at rest over all screens. The game is
// a first start, booted as the program boots it: the start menu's figure leaves out the
// program's first frame (start-up, the first-frame figure of the start time). The start menu
// comes with the difficulty panel, which is closed before the other screens as a player closes
// it (it would otherwise stay over each of them).
void BM_MainScreensSecond(benchmark::State& state) {
  using SceneEnums::SceneID;
  const std::pair<SceneID, const char*> scenes[] = {
      {SceneID::SceneStartMenu, "startMenu"},
      {SceneID::SceneTrainingSelect, "trainingSelect"},
      {SceneID::SceneTwoPlayerSelect, "twoPlayerSelect"},
      {SceneID::SceneOnlineSelect, "onlineSelect"},
      {SceneID::SceneTrainingMultipleChoice, "trainingMatch"},
      {SceneID::SceneGameOverTraining, "result"},
      {SceneID::SceneStatistic, "statistics"},
      {SceneID::SceneFriend, "friends"},
      {SceneID::SceneLeaderboard, "leaderboard"},
      {SceneID::SceneTrainingTrueFalse, "trueFalseMatch"},
      {SceneID::SceneTwoPlayerTrueFalse, "twoPlayerMatch"},
      {SceneID::SceneTrainingMinigame2048, "2048"}};
  Game game;
  double worstLoadMs = 0, worstMs = 0;
  std::string worstScreen;
  bool first = true;
  for (auto _ : state) {
    for (const auto& [scene, name] : scenes) {
      game.Host().Reset();
      const bool boot = first && scene == SceneID::SceneStartMenu;
      if (boot) {
        if (!game.Engine().Boot(GameBoot::kBootScene)) {
          state.SkipWithError("no boot scene");
          return;
        }
      } else {
        game.Load(scene);
      }
      game.Run(3.0);
      const double loadMs = boot ? game.Host().longestLaterMs : game.Host().longestMs;
      worstLoadMs = std::max(worstLoadMs, loadMs);
      if (first) {
        state.counters[name] = loadMs;
        state.counters[std::string(name) + "Draw"] = game.Host().longestDrawMs;
        state.counters[std::string(name) + "Redraw"] = game.Host().longestRedrawMs;
      }
      game.Host().Reset();
      game.Run(1.0);
      if (game.Host().longestMs > worstMs) {
        worstMs = game.Host().longestMs;
        worstScreen = SceneEnums::GetSceneString(scene);
      }
      if (scene == SceneID::SceneStartMenu) {
        if (UIController* panels = UIController::Instance()) panels->Init();
      }
    }
    first = false;
  }
  state.counters["longestLoadingFrameMs"] = worstLoadMs;
  state.counters["longestFrameMs"] = worstMs;
  state.SetLabel("longest at rest: " + worstScreen);
}
BENCHMARK(BM_MainScreensSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

// The settings popup opened on the start menu: the longest frame while it comes up.
void BM_SettingsPopup(benchmark::State& state) {
  Game game;
  game.Load(SceneEnums::SceneID::SceneStartMenu);
  game.Run(3.0);
  UIController* controller = UIController::Instance();
  if (!controller) {
    state.SkipWithError("no popup controller");
    return;
  }
  double longest = 0, draw = 0;
  for (auto _ : state) {
    game.Host().Reset();
    controller->ShowOptions();
    game.Run(1.5);
    game.Host().KeepLongest(longest, draw);
    controller->Init();
    game.Run(1.0);
  }
  state.counters["longestFrameMs"] = longest;
  state.counters["longestDrawMs"] = draw;
}
BENCHMARK(BM_SettingsPopup)->Unit(benchmark::kMillisecond)->Iterations(3);

// The result screen asking for the shared picture (1920 x 1080, written as PNG): the longest
// frame until the file is written, and how long that took.
void BM_SharePictureFrame(benchmark::State& state) {
  Game game;
  game.Load(SceneEnums::SceneID::SceneGameOverTraining);
  game.Run(3.0);
  double longest = 0, draw = 0, wallMs = 0;
  for (auto _ : state) {
    game.Host().Reset();
    const auto start = std::chrono::steady_clock::now();
    ImageShare& share = ImageShare::Instance();
    // Asked for inside a frame, as the share button asks.
    game.Engine().Scheduler().Delay(0,
                                    [&share] { share.CreateOfflineScreen(42, "Addition", true); });
    game.Run(1.0 / 60);
    while (share.IsPictureBusy()) {
      game.Run(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    wallMs = std::max(
        wallMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
    if (share.pictureState() != ImageShare::PictureState::Written) {
      state.SkipWithError("the picture was not written");
      return;
    }
    game.Host().KeepLongest(longest, draw);
  }
  state.counters["longestFrameMs"] = longest;
  state.counters["longestDrawMs"] = draw;
  state.counters["writtenAfterMs"] = wallMs;
}
BENCHMARK(BM_SharePictureFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

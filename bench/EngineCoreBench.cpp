// Hot paths of the engine core: a frame of many components, many waiting routines, tweens.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Does almost nothing per frame, so the time measured is mainly the engine's own cost of updating
// a component. It is also the type searched for in the lookup benchmark.
class Spinner : public engine::Component {
 public:
  void Update() override { transform().localRotation += 1.0f; }
};

// Never finishes. With a wait of 1e9 seconds and frames of 1/60 s it would take 6e10 frames to
// wake, so the routines stay waiting throughout a run.
engine::Routine Waiter(double seconds) {
  for (;;) co_await engine::Wait(seconds);
}

void BM_FrameOf1000Components(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < 1000; ++i) engine.CreateObject("o")->AddComponent<Spinner>();
  engine.Step(kFrame);  // first runs
  for (auto _ : state) engine.Step(kFrame);
}
BENCHMARK(BM_FrameOf1000Components)->Unit(benchmark::kMicrosecond);

void BM_FrameWith10000WaitingRoutines(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < 10000; ++i) {
    engine.Scheduler().Start(Waiter(1e9), i % 2 ? "EVEN" : "ODD");
  }
  engine.Step(kFrame);  // each reaches its wait
  for (auto _ : state) engine.Step(kFrame);
}
BENCHMARK(BM_FrameWith10000WaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_PauseAndResume5000RoutinesByTag(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < 10000; ++i) {
    // Odd i gets the tag EVEN and even i gets ODD; what matters is the equal split, 5000 routines
    // under each tag.
    engine.Scheduler().Start(Waiter(1e9), i % 2 ? "EVEN" : "ODD");
  }
  engine.Step(kFrame);
  for (auto _ : state) {
    // The pair undoes itself, so each iteration starts with the same routines running.
    engine.Scheduler().Pause("EVEN");
    engine.Scheduler().Resume("EVEN");
  }
}
BENCHMARK(BM_PauseAndResume5000RoutinesByTag)->Unit(benchmark::kMicrosecond);

void BM_FrameWith1000Tweens(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < 1000; ++i) {
    // The huge duration keeps the tweens from ending during the run, which would make later frames
    // cheaper.
    engine.Tweens().Move(*engine.CreateObject("o"), {100, 100, 0}, 1e9f);
  }
  for (auto _ : state) engine.Step(kFrame);
}
BENCHMARK(BM_FrameWith1000Tweens)->Unit(benchmark::kMicrosecond);

void BM_FindObjectOfTypeAmong1000(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < 1000; ++i) engine.CreateObject("o")->AddComponent<engine::Component>();
  // Created after 1000 components that do not match, so a search in creation order has to pass all
  // of them first.
  engine.CreateObject("last")->AddComponent<Spinner>();
  for (auto _ : state) benchmark::DoNotOptimize(engine.FindObjectOfType<Spinner>());
}
BENCHMARK(BM_FindObjectOfTypeAmong1000)->Unit(benchmark::kMicrosecond);

}  // namespace

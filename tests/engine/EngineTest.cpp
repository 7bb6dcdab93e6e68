/*
 * Drives whole Engine instances by hand and checks what they report from outside: scaled and real
 * time, work handed over from other threads, the per-thread current engine, typed services and the
 * main loop. Time moves through Step or through a ManualClock, so no test sleeps. The main-loop
 * tests register a small FrameHost as a service; the loop polls it before a frame, and its answer
 * decides whether the loop goes on. Objects that record results by reference are declared outside
 * the engine's scope, because engine teardown still calls into components.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/MainLoop.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/UiSystem.h"

using engine::Engine;
using engine::EngineOptions;
using engine::ManualClock;
using enginetest::kFrame;
using testing::ElementsAre;

TEST(Time, FramesDriveScaledAndUnscaledTimeAndTheManualClock) {
  auto clock = std::make_shared<ManualClock>();
  clock->SetLocalOffset(std::chrono::hours(2));
  EngineOptions options;
  options.clock = clock;
  Engine engine(options);
  const auto start = engine.Time().UtcNow();
  for (int i = 0; i < 30; ++i) engine.Step(kFrame);
  engine.Time().SetTimeScale(0.5);
  for (int i = 0; i < 30; ++i) engine.Step(kFrame);
  const engine::Time& t = engine.Time();
  // Thirty frames at full speed give 0.5 s and thirty at half speed give 0.25 s, hence 0.75 s
  // scaled against 1.0 s unscaled.
  EXPECT_EQ(t.frameCount(), 60u);
  EXPECT_NEAR(t.unscaledTime(), 1.0, 1e-9);
  EXPECT_NEAR(t.time(), 0.75, 1e-9);
  EXPECT_NEAR(t.deltaTime(), kFrame / 2, 1e-12);
  EXPECT_NEAR(t.unscaledDeltaTime(), kFrame, 1e-12);
  // The manual clock follows the frames by default, so sixty steps move it by one second.
  // duration_cast truncates, so a clock that fell slightly short would read 999.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(t.UtcNow() - start).count(),
            1000);
  EXPECT_EQ(t.LocalNow() - t.UtcNow(), std::chrono::hours(2));

  // An absence: wall and monotonic time move, engine time does not.
  const double monotonic = t.Monotonic();
  clock->Advance(600);
  EXPECT_NEAR(t.Monotonic() - monotonic, 600, 1e-9);
  EXPECT_NEAR(t.unscaledTime(), 1.0, 1e-9);
}

TEST(MainThread, PostedWorkRunsAtTheStartOfTheNextFrameFromAnyThread) {
  Engine engine;
  std::vector<std::string> ran;
  std::thread worker(
      [&engine, &ran] { engine.PostToMainThread([&ran] { ran.push_back("from worker"); }); });
  // Joining here fixes the order of the two posts. The worker only posts; the vector itself is
  // touched later, by the closure that Step runs on this thread.
  worker.join();
  engine.PostToMainThread([&] {
    ran.push_back("second");
    // Work posted during a drain waits for the next frame, so a job that keeps reposting itself
    // cannot hold one frame forever.
    engine.PostToMainThread([&] { ran.push_back("posted while draining"); });
  });
  EXPECT_TRUE(ran.empty());
  engine.Step(kFrame);
  EXPECT_THAT(ran, ElementsAre("from worker", "second"));
  engine.Step(kFrame);
  EXPECT_THAT(ran, ElementsAre("from worker", "second", "posted while draining"));
}

TEST(MainThread, PostingThroughAnExpiredQueueIsANoOp) {
  std::weak_ptr<engine::MainThreadQueue> queue;
  {
    Engine engine;
    queue = engine.MainThread();
    // The temporary shared_ptr is gone after this statement, so the check does not keep the queue
    // alive past the engine.
    ASSERT_TRUE(queue.lock());
  }
  EXPECT_EQ(queue.lock(), nullptr);
}

TEST(EngineTest, CurrentFollowsTheLiveEngineOfThisThread) {
  EXPECT_EQ(Engine::Current(), nullptr);
  {
    Engine outer;
    EXPECT_EQ(Engine::Current(), &outer);
    {
      Engine inner;
      EXPECT_EQ(Engine::Current(), &inner);
    }
    EXPECT_EQ(Engine::Current(), &outer);
    // Starts as non-null so that the null seen afterwards must have been written by the other
    // thread.
    Engine* seenOnOtherThread = &outer;
    std::thread([&] { seenOnOtherThread = Engine::Current(); }).join();
    EXPECT_EQ(seenOnOtherThread, nullptr);
  }
  EXPECT_EQ(Engine::Current(), nullptr);
}

namespace {
struct Storage {
  int value = 7;
};
struct Audio {};

// A tear-down that still reaches a service from OnDestroy.
class UsesService : public engine::Component {
 public:
  explicit UsesService(int& seen) : seen_(seen) {}
  void OnDestroy() override {
    // The result stays 0 if the service is already gone when the component is torn down, and
    // becomes 7 if it is still there.
    if (auto* s = engine().Service<Storage>()) seen_ = s->value;
  }

 private:
  int& seen_;
};

class CountingHost : public engine::FrameHost {
 public:
  // True for polls one to three and false on the fourth, so the loop runs and presents three
  // frames.
  bool PollEvents(Engine&) override { return ++polls <= 3; }
  void Present(Engine&) override { ++presents; }
  int polls = 0;
  int presents = 0;
};

// A window that is minimised at the fourth poll and back at the eighth, and closes after ten.
// Its window events reach the game through the input router, as the real window's do.
class MinimisingHost : public engine::FrameHost {
 public:
  bool PollEvents(Engine& engine) override {
    ++polls;
    if (polls == 4 || polls == 8) {
      engine::InputEvent e;
      e.type =
          polls == 4 ? engine::InputEventType::WindowHidden : engine::InputEventType::WindowShown;
      // The event tells the game, while the flag below answers the loop through IsHidden. Both
      // have to change for the loop to rest with the game already paused.
      engine::UiSystem::Of(engine).Input().Inject(e);
      hidden = polls == 4;
    }
    return polls <= 10;
  }
  void Present(Engine&) override {}
  bool IsHidden() const override { return hidden; }
  int polls = 0;
  bool hidden = false;
};

struct PauseListener : engine::Component {
  std::string log;
  void OnApplicationPause(bool paused) override { log += paused ? "pause " : "resume "; }
};
}  // namespace

TEST(EngineTest, ServicesAreTypedAndOutliveTheObjects) {
  int seen = 0;
  {
    Engine engine;
    EXPECT_EQ(engine.Service<Storage>(), nullptr);
    engine.SetService(std::make_shared<Storage>());
    EXPECT_EQ(engine.Service<Storage>()->value, 7);
    EXPECT_EQ(engine.Service<Audio>(), nullptr);
    // The object is left for the engine's destructor to tear down, which is when OnDestroy looks
    // up the service.
    engine.CreateObject("o")->AddComponent<UsesService>(seen);
  }
  EXPECT_EQ(seen, 7);
}

TEST(MainLoop, RunsTheFrameBudgetOrUntilQuitOrTheHostStops) {
  struct Case {
    const char* name;
    bool withHost;
    std::optional<uint64_t> frames;
    uint64_t expected;
  };
  for (const Case& c : {Case{"budget", false, 60, 60}, Case{"host closes", true, 100, 3}}) {
    SCOPED_TRACE(c.name);
    Engine engine;
    auto host = std::make_shared<CountingHost>();
    // Services are found by type, so the host is registered as FrameHost and not under its own
    // class.
    if (c.withHost) engine.SetService<engine::FrameHost>(host);
    engine::MainLoopOptions loop;
    loop.frames = c.frames;
    EXPECT_EQ(engine::RunMainLoop(engine, loop), c.expected);
    EXPECT_EQ(engine.Time().frameCount(), c.expected);
    if (c.withHost) {
      EXPECT_EQ(host->presents, 3);
    }
  }
  Engine engine;
  engine.Scheduler().Delay(0.5, [&] { engine.Quit(); });
  // At 1/60 s a frame, the 0.5 s timer fires in frame 30, and the frame that asks to quit is still
  // counted.
  EXPECT_EQ(engine::RunMainLoop(engine, {}), 30u);
}

TEST(MainLoop, PacesToTheTargetFrameRateAndRestsWhileMinimisedUnlessRunInBackground) {
  struct Case {
    const char* name;
    bool runInBackground;
    // With -1 the expected rest is 1/60 s; a value of 30 makes it 1/30 s.
    int targetFrameRate;
    uint64_t frames;  // polls 5 to 7 find the window minimised and the game told so
    double frameWait;
  };
  for (const Case& c : {Case{"rests while minimised", false, -1, 7, 1.0 / 60.0},
                        Case{"runs in background", true, -1, 10, 1.0 / 60.0},
                        Case{"paced to 30", true, 30, 10, 1.0 / 30.0}}) {
    SCOPED_TRACE(c.name);
    auto clock = std::make_shared<engine::ManualClock>();
    // Frames no longer move the clock, which leaves the wait callback below as its only source of
    // progress.
    clock->SetFollowFrames(false);
    engine::EngineOptions options;
    options.clock = clock;
    Engine engine(std::move(options));
    engine.Settings().runInBackground = c.runInBackground;
    engine.Settings().targetFrameRate = c.targetFrameRate;
    engine.SetService<engine::FrameHost>(std::make_shared<MinimisingHost>());
    auto* listener = engine.CreateObject("Listener")->AddComponent<PauseListener>();
    std::vector<double> waits;
    engine::MainLoopOptions loop;
    loop.fixedStep = false;
    // Stands in for sleeping: it notes the requested rest and moves the clock by that much, so the
    // loop sees the time pass at once.
    loop.wait = [&](double seconds) {
      waits.push_back(seconds);
      clock->AdvanceMonotonic(seconds);
    };
    // In the resting case polls 1 to 4 and 8 to 10 each give a frame, seven in all. Poll 4 still
    // runs one because that frame delivers the hidden event.
    EXPECT_EQ(engine::RunMainLoop(engine, loop), c.frames);
    EXPECT_EQ(engine.Time().frameCount(), c.frames);
    EXPECT_EQ(listener->log, "pause resume ");
    EXPECT_FALSE(engine.IsApplicationPaused());
    ASSERT_EQ(waits.size(), 10u);  // one per poll: a frame's rest, or a rest while minimised
    uint64_t minimisedRests = 0;
    for (double wait : waits) {
      // Neither frame rest, about 0.0167 s or 0.0333 s, is close to 0.05 s, so the two kinds of
      // wait cannot be confused.
      if (std::abs(wait - c.frameWait) < 1e-9) continue;
      EXPECT_DOUBLE_EQ(wait, 0.05);
      ++minimisedRests;
    }
    EXPECT_EQ(minimisedRests, 10 - c.frames);
    // The time spent minimised is no long frame of the game.
    EXPECT_LE(engine.Time().unscaledTime(), static_cast<double>(c.frames) * c.frameWait + 1e-9);
  }
}

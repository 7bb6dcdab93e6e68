// The windowed loop resting while nothing moves: how long the engine can go without a frame,
// and the waits the loop makes from it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/MainLoop.h"
#include "engine/core/MainThreadQueue.h"

using engine::Engine;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

engine::Routine Forever(engine::detail::WaitAwaiter wait) {
  for (;;) co_await wait;
}

engine::Routine WaitThenStop(double seconds) {
  co_await engine::Wait(seconds);
}

// A window whose frames show no change unless told to; closes after `frames` polls.
class StillHost : public engine::FrameHost {
 public:
  explicit StillHost(int frames) : frames_(frames) {}
  bool PollEvents(Engine&) override { return polls_++ < frames_; }
  void Present(Engine&) override {}
  bool PresentedChange() const override { return changes; }
  bool changes = false;

 private:
  int frames_;
  int polls_ = 0;
};

}  // namespace

TEST(IdleSeconds, TheSoonestThingDueCountsAndConditionsDoNot) {
  struct Case {
    const char* name;
    std::function<void(Engine&)> setup;
    double expected;
  };
  // Set up after one frame; read after the next (timers have counted that frame down).
  constexpr double f = 1.0 / 60.0;
  const Case cases[] = {
      {"nothing at all", [](Engine&) {}, kInfinity},
      {"a timer", [](Engine& e) { e.Scheduler().Delay(0.5, [] {}); }, 0.5 - f},
      {"the sooner of two timers",
       [](Engine& e) {
         e.Scheduler().Delay(2.0, [] {});
         e.Scheduler().Delay(0.25, [] {});
       },
       0.25 - f},
      {"a timer at half speed",
       [](Engine& e) {
         e.Time().SetTimeScale(0.5);
         e.Scheduler().Delay(0.5, [] {});
       },
       1.0 - f},
      {"a scaled timer with time stopped",
       [](Engine& e) {
         e.Time().SetTimeScale(0);
         e.Scheduler().Delay(0.5, [] {});
       },
       kInfinity},
      {"a real-time timer with time stopped",
       [](Engine& e) {
         e.Time().SetTimeScale(0);
         e.Scheduler().Delay(
             0.5, [] {}, {}, nullptr, engine::Segment::Update, true);
       },
       0.5 - f},
      {"a routine waiting in its loop",
       [](Engine& e) { e.Scheduler().Start(Forever(engine::Wait(0.75))); }, 0.75},
      {"a routine for every frame",
       [](Engine& e) { e.Scheduler().Start(Forever(engine::NextFrame())); }, 0},
      {"a routine waiting on a condition",
       [](Engine& e) { e.Scheduler().Start(Forever(engine::WaitUntil([] { return false; }))); },
       kInfinity},
      {"a paused timer",
       [](Engine& e) {
         e.Scheduler().Delay(
             0.5, [] {}, "paused");
         e.Scheduler().Pause("paused");
       },
       kInfinity},
      {"a tween",
       [](Engine& e) {
         engine::GameObject* o = e.CreateObject("o");
         e.Tweens().Move(*o, {10, 0, 0}, 2.0f);
       },
       0},
      {"a wake-up asked for", [](Engine& e) { e.WakeIn(0.3); }, 0.3 - f},
      {"work posted to the main thread",
       [](Engine& e) { e.PostToMainThread([&e] { e.PostToMainThread([] {}); }); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    e.Step(1.0 / 60.0);
    c.setup(e);
    e.Step(f);
    if (std::isinf(c.expected)) {
      EXPECT_TRUE(std::isinf(e.IdleSeconds())) << e.IdleSeconds();
    } else {
      EXPECT_NEAR(e.IdleSeconds(), c.expected, 1e-9);
    }
  }
}

TEST(IdleSeconds, AWakeUpEndsWithTheFrameThatComesForIt) {
  Engine e;
  e.WakeIn(0.1);
  e.Step(0.05);
  EXPECT_NEAR(e.IdleSeconds(), 0.05, 1e-9);
  e.Step(0.05);
  EXPECT_TRUE(std::isinf(e.IdleSeconds()));
}

TEST(MainLoop, RestsUntilTheNextTimerWhenNothingChangesOnScreen) {
  struct Case {
    const char* name;
    bool changes;
    double timer;  // seconds from the start
    double poll;
    std::vector<double> waits;  // frame rests (budget) then idle rests, in order
  };
  constexpr double kBudget = 1.0 / 60.0;
  const Case cases[] = {
      // The timer is due 0.3 s after the first frame: one budget rest, then the remainder.
      {"up to the timer", false, 0.3, 1.0, {kBudget, 0.3 - kBudget, kBudget, 1.0 - kBudget}},
      // A rest longer than a stall is still counted whole: the timer comes after one rest.
      {"a long rest", false, 0.6, 1.0, {kBudget, 0.6 - kBudget, kBudget, 1.0 - kBudget}},
      // Polled at least this often however far the timer is.
      {"up to the poll", false, 5.0, 0.1, {kBudget, 0.1 - kBudget, kBudget, 0.1 - kBudget}},
      // A frame that changed the screen is followed by the next frame at the frame rate.
      {"still moving", true, 0.3, 1.0, {kBudget, kBudget}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clock = std::make_shared<engine::ManualClock>();
    clock->SetFollowFrames(false);
    engine::EngineOptions options;
    options.clock = clock;
    Engine e(std::move(options));
    auto host = std::make_shared<StillHost>(2);
    host->changes = c.changes;
    e.SetService<engine::FrameHost>(host);
    e.Scheduler().Start(WaitThenStop(c.timer));
    std::vector<double> waits;
    engine::MainLoopOptions loop;
    loop.fixedStep = false;
    loop.idlePollSeconds = c.poll;
    loop.wait = [&](double s) {
      waits.push_back(s);
      clock->Advance(s);
    };
    loop.idleWait = loop.wait;
    EXPECT_EQ(engine::RunMainLoop(e, loop), 2u);
    ASSERT_EQ(waits.size(), c.waits.size());
    for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], c.waits[i], 1e-9) << i;
  }
}

TEST(MainThreadQueue, PostingFromAnyThreadWakesTheWaitingLoop) {
  engine::MainThreadQueue queue;
  std::atomic<int> wakes{0};
  queue.SetWakeHook([&] { ++wakes; });
  std::thread poster([&] { queue.Post([] {}); });
  poster.join();
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(queue.Drain(), 1u);
  queue.SetWakeHook(nullptr);
  queue.Post([] {});
  EXPECT_EQ(wakes, 1);
}

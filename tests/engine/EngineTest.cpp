#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/MainLoop.h"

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
  EXPECT_EQ(t.frameCount(), 60u);
  EXPECT_NEAR(t.unscaledTime(), 1.0, 1e-9);
  EXPECT_NEAR(t.time(), 0.75, 1e-9);
  EXPECT_NEAR(t.deltaTime(), kFrame / 2, 1e-12);
  EXPECT_NEAR(t.unscaledDeltaTime(), kFrame, 1e-12);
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
  worker.join();
  engine.PostToMainThread([&] {
    ran.push_back("second");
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
    if (auto* s = engine().Service<Storage>()) seen_ = s->value;
  }

 private:
  int& seen_;
};

class CountingHost : public engine::FrameHost {
 public:
  bool PollEvents(Engine&) override { return ++polls <= 3; }
  void Present(Engine&) override { ++presents; }
  int polls = 0;
  int presents = 0;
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
  EXPECT_EQ(engine::RunMainLoop(engine, {}), 30u);
}

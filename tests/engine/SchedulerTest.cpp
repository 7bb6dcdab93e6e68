/*
 * Checks when routines run, wait, stop and fail, by stepping an engine frame by frame and
 * comparing journal entries. Start only queues a routine; its body begins in a Step and from then
 * on advances from one co_await to the next. The helper routines write an entry whenever they get
 * past a wait, so the journal shows both order and timing, while the counts returned by the
 * scheduler show how many routines a call affected. Anything a routine holds by reference has to
 * outlive its last resumption.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Recorder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using engine::Engine;
using engine::NextFrame;
using engine::Routine;
using engine::Segment;
using engine::Wait;
using engine::WaitRealtime;
using engine::WaitUntil;
using enginetest::Journal;
using enginetest::kFrame;
using testing::ElementsAre;

namespace {

// Sets a flag when the routine's frame is destroyed.
struct FrameGuard {
  // A pointer, because the flag is read after the frame and this guard inside it are gone.
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

// Never finishes by itself, so a test has to kill it or let the engine go. It waits before the
// first entry: with every = 1.0, "a1" appears a second after the first run. The name is taken by
// value so that the routine's frame owns it.
Routine Ticker(Journal& j, std::string name, double every, bool* frameGone = nullptr) {
  std::unique_ptr<FrameGuard> guard;
  if (frameGone) guard = std::make_unique<FrameGuard>(FrameGuard{frameGone});
  for (int i = 1;; ++i) {
    co_await Wait(every);
    j.Add(name + std::to_string(i));
  }
}

// The countdown pattern the game builds on: step(remaining) every `rate`, then done.
Routine Countdown(Journal& j, double duration, double rate) {
  // The first step and wait come before any test of remaining, so even a duration of 0 writes one
  // step and waits once. The cast drops fractions: 2.5 at rate 1 gives step 2, step 1, step 0 and
  // then done after three full waits.
  double remaining = duration;
  j.Add("step " + std::to_string(static_cast<int>(remaining)));
  co_await Wait(rate);
  remaining -= rate;
  while (remaining > 0) {
    j.Add("step " + std::to_string(static_cast<int>(remaining)));
    co_await Wait(rate);
    remaining -= rate;
  }
  j.Add("done");
}

void RunSeconds(Engine& e, double seconds) {
  // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
  // one. For example, 0.45 seconds gives 27 frames.
  const int frames = static_cast<int>(seconds * 60 + 0.5);
  for (int i = 0; i < frames; ++i) e.Step(kFrame);
}

}  // namespace

TEST(Scheduler, CountdownStepsAtEachRefreshThenFinishes) {
  Journal j;
  Engine engine;
  engine.Scheduler().Start(Countdown(j, 5, 1), "COUNTDOWN_TIME_TAG");
  // Five waits of one second end the countdown, and the sixth second leaves room for the first run
  // and for an unwanted extra step to show.
  RunSeconds(engine, 6);
  EXPECT_THAT(j.lines, ElementsAre("step 5", "step 4", "step 3", "step 2", "step 1", "done"));
  EXPECT_EQ(engine.Scheduler().Count(), 0);
}

TEST(Scheduler, KillPauseAndResumeByTagReturnCountsAndPausedKeepsItsRemainingWait) {
  Journal j;
  Engine engine;
  auto& s = engine.Scheduler();
  s.Start(Ticker(j, "a", 1.0), "T");
  s.Start(Ticker(j, "b", 1.0), "T");
  s.Start(Ticker(j, "other", 100.0), "OTHER");
  engine.Step(kFrame);  // first runs: each starts its first wait
  RunSeconds(engine, 0.5);
  EXPECT_EQ(s.Pause("T"), 2);
  EXPECT_EQ(s.Pause("T"), 0) << "already paused";
  RunSeconds(engine, 10);
  EXPECT_TRUE(j.lines.empty());
  EXPECT_EQ(s.Resume("T"), 2);
  // 30 of the 60 frames of the wait passed before the pause. These 27 stay short of the other 30,
  // and the 6 that follow go past them.
  RunSeconds(engine, 0.45);
  EXPECT_TRUE(j.lines.empty()) << "half a second of the wait was left";
  RunSeconds(engine, 0.1);
  EXPECT_THAT(j.lines, ElementsAre("a1", "b1"));
  EXPECT_EQ(s.Kill("T"), 2);
  EXPECT_EQ(s.Kill("T"), 0);
  EXPECT_EQ(s.Kill(""), 0);
  EXPECT_EQ(s.Count("OTHER"), 1);
}

TEST(Scheduler, KilledRoutineNeverRunsAgainAndItsFrameIsDestroyed) {
  Journal j;
  Engine engine;
  bool frameGone = false;
  engine.Scheduler().Start(Ticker(j, "t", 0.5, &frameGone), "T");
  RunSeconds(engine, 0.6);
  ASSERT_THAT(j.lines, ElementsAre("t1"));
  EXPECT_EQ(engine.Scheduler().Kill("T"), 1);
  EXPECT_TRUE(frameGone);
  RunSeconds(engine, 5);
  EXPECT_THAT(j.lines, ElementsAre("t1"));
}

TEST(Scheduler, RoutineMayKillItsOwnTag) {
  Journal j;
  Engine engine;
  bool frameGone = false;
  // A value Kill is not expected to return, so a routine that never got this far is told apart
  // from one that killed nothing.
  int killed = -1;
  // The lambda is kept in a variable because a coroutine reaches its captures through the closure
  // object, which must still exist when the routine resumes.
  auto selfKiller = [&]() -> Routine {
    FrameGuard guard{&frameGone};
    co_await Wait(0.1);
    killed = engine.Scheduler().Kill("SELF");
    j.Add("after kill");  // runs: the routine stops at its next suspension
    co_await NextFrame();
    j.Add("never");
  };
  engine.Scheduler().Start(selfKiller(), "SELF");
  engine.Scheduler().Start(Ticker(j, "sibling", 1.0), "SELF");
  RunSeconds(engine, 2);
  // Counts the running routine itself as well as its sibling, whose first wait of one second had
  // not ended.
  EXPECT_EQ(killed, 2);
  EXPECT_THAT(j.lines, ElementsAre("after kill"));
  EXPECT_TRUE(frameGone);
  EXPECT_EQ(engine.Scheduler().Count(), 0);
}

TEST(Scheduler, RoutinesDieWithTheirOwner) {
  Journal j;
  Engine engine;
  engine::GameObject* owner = engine.CreateObject("owner");
  auto* component = owner->AddComponent<enginetest::Recorder>(j, "c");
  // Drops the entries the Recorder made when it was added, leaving only ticks to compare.
  j.Clear();
  engine.Scheduler().Start(Ticker(j, "byObject", 0.1), "", owner);
  engine.Scheduler().Start(Ticker(j, "byComponent", 0.1), "", component);
  engine.Scheduler().Start(Ticker(j, "free", 0.1));
  RunSeconds(engine, 0.15);
  EXPECT_EQ(engine.Scheduler().Count(), 3);
  engine::Destroy(owner);
  engine.Step(kFrame);
  EXPECT_EQ(engine.Scheduler().Count(), 1);
  // Removes the first ticks and whatever the Recorder wrote while being destroyed. The ownerless
  // routine is then due about every 6 frames, so the next 12 frames bring its second and third
  // ticks.
  j.Clear();
  RunSeconds(engine, 0.2);
  EXPECT_THAT(j.lines, ElementsAre("free2", "free3"));

  engine::GameObject* second = engine.CreateObject("second");
  engine.Scheduler().Start(Ticker(j, "x", 0.1), "", second);
  EXPECT_EQ(engine.Scheduler().KillOwner(second), 1);
}

TEST(Scheduler, RoutineStartedDuringAFrameFirstRunsInTheNextFrame) {
  Journal j;
  Engine engine;
  auto probe = [&](std::string name) -> Routine {
    j.Add(name + " first run in frame " + std::to_string(engine.Time().frameCount()));
    // With no co_await in the body, this co_return is what makes the lambda a coroutine.
    co_return;
  };
  auto starter = [&]() -> Routine {
    engine.Scheduler().Start(probe("inner"));
    co_return;
  };
  engine.Scheduler().Start(starter());
  // Queued before the first Step like the starter, so it runs in frame 1; inner is queued while
  // frame 1 is running and has to wait for frame 2.
  engine.Scheduler().Start(probe("outer"));
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("outer first run in frame 1", "inner first run in frame 2"));
}

TEST(Scheduler, NestedRoutinesRunInsideTheOuterAndDieWithIt) {
  Journal j;
  Engine engine;
  bool innerGone = false;
  auto inner = [&]() -> Routine {
    FrameGuard guard{&innerGone};
    j.Add("inner start");
    co_await Wait(1.0);
    j.Add("inner end");
  };
  auto outer = [&]() -> Routine {
    j.Add("outer start");
    co_await inner();
    j.Add("outer after inner");
    co_await inner();
    j.Add("outer end");
  };
  engine.Scheduler().Start(outer(), "NEST");
  RunSeconds(engine, 1.1);
  EXPECT_THAT(j.lines, ElementsAre("outer start", "inner start", "inner end", "outer after inner",
                                   "inner start"));
  // The first inner routine has already ended and set the flag, so it is cleared to let the check
  // below speak for the second one.
  innerGone = false;
  // One, not two: a nested routine is part of the outer one and is not counted separately.
  EXPECT_EQ(engine.Scheduler().Kill("NEST"), 1);
  EXPECT_TRUE(innerGone);
}

TEST(Scheduler, ScaledRealtimeAndPredicateWaits) {
  Journal j;
  Engine engine;
  bool flag = false;
  // The awaiter is taken by value so that it lives in the routine's frame; a reference to the
  // temporary passed by the caller would dangle by the first run.
  auto waiter = [&](std::string name, engine::detail::WaitAwaiter awaiter) -> Routine {
    co_await std::move(awaiter);
    j.Add(name);
  };
  engine.Scheduler().Start(waiter("scaled", Wait(0.5)));
  engine.Scheduler().Start(waiter("realtime", WaitRealtime(0.5)));
  engine.Scheduler().Start(waiter("until", WaitUntil([&] { return flag; })));
  // Set before the first frame, so the scaled wait makes no progress during the next second while
  // the realtime one ends.
  engine.Time().SetTimeScale(0);
  RunSeconds(engine, 1);
  EXPECT_THAT(j.lines, ElementsAre("realtime"));
  flag = true;
  engine.Step(kFrame);
  engine.Time().SetTimeScale(1);
  RunSeconds(engine, 0.6);
  EXPECT_THAT(j.lines, ElementsAre("realtime", "until", "scaled"));
}

TEST(Scheduler, DelayedCallsFireOnTimeAndCanBeCancelled) {
  Journal j;
  Engine engine;
  auto& s = engine.Scheduler();
  s.Delay(1.0, [&] { j.Add("one second at " + std::to_string(engine.Time().frameCount())); });
  engine::RoutineHandle cancelled = s.Delay(
      0.5, [&] { j.Add("cancelled"); }, "D");
  EXPECT_TRUE(cancelled.IsRunning());
  EXPECT_TRUE(cancelled.Cancel());
  EXPECT_FALSE(cancelled.Cancel());
  // Runs past both due times, so the cancelled call would have shown up had it still been pending.
  RunSeconds(engine, 2);
  EXPECT_THAT(j.lines, ElementsAre("one second at 60"));
  EXPECT_FALSE(engine::RoutineHandle().IsRunning());
}

TEST(Scheduler, SegmentsTickInTheirOwnPartOfTheFrame) {
  Journal j;
  Engine engine;
  auto counter = [&](std::string name) -> Routine {
    for (;;) {
      j.Add(name);
      co_await NextFrame();
    }
  };
  engine.Scheduler().Start(counter("fixed"), "", nullptr, Segment::FixedUpdate);
  engine.Scheduler().Start(counter("slow"), "", nullptr, Segment::SlowUpdate);
  engine.Scheduler().Start(counter("late"), "", nullptr, Segment::LateUpdate);
  RunSeconds(engine, 1);
  // NextFrame here means the next tick of the routine's own segment. One second of 60 frames
  // therefore gives 60 late ticks, but 50 fixed and 7 slow ones.
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "late"), 60);
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "fixed"), 50);
  EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "slow"), 7);
}

TEST(Scheduler, AFailingRoutineIsLoggedAndDropped) {
  Engine engine;
  engine::LogCapture log;
  auto failing = []() -> Routine {
    // Waiting once first makes the exception come from a resumed routine and not from its first
    // run.
    co_await NextFrame();
    throw std::runtime_error("boom");
  };
  engine.Scheduler().Start(failing(), "F");
  RunSeconds(engine, 0.1);
  EXPECT_TRUE(log.Contains("routine failed: boom"));
  EXPECT_EQ(engine.Scheduler().Count("F"), 0);
}

TEST(Scheduler, KillsDuringATickTakeEffectForRoutinesLaterInTheSameTick) {
  Engine engine;
  Journal j;
  auto loop = [&](std::string name, std::string victim) -> Routine {
    for (int frame = 1;; ++frame) {
      j.Add(name + std::to_string(frame));
      // In frame 2, "a" runs before "b" and kills it, so "b2" is never written although "b" was
      // due in that same tick.
      if (frame == 2 && !victim.empty()) engine.Scheduler().Kill(victim);
      co_await NextFrame();
    }
  };
  engine.Scheduler().Start(loop("a", "B"), "A");
  engine.Scheduler().Start(loop("b", ""), "B");
  for (int i = 0; i < 4; ++i) engine.Step(kFrame);
  EXPECT_THAT(j.lines, ElementsAre("a1", "b1", "a2", "a3", "a4"));
}

TEST(Scheduler, AFailureInANestedRoutineEndsTheWholeChain) {
  Engine engine;
  Journal j;
  engine::LogCapture log;
  auto inner = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("inner broke");
  };
  auto outer = [&]() -> Routine {
    // The exception ends the outer routine at this await, so the line after it is not reached.
    co_await inner();
    j.Add("outer continued");
  };
  engine.Scheduler().Start(outer(), "CHAIN");
  RunSeconds(engine, 0.1);
  EXPECT_TRUE(log.Contains("inner broke"));
  EXPECT_TRUE(j.lines.empty());
  EXPECT_EQ(engine.Scheduler().Count("CHAIN"), 0);
}

// The predicate written straight into the co_await, as game code writes it, is kept until it
// holds (a compiler may otherwise lose a temporary awaiter's members).
TEST(Scheduler, WaitUntilWrittenInTheAwaitKeepsItsPredicate) {
  Engine engine;
  bool flag = false;
  bool done = false;
  int polls = 0;
  // This closure is a temporary that dies with the statement, so the lambda captures nothing and
  // takes its references as parameters, which are kept in the routine's frame. The predicate's own
  // captures refer to the frame's locals and to the test's variables.
  engine.Scheduler().Start([](bool& f, bool& d, int& n) -> Routine {
    const bool* watched = &f;
    co_await WaitUntil([&] {
      ++n;
      return *watched;
    });
    d = true;
  }(flag, done, polls));
  RunSeconds(engine, 1);
  EXPECT_FALSE(done);
  // 60 frames have run; the loose bound shows repeated polling without fixing the exact number.
  EXPECT_GT(polls, 30);
  flag = true;
  engine.Step(kFrame);
  engine.Step(kFrame);
  EXPECT_TRUE(done);
}

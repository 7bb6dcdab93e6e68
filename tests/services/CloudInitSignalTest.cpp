/*
 * Checks the same kind of one-time completion through numeric tokens: an action added before
 * success is stored and runs when success arrives, one added later runs at once, and failure
 * reaches only its own subscribers. Tokens are handed back to the signal to cancel, and the last
 * test races subscribing against completing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "services/CloudInitSignal.h"

TEST(CloudInitSignal, WaitersBeforeAndAfterSuccessEachRunOnce) {
  CloudInitSignal signal;
  int early = 0, late = 0, failed = 0;
  signal.SubscribeFailed([&] { ++failed; });
  // A nonzero token stands for a stored action, which can still be cancelled with Unsubscribe.
  EXPECT_NE(signal.RunWhenInitialized([&] { ++early; }), 0u);
  EXPECT_EQ(early, 0);

  signal.CompleteSuccessful();
  EXPECT_TRUE(signal.IsInitialized());
  EXPECT_EQ(early, 1);

  // Zero means the action has already run inside the call, so there is nothing left to
  // unsubscribe.
  EXPECT_EQ(signal.RunWhenInitialized([&] { ++late; }), 0u);
  EXPECT_EQ(late, 1);
  signal.CompleteSuccessful();  // a second completion raises nothing again
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(failed, 0);
}

TEST(CloudInitSignal, FailureRaisesFailedOnlyAndWaitersKeepWaiting) {
  CloudInitSignal signal;
  int waited = 0, failed = 0, removed = 0;
  signal.RunWhenInitialized([&] { ++waited; });
  signal.SubscribeFailed([&] { ++failed; });
  auto token = signal.SubscribeFailed([&] { ++removed; });
  // Failure subscriptions are cancelled through the same Unsubscribe as waiters.
  signal.Unsubscribe(token);

  signal.CompleteFailed();
  EXPECT_FALSE(signal.IsInitialized());
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(removed, 0);
  signal.RunWhenInitialized([&] { ++waited; });
  EXPECT_EQ(waited, 0);
}

TEST(CloudInitSignal, UnsubscribedWaiterDoesNotRun) {
  CloudInitSignal signal;
  int ran = 0;
  auto token = signal.RunWhenInitialized([&] { ++ran; });
  signal.Unsubscribe(token);
  signal.CompleteSuccessful();
  EXPECT_EQ(ran, 0);
}

// Subscriptions race against a completion on another thread: whichever wins, every action runs
// exactly once. Run under the thread sanitizer as well.
TEST(CloudInitSignal, TestAndSubscribeIsAtomicAgainstCompletion) {
  constexpr int kRounds = 200;
  constexpr int kWaiters = 20;
  for (int round = 0; round < kRounds; ++round) {
    CloudInitSignal signal;
    auto counts = std::make_unique<std::atomic<int>[]>(kWaiters);
    std::atomic<bool> go{false};
    std::thread worker([&] {
      // The worker spins until released, so its completion cannot come before the first ten
      // subscriptions are in.
      while (!go.load()) {
      }
      signal.CompleteSuccessful();
    });
    for (int i = 0; i < kWaiters; ++i) {
      if (i == kWaiters / 2) go = true;
      // An action seen by both sides would count 2 and one missed by both would count 0; the check
      // after the join accepts only 1.
      signal.RunWhenInitialized([&counts, i] { ++counts[i]; });
    }
    worker.join();
    for (int i = 0; i < kWaiters; ++i) ASSERT_EQ(counts[i].load(), 1) << "round " << round;
  }
}

/*
 * Checks how waiting actions meet a one-time completion: those added before success run when it
 * comes, those added after it run at once, and a failure runs only the failure subscribers. The
 * last test races subscription against completion on a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "services/CloudInitOutcome.h"

TEST(CloudInitOutcome, WaitersBeforeAndAfterSuccessEachRunOnce) {
  CloudInitOutcome outcome;
  int early = 0, late = 0, failed = 0;
  outcome.SubscribeFailed([&] { ++failed; });
  // A connected handle means the action is stored and has not run yet.
  EXPECT_TRUE(outcome.RunWhenInitialized([&] { ++early; }).Connected());
  EXPECT_EQ(early, 0);

  outcome.CompleteSuccessful();
  EXPECT_TRUE(outcome.IsInitialized());
  EXPECT_EQ(early, 1);

  // After success the action runs inside the call, so nothing is stored and the handle comes back
  // unconnected.
  EXPECT_FALSE(outcome.RunWhenInitialized([&] { ++late; }).Connected());
  EXPECT_EQ(late, 1);
  outcome.CompleteSuccessful();  // a second completion raises nothing again
  EXPECT_EQ(early, 1);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(failed, 0);
}

TEST(CloudInitOutcome, FailureRaisesFailedOnlyAndWaitersKeepWaiting) {
  CloudInitOutcome outcome;
  int waited = 0, failed = 0, removed = 0;
  outcome.RunWhenInitialized([&] { ++waited; });
  outcome.SubscribeFailed([&] { ++failed; });
  auto token = outcome.SubscribeFailed([&] { ++removed; });
  token.Disconnect();

  outcome.CompleteFailed();
  EXPECT_FALSE(outcome.IsInitialized());
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(removed, 0);
  // A failure does not count as initialized, so this action is stored like the first one and
  // neither runs.
  outcome.RunWhenInitialized([&] { ++waited; });
  EXPECT_EQ(waited, 0);
}

TEST(CloudInitOutcome, UnsubscribedWaiterDoesNotRun) {
  CloudInitOutcome outcome;
  int ran = 0;
  auto token = outcome.RunWhenInitialized([&] { ++ran; });
  token.Disconnect();
  outcome.CompleteSuccessful();
  EXPECT_EQ(ran, 0);
}

// Subscriptions race against a completion on another thread: whichever wins, every action runs
// exactly once. Run under the thread sanitizer as well.
TEST(CloudInitOutcome, TestAndSubscribeIsAtomicAgainstCompletion) {
  constexpr int kRounds = 200;
  constexpr int kWaiters = 20;
  for (int round = 0; round < kRounds; ++round) {
    CloudInitOutcome outcome;
    // The counters are atomic because an action may run on the worker or on this thread, and they
    // start at zero.
    auto counts = std::make_unique<std::atomic<int>[]>(kWaiters);
    std::atomic<bool> go{false};
    std::thread worker([&] {
      while (!go.load()) {
      }
      outcome.CompleteSuccessful();
    });
    for (int i = 0; i < kWaiters; ++i) {
      // Releasing the worker at i = 10 of 20 puts some subscriptions before the completion and
      // lets the rest overlap it.
      if (i == kWaiters / 2) go = true;
      outcome.RunWhenInitialized([&counts, i] { ++counts[i]; });
    }
    // The join must come before the counts are read, since the worker may still be running stored
    // actions.
    worker.join();
    for (int i = 0; i < kWaiters; ++i) ASSERT_EQ(counts[i].load(), 1) << "round " << round;
  }
}

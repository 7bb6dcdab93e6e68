/*
 * Drives a dependency check through check, fix and re-check, and compares the reported statuses
 * with those its settings configure. CheckFixCheck collects the statuses and the thread of the
 * first callback, so the table test can also require that continuations run off the calling
 * thread. A second test leaves chains unfinished at the end of a scope and counts how many still
 * complete.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "hosted/analytics/CloudDependencyCheck.h"

using hosted::CloudDependencyCheck;
using hosted::DependencyCheckSettings;
using hosted::DependencyStatus;

namespace {

// Runs check, fix when needed, check again, the way a client of the platform does.
struct Sequence {
  std::vector<DependencyStatus> statuses;
  std::thread::id callbackThread;
};

Sequence CheckFixCheck(CloudDependencyCheck& check) {
  Sequence seq;
  check.CheckDependenciesAsync([&](DependencyStatus first) {
    seq.statuses.push_back(first);
    seq.callbackThread = std::this_thread::get_id();
    if (first == DependencyStatus::Available) return;
    check.FixDependenciesAsync([&] {
      check.CheckDependenciesAsync(
          [&](DependencyStatus second) { seq.statuses.push_back(second); });
    });
  });
  // The callbacks write to the local seq by reference, so this wait has to cover the chained fix
  // and second check as well as the first call.
  check.WaitIdle();
  return seq;
}

}  // namespace

TEST(CloudDependencyCheck, ConfiguredOutcomesBeforeAndAfterFix) {
  struct Case {
    const char* label;
    DependencyCheckSettings settings;
    std::vector<DependencyStatus> expected;
    int fixes;
  };
  const Case cases[] = {
      {"available", DependencyCheckSettings::Available(), {DependencyStatus::Available}, 0},
      {"fail",
       DependencyCheckSettings::Fail(DependencyStatus::Outdated),
       {DependencyStatus::Outdated, DependencyStatus::Outdated},
       1},
      {"fail then fixed",
       DependencyCheckSettings::FailThenFixed(),
       {DependencyStatus::Missing, DependencyStatus::Available},
       1},
      {"fix changes the failure",
       {DependencyStatus::Missing, DependencyStatus::Disabled},
       {DependencyStatus::Missing, DependencyStatus::Disabled},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CloudDependencyCheck check(c.settings);
    Sequence seq = CheckFixCheck(check);
    EXPECT_EQ(seq.statuses, c.expected);
    EXPECT_EQ(check.FixesRun(), c.fixes);
    EXPECT_NE(seq.callbackThread, std::this_thread::get_id()) << "continuation on the caller";
  }
}

TEST(CloudDependencyCheck, DestructionRunsPendingAndChainedContinuations) {
  // Declared outside the inner scope because chained continuations still increment it while the
  // check is being destroyed, and atomic because they run on another thread.
  std::atomic<int> finished{0};
  {
    CloudDependencyCheck check(DependencyCheckSettings::FailThenFixed());
    for (int i = 0; i < 5; ++i) {
      check.CheckDependenciesAsync([&](DependencyStatus) {
        check.FixDependenciesAsync(
            [&] { check.CheckDependenciesAsync([&](DependencyStatus) { ++finished; }); });
      });
    }
  }
  EXPECT_EQ(finished.load(), 5);
}

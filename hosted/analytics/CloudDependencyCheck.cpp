/*
 * Answers dependency checks and repairs from its settings: each request becomes a task on one
 * WorkerThread, which counts it and calls back in posting order. The flag fixed_ selects which of
 * the two configured statuses is reported, and mutex_ guards both because SetSettings may run on
 * another thread.
 */
#include "hosted/analytics/CloudDependencyCheck.h"

#include "hosted/analytics/WorkerThread.h"

namespace hosted {

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::Missing:
      return "Missing";
    case DependencyStatus::Outdated:
      return "Outdated";
    case DependencyStatus::Disabled:
      return "Disabled";
    case DependencyStatus::Invalid:
      return "Invalid";
  }
  return "Unknown";
}

CloudDependencyCheck::CloudDependencyCheck(DependencyCheckSettings settings)
    : settings_(settings), worker_(std::make_unique<WorkerThread>()) {}

// Continuations may start further requests (a fix, then a second check): all of them run
// while this object is still whole, then the idle worker is joined.
CloudDependencyCheck::~CloudDependencyCheck() {
  worker_->WaitIdle();
}

void CloudDependencyCheck::SetSettings(DependencyCheckSettings settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
  // New settings start unrepaired, so a FailThenFixed setting fails again until another fix has
  // run.
  fixed_ = false;
}

DependencyStatus CloudDependencyCheck::CurrentStatus() {
  std::lock_guard lock(mutex_);
  return fixed_ ? settings_.statusAfterFix : settings_.firstStatus;
}

void CloudDependencyCheck::CheckDependenciesAsync(std::function<void(DependencyStatus)> done) {
  worker_->Post([this, done = std::move(done)] {
    ++checks_;
    // Read when the task runs, so a fix posted earlier already counts.
    DependencyStatus status = CurrentStatus();
    if (done) done(status);
  });
}

void CloudDependencyCheck::FixDependenciesAsync(std::function<void()> done) {
  worker_->Post([this, done = std::move(done)] {
    ++fixes_;
    {
      // Released before done runs, because done may call SetSettings, which locks the same
      // non-recursive mutex.
      std::lock_guard lock(mutex_);
      fixed_ = true;
    }
    if (done) done();
  });
}

void CloudDependencyCheck::WaitIdle() {
  worker_->WaitIdle();
}

}  // namespace hosted

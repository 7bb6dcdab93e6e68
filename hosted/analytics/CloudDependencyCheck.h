#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace hosted {

class WorkerThread;

// What the cloud platform's dependency check reports. Everything but Available is a failure.
enum class DependencyStatus {
  Available,
  Missing,
  Outdated,
  Disabled,
  Invalid,
};

std::string_view DependencyStatusName(DependencyStatus status);

// How the stand-in answers: the status before and after a fix has been asked for.
struct DependencyCheckSettings {
  DependencyStatus firstStatus = DependencyStatus::Available;
  DependencyStatus statusAfterFix = DependencyStatus::Available;

  static DependencyCheckSettings Available() { return {}; }
  static DependencyCheckSettings Fail(DependencyStatus status = DependencyStatus::Missing) {
    return {status, status};
  }
  static DependencyCheckSettings FailThenFixed(
      DependencyStatus status = DependencyStatus::Missing) {
    return {status, DependencyStatus::Available};
  }
};

// Stand-in for the cloud platform's check of its native dependencies on the device. Both
// operations are asynchronous and call back on the platform's worker thread, never on the
// caller's thread. Thread-safe. Must not be destroyed from one of its own continuations.
class CloudDependencyCheck {
 public:
  explicit CloudDependencyCheck(DependencyCheckSettings settings = {});
  ~CloudDependencyCheck();
  CloudDependencyCheck(const CloudDependencyCheck&) = delete;
  CloudDependencyCheck& operator=(const CloudDependencyCheck&) = delete;

  void SetSettings(DependencyCheckSettings settings);

  void CheckDependenciesAsync(std::function<void(DependencyStatus)> done);
  // Repairs what can be repaired; a later check reports the settings' status after fix.
  void FixDependenciesAsync(std::function<void()> done);

  // Blocks until every pending continuation has run (tests; never from a continuation).
  void WaitIdle();

  int ChecksRun() const { return checks_.load(); }
  int FixesRun() const { return fixes_.load(); }

 private:
  DependencyStatus CurrentStatus();

  std::mutex mutex_;
  DependencyCheckSettings settings_;
  bool fixed_ = false;
  std::atomic<int> checks_{0};
  std::atomic<int> fixes_{0};
  std::unique_ptr<WorkerThread> worker_;
};

}  // namespace hosted

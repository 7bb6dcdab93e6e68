/*
 * Passes the result of the cloud check to its waiters, with one mutex deciding whether an action
 * is stored or run at once.
 */
#include "services/CloudInitOutcome.h"

#include <utility>

engine::Connection CloudInitOutcome::SubscribeSuccessful(Action action) {
  std::lock_guard lock(mutex_);
  return onSuccessful_->Connect(std::move(action));
}

engine::Connection CloudInitOutcome::SubscribeFailed(Action action) {
  return onFailed_.Connect(std::move(action));
}

engine::Connection CloudInitOutcome::RunWhenInitialized(Action action) {
  {
    std::lock_guard lock(mutex_);
    if (!succeeded_ && !IsInitialized()) return onSuccessful_->Connect(std::move(action));
  }
  // Runs after the lock is released, so the action may call back into this object without
  // deadlocking on the non-recursive mutex.
  if (action) action();
  return {};
}

void CloudInitOutcome::CompleteSuccessful() {
  Complete(true);
}
void CloudInitOutcome::CompleteFailed() {
  Complete(false);
}

void CloudInitOutcome::Complete(bool success) {
  std::unique_ptr<engine::Signal<>> waiters;
  {
    std::lock_guard lock(mutex_);
    SetInitialized(success);
    if (success) {
      if (succeeded_) return;
      succeeded_ = true;
      // Each subscriber runs once: later subscriptions run at once instead.
      waiters = std::exchange(onSuccessful_, std::make_unique<engine::Signal<>>());
    }
  }
  // Null here means failure, since a repeated success returned above. Failure subscribers stay
  // connected and run again on another failure.
  if (waiters) {
    waiters->Emit();
  } else {
    onFailed_.Emit();
  }
}

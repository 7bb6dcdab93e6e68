#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/Signal.h"

// The outcome of the cloud dependency check, shared by the check component and everything that
// waits for it. The check completes on the platform's worker thread; waiters subscribe from the
// main thread. Completion and RunWhenInitialized are atomic against each other: an action
// subscribed before success runs once when success is raised, an action that comes after it
// runs at once, and none runs twice or never.
//
// Subscribers run on the thread that completes the check: they only make thread-safe calls
// or hand their work to the main thread.
class CloudInitOutcome {
 public:
  using Action = std::function<void()>;

  bool IsInitialized() const { return initialized_.load(std::memory_order_acquire); }
  void SetInitialized(bool value) { initialized_.store(value, std::memory_order_release); }

  engine::Connection SubscribeSuccessful(Action action);
  engine::Connection SubscribeFailed(Action action);

  // Runs the action now when the check has already succeeded, else subscribes it to success.
  // Returns the subscription, or an empty connection when the action already ran.
  engine::Connection RunWhenInitialized(Action action);

  // Sets the flag and raises the matching event, once.
  void CompleteSuccessful();
  void CompleteFailed();

 private:
  void Complete(bool success);

  std::atomic<bool> initialized_{false};
  std::mutex mutex_;
  bool succeeded_ = false;  // guarded by mutex_; the flag above may be written directly
  // Guarded by mutex_. Success takes the whole list and leaves an empty one in its place, so
  // each waiter runs once.
  std::unique_ptr<engine::Signal<>> onSuccessful_ = std::make_unique<engine::Signal<>>();
  engine::Signal<> onFailed_;
};

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// The outcome of the cloud dependency check, shared by the check component and everything that
// waits for it. The check completes on the platform's worker thread; waiters subscribe from the
// main thread. Completion and RunWhenInitialized are atomic against each other: an action
// subscribed before success runs once when success is raised, an action that comes after it
// runs at once, and none runs twice or never.
//
// Subscribers run on the thread that completes the check: they only make thread-safe calls
// or hand their work to the main thread.
class CloudInitSignal {
 public:
  using Action = std::function<void()>;
  using Token = std::uint64_t;  // 0 means "no subscription"

  bool IsInitialized() const { return initialized_.load(std::memory_order_acquire); }
  void SetInitialized(bool value) { initialized_.store(value, std::memory_order_release); }

  Token SubscribeSuccessful(Action action);
  Token SubscribeFailed(Action action);
  void Unsubscribe(Token token);

  // Runs the action now when the check has already succeeded, else subscribes it to success.
  // Returns the subscription, or 0 when the action already ran.
  Token RunWhenInitialized(Action action);

  // Sets the flag and raises the matching event, once.
  void CompleteSuccessful();
  void CompleteFailed();

 private:
  struct Entry {
    Token token;
    Action action;
  };
  Token Add(std::vector<Entry>& list, Action action);
  void Complete(bool success);

  std::atomic<bool> initialized_{false};
  std::mutex mutex_;
  bool succeeded_ = false;  // guarded by mutex_; the flag above may be written directly
  Token nextToken_ = 1;
  std::vector<Entry> onSuccessful_;
  std::vector<Entry> onFailed_;
};

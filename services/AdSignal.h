#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A list of callbacks that may be subscribed, withdrawn and raised from any thread: the ad
// SDK raises the adapter's events on its own thread while screens subscribe on the main thread.
// A raise calls the callbacks subscribed when it began, outside the lock, so a callback may
// subscribe or withdraw (itself included) without deadlock. Raising with no subscriber does
// nothing.
template <typename... Args>
class AdSignal {
 public:
  using Callback = std::function<void(Args...)>;

  // Returns the subscription's id (never 0).
  int Subscribe(Callback callback) {
    std::lock_guard lock(mutex_);
    const int id = nextId_++;
    entries_.push_back({id, std::make_shared<Callback>(std::move(callback))});
    return id;
  }

  void Unsubscribe(int id) {
    if (id == 0) return;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }

  void Invoke(Args... args) const {
    std::vector<std::shared_ptr<Callback>> callbacks;
    {
      std::lock_guard lock(mutex_);
      if (entries_.empty()) return;
      for (const Entry& e : entries_) callbacks.push_back(e.callback);
    }
    for (const auto& callback : callbacks) {
      if (*callback) (*callback)(args...);
    }
  }

  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Callback> callback;
  };
  mutable std::mutex mutex_;
  int nextId_ = 1;
  std::vector<Entry> entries_;
};

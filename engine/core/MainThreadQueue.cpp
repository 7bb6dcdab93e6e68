/*
 * Passes callables between threads under one mutex, which is released before a callable or the
 * wake hook runs, so both may call back into the queue.
 */
#include "engine/core/MainThreadQueue.h"

#include <utility>

namespace engine {

void MainThreadQueue::Post(std::function<void()> fn) {
  if (!fn) return;
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
    wake = wake_;
  }
  if (wake) wake();
}

void MainThreadQueue::SetWakeHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(hook);
}

size_t MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Leaves queue_ empty, so posts made by the batch wait for the next Drain.
    batch.swap(queue_);
  }
  for (auto& fn : batch) fn();
  return batch.size();
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace engine

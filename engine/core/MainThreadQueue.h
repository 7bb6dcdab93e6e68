#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread from any thread. Drained at the start of each frame; work
// posted while draining runs in the next frame.
class MainThreadQueue {
 public:
  void Post(std::function<void()> fn);
  // Runs what was posted before the call; returns how many ran. Main thread only.
  size_t Drain();
  size_t Pending() const;
  // Called after every post (on the posting thread): a window that waits for events while the
  // game is idle is woken by it. Null: nothing.
  void SetWakeHook(std::function<void()> hook);

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  std::function<void()> wake_;
};

}  // namespace engine

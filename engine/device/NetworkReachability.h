#pragma once

#include <atomic>

namespace engine {

// Whether the device reports a network. A setting (reachable by default) that tests and the
// command line switch; nothing is probed. Safe to read from any thread (the ad SDK reads it
// on its own).
class NetworkReachability {
 public:
  explicit NetworkReachability(bool reachable = true) : reachable_(reachable) {}
  bool IsReachable() const { return reachable_.load(std::memory_order_relaxed); }
  void SetReachable(bool reachable) { reachable_.store(reachable, std::memory_order_relaxed); }

 private:
  std::atomic<bool> reachable_;
};

}  // namespace engine

#pragma once

namespace engine {

// Whether the device reports a network. A setting (reachable by default) that tests and the
// command line switch; nothing is probed.
class NetworkReachability {
 public:
  explicit NetworkReachability(bool reachable = true) : reachable_(reachable) {}
  bool IsReachable() const { return reachable_; }
  void SetReachable(bool reachable) { reachable_ = reachable; }

 private:
  bool reachable_;
};

}  // namespace engine

#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A class-level event: a list of callbacks that subscribers add while they are enabled and
// remove again with the handle Subscribe returned. Raise calls every subscriber in the order
// they subscribed; a callback may subscribe or unsubscribe during the raise (it takes effect
// for the next one).
template <typename... Args>
class ClassEvent {
 public:
  using Handler = std::function<void(Args...)>;

  int Subscribe(Handler handler) {
    const int handle = nextHandle_++;
    handlers_.emplace_back(handle, std::make_shared<Handler>(std::move(handler)));
    return handle;
  }
  void Unsubscribe(int handle) {
    std::erase_if(handlers_, [handle](const auto& entry) { return entry.first == handle; });
  }
  bool HasSubscribers() const { return !handlers_.empty(); }
  // False when nobody listened.
  bool Raise(Args... args) const {
    if (handlers_.empty()) return false;
    const auto snapshot = handlers_;
    for (const auto& [handle, handler] : snapshot) (*handler)(args...);
    return true;
  }

 private:
  int nextHandle_ = 1;
  std::vector<std::pair<int, std::shared_ptr<Handler>>> handlers_;
};

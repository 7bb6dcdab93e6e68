#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A widget event (a click, a value change). Two kinds of listener:
//  - persistent ones, bound by the screen builder as part of the screen; they cannot be
//    removed from code and always run first, in binding order;
//  - listeners added by code, removable one by one (by the id AddListener returns) or all at
//    once with RemoveAllListeners, which leaves the persistent ones in place.
// Invoke calls the listeners present when it starts; one removed meanwhile is skipped.
template <typename... Args>
class UiEvent {
 public:
  using Fn = std::function<void(Args...)>;

  void AddPersistentListener(Fn fn) { persistent_.push_back(std::move(fn)); }
  int AddListener(Fn fn) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
  }
  bool RemoveListener(int id) {
    return std::erase_if(listeners_, [id](const auto& l) { return l.first == id; }) > 0;
  }
  void RemoveAllListeners() { listeners_.clear(); }

  size_t ListenerCount() const { return listeners_.size(); }
  size_t PersistentListenerCount() const { return persistent_.size(); }

  void Invoke(Args... args) {
    const auto persistent = persistent_;
    const auto listeners = listeners_;
    for (const auto& fn : persistent) fn(args...);
    for (const auto& [id, fn] : listeners) {
      const bool live = std::any_of(listeners_.begin(), listeners_.end(),
                                    [id = id](const auto& l) { return l.first == id; });
      if (live) fn(args...);
    }
  }

 private:
  std::vector<Fn> persistent_;
  std::vector<std::pair<int, Fn>> listeners_;
  int nextId_ = 1;
};

}  // namespace engine

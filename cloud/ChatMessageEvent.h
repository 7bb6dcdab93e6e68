#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A process-wide event with one untyped argument. Subscribing and unsubscribing swap the whole
// handler list with a compare-and-swap, so neither takes a lock; a raise works on the list as it
// was when the raise began, so a handler may unsubscribe itself (or others) while it runs.
class ChatMessageEvent {
 public:
  using Handler = std::function<void(const std::any&)>;

  // The returned id removes the handler again.
  int Subscribe(Handler handler) {
    const int id = nextId_.fetch_add(1) + 1;
    Update([&](List& list) { list.emplace_back(id, handler); });
    return id;
  }
  void Unsubscribe(int id) {
    Update([&](List& list) {
      std::erase_if(list, [id](const Entry& entry) { return entry.first == id; });
    });
  }
  void Raise(const std::any& argument) const {
    std::shared_ptr<const List> list = handlers_.load();
    if (!list) return;
    for (const Entry& entry : *list) entry.second(argument);
  }
  size_t Count() const {
    std::shared_ptr<const List> list = handlers_.load();
    return list ? list->size() : 0;
  }

 private:
  using Entry = std::pair<int, Handler>;
  using List = std::vector<Entry>;

  template <typename Change>
  void Update(Change change) {
    std::shared_ptr<const List> current = handlers_.load();
    for (;;) {
      auto next = std::make_shared<List>(current ? *current : List{});
      change(*next);
      if (handlers_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next))))
        return;
    }
  }

  std::atomic<std::shared_ptr<const List>> handlers_;
  std::atomic<int> nextId_{0};
};

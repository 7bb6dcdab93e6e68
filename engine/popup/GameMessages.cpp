/*
 * Keeps a list of listeners and delivers each sent message to the matching ones, working from a
 * copy so that listeners may add or remove entries during a send.
 */
#include "engine/popup/GameMessages.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

int GameMessages::AddListener(std::string name, Listener listener) {
  const int id = nextId_++;
  entries_.push_back({id, std::move(name), false, std::move(listener)});
  return id;
}

int GameMessages::AddListenerForAll(Listener listener) {
  const int id = nextId_++;
  entries_.push_back({id, {}, true, std::move(listener)});
  return id;
}

// False for an id that is unknown or already removed.
bool GameMessages::RemoveListener(int id) {
  return std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }) > 0;
}

void GameMessages::Send(std::string_view name, GameObject* source) {
  const GameMessage message{std::string(name), Ref<GameObject>(source)};
  // The copy also keeps a listener's function alive while it runs, even if it removes itself.
  const auto entries = entries_;
  for (const auto& e : entries) {
    if (!e.all && e.name != name) continue;
    const bool live =
        std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == e.id; });
    if (live) e.fn(message);
  }
}

// Leaves out listeners registered for all messages, so zero does not mean nobody hears this name.
size_t GameMessages::ListenerCount(std::string_view name) const {
  return static_cast<size_t>(std::count_if(
      entries_.begin(), entries_.end(), [&](const Entry& e) { return !e.all && e.name == name; }));
}

}  // namespace engine

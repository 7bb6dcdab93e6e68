/*
 * Keeps the message listeners in one list on the running engine and delivers a message by name.
 * AddListener appends, so list order is registration order; Send drops entries whose owner is
 * gone, copies the matching ones and calls the copies.
 */
#include "core/GameMessages.h"

#include <algorithm>

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

struct Entry {
  int id = 0;
  std::string name;
  std::weak_ptr<const void> life;
  // Tells a listener without an owner from one whose owner has died: an empty weak_ptr also counts
  // as expired.
  bool bounded = false;
  // Shared so that the copies made by Send keep the function alive even if its entry is removed
  // during the call.
  std::shared_ptr<const GameMessages::Listener> listener;

  bool Alive() const { return !bounded || !life.expired(); }
};

// Held by the engine, so the listeners die with it.
struct Registry {
  std::vector<Entry> entries;
  int nextId = 1;
};

Registry& TheRegistry() {
  engine::Engine& e = GameServices::Engine();
  if (Registry* held = e.Service<Registry>()) return *held;
  e.SetService<Registry>(std::make_shared<Registry>());
  return *e.Service<Registry>();
}

}  // namespace

namespace GameMessages {

int AddListener(std::string_view name, const engine::Tracked* owner, Listener listener) {
  Registry& registry = TheRegistry();
  Entry entry;
  // Ids start at 1 and are not reused, so a stale id cannot remove a later listener.
  entry.id = registry.nextId++;
  entry.name = std::string(name);
  if (owner) {
    entry.life = owner->LifeToken();
    entry.bounded = true;
  }
  entry.listener = std::make_shared<const Listener>(std::move(listener));
  registry.entries.push_back(std::move(entry));
  return registry.entries.back().id;
}

void RemoveListener(int id) {
  std::erase_if(TheRegistry().entries, [id](const Entry& e) { return e.id == id; });
}

void Send(std::string_view name, engine::GameObject* source) {
  Registry& registry = TheRegistry();
  std::erase_if(registry.entries, [](const Entry& e) { return !e.Alive(); });
  // Listeners may add or remove entries while they run, which would invalidate a loop over the
  // registry. One removed during a send is still called if it was copied here.
  std::vector<Entry> targets;
  for (const Entry& e : registry.entries) {
    if (e.name == name) targets.push_back(e);
  }
  engine::Log::Debugf("[GameMessages] Send {} to {} listeners", name, targets.size());
  const GameMessage message{std::string(name), engine::Ref<engine::GameObject>(source)};
  for (const Entry& e : targets) {
    // Checked again because an earlier listener may have destroyed this one's owner.
    if (e.Alive()) (*e.listener)(message);
  }
}

size_t ListenerCount(std::string_view name) {
  const Registry& registry = TheRegistry();
  return static_cast<size_t>(
      std::count_if(registry.entries.begin(), registry.entries.end(),
                    [name](const Entry& e) { return e.name == name && e.Alive(); }));
}

}  // namespace GameMessages

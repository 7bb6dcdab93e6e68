/*
 * Delivers events through one chain of callbacks per event key, in order of registration.
 * Registering, posting and removing first turn the id into its key and do nothing more when there
 * is none. Posting purges callbacks whose receivers are gone, then calls a snapshot of the chain.
 * Registration does not look for duplicates, so a callback added twice runs twice and needs two
 * removals.
 */
#include "core/EventDispatcher.h"

#include "engine/core/Log.h"

namespace {

std::string Describe(const engine::Component* component) {
  return component ? component->ToString() : std::string("null");
}

// The key of an id, or empty (with a log line) for an id the bus does not carry.
const std::string& KeyOf(EventEnums::EventID eventID) {
  const std::string& key = EventEnums::GetEventString(eventID);
  if (key.empty()) {
    engine::Log::Warningf("[EventDispatcher] Refused the unknown event id {}",
                          static_cast<int>(eventID));
  }
  return key;
}

}  // namespace

void EventDispatcher::Awake() {
  WakeNamedManager();
}

EventDispatcher& EventDispatcher::RegisterEvent(EventEnums::EventID eventID,
                                                const engine::Component* listener,
                                                EventCallback callback) {
  const std::string& key = KeyOf(eventID);
  if (key.empty()) return *this;
  engine::Log::Debugf("[EventDispatcher] Register the new event with ID: {} from {}", key,
                      Describe(listener));
  // Holding callbacks by shared pointer makes the snapshot in PostEvent cheap and keeps a callback
  // valid when it is removed while it runs.
  chains_[key].push_back(std::make_shared<const EventCallback>(std::move(callback)));
  return *this;
}

EventDispatcher& EventDispatcher::PostEvent(EventEnums::EventID eventID,
                                            const engine::Component* sender,
                                            const std::any& payload) {
  const std::string& key = KeyOf(eventID);
  if (key.empty()) return *this;
  auto it = chains_.find(key);
  if (it == chains_.end()) return *this;
  // Callbacks of destroyed receivers are dropped; they can never be called again.
  std::erase_if(it->second, [](const auto& callback) { return !callback->Alive(); });
  // Dropping the emptied chain makes HasEntry false again; RemoveEvent leaves an empty chain in
  // place until the next post.
  if (it->second.empty()) {
    chains_.erase(it);
    return *this;
  }
  engine::Log::Debugf("[EventDispatcher] Post the event with ID: {} from {}", key,
                      Describe(sender));
  // A copy: handlers may change the chain (or clear the bus) while it is being delivered.
  const Chain chain = it->second;
  // A callback removed by an earlier handler still gets this payload unless its liveness token has
  // expired, which Invoke checks; one added now waits for the next post.
  for (const auto& callback : chain) callback->Invoke(payload);
  return *this;
}

EventDispatcher& EventDispatcher::RemoveEvent(EventEnums::EventID eventID,
                                              const engine::Component* listener,
                                              const EventCallback& callback) {
  const std::string& key = KeyOf(eventID);
  if (key.empty()) return *this;
  auto it = chains_.find(key);
  if (it == chains_.end()) {
    engine::Log::Debugf("[EventDispatcher] Not Found the event with ID: {} from {}", key,
                        Describe(listener));
    return *this;
  }
  Chain& chain = it->second;
  for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry) {
    if ((*entry)->SameAs(callback)) {
      // A reverse iterator's base() lies one past its element, hence the step before converting.
      // The search runs from the back, so of A, B, A the last A goes and A, B remain.
      chain.erase(std::next(entry).base());
      break;
    }
  }
  engine::Log::Debugf("[EventDispatcher] Remove the event with ID: {} from {}", key,
                      Describe(listener));
  return *this;
}

EventDispatcher& EventDispatcher::Clear() {
  chains_.clear();
  return *this;
}

bool EventDispatcher::HasEntry(EventEnums::EventID eventID) const {
  return chains_.find(EventEnums::GetEventString(eventID)) != chains_.end();
}

size_t EventDispatcher::ListenerCount(EventEnums::EventID eventID) const {
  auto it = chains_.find(EventEnums::GetEventString(eventID));
  // Callbacks of destroyed receivers are still counted until a post of this event purges them.
  return it == chains_.end() ? 0 : it->second.size();
}

#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/EventCallback.h"
#include "core/EventEnums.h"
#include "core/ManagerAccess.h"
#include "engine/core/Component.h"

// The process-wide event bus: a map from bus key to a chain of callbacks, each taking one
// untyped payload. A post calls the chain as it stood when the post began, in registration
// order, synchronously; handlers may post further events (delivered completely first) and may
// register or remove listeners (effective from the next post). A listener whose component has
// been destroyed is skipped, never called.
class EventDispatcher : public engine::Component, public NamedObjectManager<EventDispatcher> {
 public:
  static constexpr const char* kObjectName = "EventDispatcher";

  void Awake() override;

  // Appends the callback to the id's chain (no duplicate check). `listener` only names the
  // registering component in the log line.
  EventDispatcher& RegisterEvent(EventEnums::EventID eventID, const engine::Component* listener,
                                 EventCallback callback);
  // Calls every callback of the id's chain with the payload.
  EventDispatcher& PostEvent(EventEnums::EventID eventID, const engine::Component* sender,
                             const std::any& payload = {});
  // Removes the last registration of the same callback (same receiver and method).
  EventDispatcher& RemoveEvent(EventEnums::EventID eventID, const engine::Component* listener,
                               const EventCallback& callback);
  EventDispatcher& Clear();

  // Whether the id has an entry, and how many callbacks its chain holds (tests, diagnostics).
  bool HasEntry(EventEnums::EventID eventID) const;
  size_t ListenerCount(EventEnums::EventID eventID) const;

 private:
  using Chain = std::vector<std::shared_ptr<const EventCallback>>;
  std::map<std::string, Chain, std::less<>> chains_;
};

// Forwarders taking the calling component first (the caller itself is not used).
namespace EventDispatcherExtension {

inline EventDispatcher& RegisterListener(const engine::Component* /*caller*/,
                                         EventEnums::EventID eventID,
                                         const engine::Component* listener,
                                         EventCallback callback) {
  return EventDispatcher::Instance().RegisterEvent(eventID, listener, std::move(callback));
}

inline EventDispatcher& RemoveListener(const engine::Component* /*caller*/,
                                       EventEnums::EventID eventID,
                                       const engine::Component* listener,
                                       const EventCallback& callback) {
  return EventDispatcher::Instance().RemoveEvent(eventID, listener, callback);
}

inline EventDispatcher& PostEvent(const engine::Component* /*caller*/, EventEnums::EventID eventID,
                                  const engine::Component* sender, const std::any& payload = {}) {
  return EventDispatcher::Instance().PostEvent(eventID, sender, payload);
}

// Registers / removes the method `Method` of `self` (the usual enable / disable pair).
template <auto Method, typename T>
EventDispatcher& RegisterListener(T* self, EventEnums::EventID eventID) {
  return RegisterListener(self, eventID, self, EventCallback::Of<Method>(self));
}
template <auto Method, typename T>
EventDispatcher& RemoveListener(T* self, EventEnums::EventID eventID) {
  return RemoveListener(self, eventID, self, EventCallback::Of<Method>(self));
}

}  // namespace EventDispatcherExtension

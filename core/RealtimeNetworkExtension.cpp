/*
 * Routes match events by the real-time client's offline flag: offline they go to the local event
 * bus, online into the room. The master and local player checks ask the same client and ignore
 * their caller argument.
 */
#include "core/RealtimeNetworkExtension.h"

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"

namespace RealtimeNetworkExtension {

bool IsOffline(const engine::Component* caller) {
  // A null caller is allowed and is logged as "null".
  engine::Log::Debugf("[{}] Check is offline", caller ? caller->ToString() : std::string("null"));
  return GameServices::Realtime().OfflineMode();
}

bool RaiseEvent(const engine::Component* caller, EventEnums::EventID eventCode,
                const std::any& payload, const hosted::realtime::SendOptions& sendOptions,
                hosted::realtime::ReceiverGroup receiverGroup, const std::any& offlinePayload) {
  hosted::realtime::RaiseEventOptions options;
  options.receivers = receiverGroup;
  // Offline, the send options have no effect and the id is posted without the check that follows.
  if (IsOffline(caller)) {
    EventDispatcher::Instance().PostEvent(eventCode, caller,
                                          offlinePayload.has_value() ? offlinePayload : payload);
    return true;
  }
  // Tested as a full int, before the cast to one byte that keeps just the low eight bits: 300
  // would go out as 44.
  if (!EventEnums::IsEventID(static_cast<int>(eventCode))) {
    engine::Log::Warningf("[RealtimeNetworkExtension] Refused to raise the unknown event {}",
                          static_cast<int>(eventCode));
    return false;
  }
  return GameServices::Realtime().RaiseEvent(static_cast<std::uint8_t>(eventCode), payload, options,
                                             sendOptions);
}

bool IsMaster(const engine::Component* /*caller*/) {
  return GameServices::Realtime().IsMasterClient();
}

bool IsLocalPlayer(const engine::Component* /*caller*/, int32_t actorNumber) {
  return GameServices::Realtime().LocalPlayer().actorNumber == actorNumber;
}

}  // namespace RealtimeNetworkExtension

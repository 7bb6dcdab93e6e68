#pragma once

#include <any>
#include <cstdint>

#include "core/EventEnums.h"
#include "hosted/realtime/RealtimeTypes.h"

namespace engine {
class Component;
}

// Match events: sent into the real-time room (the event id as the event code) while the client
// is online, posted on the local bus while it is offline. One code path serves every kind of
// match.
namespace RealtimeNetworkExtension {

// Offline: posts the id on the local bus with the caller as sender and `offlinePayload`, or
// `payload` when that is empty (every local listener gets it, whatever the receiver group);
// returns true. Online: raises a room event and returns the client's result.
bool RaiseEvent(const engine::Component* caller, EventEnums::EventID eventCode,
                const std::any& payload, const hosted::realtime::SendOptions& sendOptions,
                hosted::realtime::ReceiverGroup receiverGroup, const std::any& offlinePayload = {});

// Whether this client is the room's master client.
bool IsMaster(const engine::Component* caller);
// Whether the actor number is the local player's.
bool IsLocalPlayer(const engine::Component* caller, int32_t actorNumber);
// The real-time client's offline-mode flag (writes "[caller] Check is offline").
bool IsOffline(const engine::Component* caller);

}  // namespace RealtimeNetworkExtension

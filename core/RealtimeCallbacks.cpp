/*
 * Pairs adding this object as a callback target with removing it, both on the shared real-time
 * client.
 */
#include "core/RealtimeCallbacks.h"

#include "core/GameServices.h"
#include "hosted/realtime/RealtimeClient.h"

void RealtimeCallbacks::OnEnable() {
  GameServices::Realtime().AddCallbackTarget(this);
}

void RealtimeCallbacks::OnDisable() {
  GameServices::Realtime().RemoveCallbackTarget(this);
}

#pragma once

#include "engine/core/Component.h"
#include "hosted/realtime/RealtimeCallbackTarget.h"

// A screen component that, while enabled, is a target of the real-time client's callbacks.
// Derived components override the callbacks they need and call these steps from their own
// OnEnable / OnDisable.
class RealtimeCallbacks : public engine::Component,
                          public hosted::realtime::RealtimeCallbackTarget {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

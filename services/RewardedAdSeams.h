#pragma once

#include <functional>

#include "core/PerEngine.h"
#include "engine/core/Signal.h"

// Calls of the training match and its screens, and of the rewarded-advert offer, into the
// advertising facade's rewarded advert. Each seam does nothing (or answers "absent") until the
// advertising boot installs the real call on the engine.
struct RewardedAdSeams : PerEngine<RewardedAdSeams> {
  // Whether the advertising facade exists.
  std::function<bool()> advertisingExists;
  // Subscribes to the facade's rewarded-advert completion; the connection unsubscribes.
  std::function<engine::Connection(std::function<void()>)> subscribeRewardedAdCompleted;
};

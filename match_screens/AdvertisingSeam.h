#pragma once

#include "engine/ui/UiEvent.h"

namespace engine {
class Engine;
}

// The advertising facade as the match screens reach it, kept on the engine: whether the
// advertising service is present at all, and the rewarded advert's completion that the screens
// subscribe to while enabled. The game's ad offers install a present facade and raise the
// completion when a rewarded advert has been watched to its end; while none is installed the
// facade counts as absent, so no second chance is offered.
class AdvertisingSeam {
 public:
  // The engine's facade, null while none is installed.
  static AdvertisingSeam* GetInstance(engine::Engine& engine);
  static AdvertisingSeam& Install(engine::Engine& engine);

  engine::UiEvent<> RewardedAdCompleted;
};

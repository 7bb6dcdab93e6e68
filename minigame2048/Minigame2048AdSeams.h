#pragma once

#include <functional>
#include <string>

#include "core/PerEngine.h"

// Calls of the 2048 screens into the advertising layer, which is built beside them: the
// rewarded advert of the undo offer and the 2048 screen's bottom banner. Each seam does
// nothing (the rewarded advert answers "not ready") until the advertising layer installs the
// real call on the engine.
struct Minigame2048AdSeams : PerEngine<Minigame2048AdSeams> {
  enum class RewardedResult { Completed, Skipped, NotReady, NoInternet };

  // Shows a rewarded advert; `reason` is the analytics name of the current screen. `done` is
  // called once, on the main thread, with how the advert ended. NotReady: no advert was
  // loaded, and the advertising layer has told the player so.
  std::function<void(const std::string& reason, std::function<void(RewardedResult)> done)>
      showRewardedAd;
  // Asks for the banner of a placement at the bottom of the screen, and takes it away.
  std::function<void(const std::string& placement)> showBannerAds;
  std::function<void()> destroyBannerAds;
};

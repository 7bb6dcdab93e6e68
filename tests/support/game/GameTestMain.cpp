#include <gtest/gtest.h>

#include <cstdlib>

#include "services/AdsSettings.h"

int main(int argc, char** argv) {
  // Every test runs without a display or a sound card.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The game switches its log off once the ad policy has started; tests read the log.
  AdsSettings::SwitchLogOffByDefault() = false;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

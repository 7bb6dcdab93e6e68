#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/Clock.h"

namespace engine {

// Settings an engine is built with (the app fills them from its command line).
struct EngineOptions {
  std::filesystem::path dataDir;  // where stores and files live
  std::optional<uint64_t> seed;   // every random source; unset: seeded from the system
  bool headless = true;
  bool verbose = false;
  std::shared_ptr<Clock> clock;  // null: a ManualClock (tests); the app passes a SystemClock
  double fixedDeltaTime = 1.0 / 50.0;
  double slowUpdateInterval = 1.0 / 7.0;  // unscaled seconds between slow-update ticks
  int maxFixedStepsPerFrame = 8;          // a long frame does not spiral into fixed steps
};

}  // namespace engine

#pragma once

// The engine and the game log through the process-wide log of the base library under their
// own namespace's names.
#include "base/Log.h"

namespace engine {
using base::Log;
using base::LogCapture;
using base::LogLevel;
}  // namespace engine

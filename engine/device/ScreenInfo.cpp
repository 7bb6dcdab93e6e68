/*
 * Reads the density of SDL's first display and replaces unusable values with a default. A failed
 * query returns NaN, which SanitizeDpi turns into 160.
 */
#include "engine/device/ScreenInfo.h"

#include <SDL.h>

#include <cmath>
#include <limits>

namespace engine {

float ScreenInfo::SanitizeDpi(float raw) {
  return std::isfinite(raw) && raw > 0 ? raw : kDefaultDpi;
}

float ScreenInfo::QueryDisplayDpi() {
  float ddpi = std::numeric_limits<float>::quiet_NaN();
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) != 0) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  return ddpi;
}

}  // namespace engine

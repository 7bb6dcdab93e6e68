#pragma once

#include "engine/storage/Image.h"

// Pictures in memory are plain pixel buffers, always readable: a standardised copy is a copy of
// the same size and pixels.
struct ImageUtils {
  static engine::Image StandardizedTexture(const engine::Image& source) { return source; }
};

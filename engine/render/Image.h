#pragma once

// The plain RGBA picture shared by rendering, device services and the stores. When the stores'
// own definition is present it is the one used, so both layers agree on one type.
#if __has_include("engine/storage/Image.h")
#include "engine/storage/Image.h"
#else
#include <cstdint>
#include <vector>

namespace engine {

// Row-major RGBA8 pixels, top row first; rgba.size() == width * height * 4.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool Valid() const {
    return width > 0 && height > 0 &&
           rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  }
};

}  // namespace engine
#endif

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A picture in memory: 8-bit RGBA, rows top to bottom, no padding between rows
// (pixel (x, y) starts at byte (y * width + x) * 4).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  // Whether the size is positive and the pixel buffer holds exactly width * height pixels.
  bool Valid() const {
    return width > 0 && height > 0 &&
           rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  }

  bool operator==(const Image&) const = default;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/storage/PngCodec.h"

namespace crosspromotiontest {

// A small animation in the wall's format: a strip of `frames` square frames of `side` pixels
// in one colour, with "idle" on the first frame and "action" on all of them.
struct ClipFiles {
  std::string png;
  std::string json;
};
inline ClipFiles SmallClip(int side = 32, int frames = 3, std::uint8_t red = 200) {
  engine::Image strip;
  strip.width = side * frames;
  strip.height = side;
  strip.rgba.assign(static_cast<std::size_t>(strip.width * strip.height) * 4, 255);
  for (std::size_t i = 0; i < strip.rgba.size(); i += 4) strip.rgba[i] = red;
  const auto png = engine::EncodePng(strip).value_or(std::vector<std::uint8_t>{});
  ClipFiles files;
  files.png.assign(png.begin(), png.end());
  files.json =
      "{\"frameWidth\": " + std::to_string(side) + ", \"frameHeight\": " + std::to_string(side) +
      ", \"fps\": 10, \"animations\": {\"idle\": {\"from\": 0, " +
      "\"count\": 1}, \"action\": {\"from\": 0, \"count\": " + std::to_string(frames) + "}}}";
  return files;
}

}  // namespace crosspromotiontest

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "engine/storage/Image.h"

namespace engine {

// How large a picture may be before it is decoded. A few bytes of PNG header can claim
// gigabytes of pixels, and the files read may come from elsewhere (downloaded avatars).
struct ImageLimits {
  std::uint32_t maxSide = 16384;
  std::uint64_t maxPixels = 4096ull * 4096ull;

  // No limit of ours (the decoder's own still hold).
  static ImageLimits None() { return {UINT32_MAX, UINT64_MAX}; }
};

// The engine's one picture codec (SDL2_image): PNG out, PNG (or any format the decoder
// reads) in. Failures are logged and reported as nullopt/false; nothing is written for an
// invalid Image.
std::optional<std::vector<std::uint8_t>> EncodePng(const Image& image);
// Only PNG bytes, within `limits` (checked from the header, before any pixel is decoded).
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
// PNG, JPEG or any other format the decoder reads; a PNG is held to `limits` as above, other
// formats once decoded.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes,
                                 const ImageLimits& limits = {});
// Writes `image` as a PNG file that replaces `path` at once and durably (never half written).
bool WritePngFile(const std::filesystem::path& path, const Image& image);

}  // namespace engine

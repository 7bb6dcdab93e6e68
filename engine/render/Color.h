#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// An 8-bit RGBA colour (straight alpha).
struct Color {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;

  // The same colour with its alpha multiplied by `factor` (clamped to 0..1).
  Color WithAlphaFactor(float factor) const;
  friend bool operator==(const Color&, const Color&) = default;
};

namespace colors {
inline constexpr Color kWhite{255, 255, 255, 255};
inline constexpr Color kBlack{0, 0, 0, 255};
inline constexpr Color kClear{0, 0, 0, 0};
}  // namespace colors

// "#RGB", "#RRGGBB", "#RRGGBBAA" (case-insensitive) or a colour name of the rich-text tags
// ("red", "lightblue", ...). Anything else is nullopt.
std::optional<Color> ParseColor(std::string_view text);

// Linear interpolation of each channel, t in 0..1.
Color Lerp(Color a, Color b, float t);

}  // namespace engine

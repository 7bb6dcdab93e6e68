/*
 * Turns text into 8-bit colours and computes faded and blended ones. ParseColor takes the hex path
 * on a leading '#' and otherwise searches a table of names, while the arithmetic helpers clamp
 * their factor first, so results fit a byte without wrapping.
 */
#include "engine/render/Color.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Named {
  std::string_view name;
  Color color;
};

// Names must be lower case because the search text is lowered first. The array size must match the
// entries: a spare slot would have an empty name and the default white, and empty text would then
// match it.
constexpr std::array<Named, 23> kNamed{{
    {"aqua", {0, 255, 255, 255}},        {"black", {0, 0, 0, 255}},
    {"blue", {0, 0, 255, 255}},          {"brown", {165, 42, 42, 255}},
    {"cyan", {0, 255, 255, 255}},        {"darkblue", {0, 0, 160, 255}},
    {"fuchsia", {255, 0, 255, 255}},     {"green", {0, 128, 0, 255}},
    {"grey", {128, 128, 128, 255}},      {"gray", {128, 128, 128, 255}},
    {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},
    {"magenta", {255, 0, 255, 255}},     {"maroon", {128, 0, 0, 255}},
    {"navy", {0, 0, 128, 255}},          {"olive", {128, 128, 0, 255}},
    {"orange", {255, 165, 0, 255}},      {"purple", {128, 0, 128, 255}},
    {"red", {255, 0, 0, 255}},           {"silver", {192, 192, 192, 255}},
    {"teal", {0, 128, 128, 255}},        {"white", {255, 255, 255, 255}},
    {"yellow", {255, 255, 0, 255}},
}};

}  // namespace

Color Color::WithAlphaFactor(float factor) const {
  const float f = std::clamp(factor, 0.0f, 1.0f);
  // Adding 0.5 rounds to nearest instead of cutting off: 255 * 0.5 = 127.5 becomes 128.
  return {r, g, b, static_cast<uint8_t>(static_cast<float>(a) * f + 0.5f)};
}

std::optional<Color> ParseColor(std::string_view text) {
  if (!text.empty() && text[0] == '#') {
    const std::string_view hex = text.substr(1);
    for (char c : hex) {
      // Every digit is checked before any is combined, so the helpers below never work with -1.
      if (HexDigit(c) < 0) return std::nullopt;
    }
    auto byte = [&](size_t i) {
      return static_cast<uint8_t>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
    };
    if (hex.size() == 3) {
      // Multiplying by 17 repeats the digit, as 8 * 16 + 8 = 136; "#F80" therefore equals
      // "#FF8800".
      auto nibble = [&](size_t i) { return static_cast<uint8_t>(HexDigit(hex[i]) * 17); };
      return Color{nibble(0), nibble(1), nibble(2), 255};
    }
    if (hex.size() == 6) return Color{byte(0), byte(2), byte(4), 255};
    if (hex.size() == 8) return Color{byte(0), byte(2), byte(4), byte(6)};
    return std::nullopt;
  }
  std::string lower(text);
  // The cast to unsigned char is required, since tolower is undefined for negative char values
  // other than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& named : kNamed) {
    if (named.name == lower) return named.color;
  }
  return std::nullopt;
}

Color Lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  auto mix = [t](uint8_t x, uint8_t y) {
    // The sum stays between x and y, so the same rounding works downwards too: from 200 to 100 at
    // 0.25 gives 175.
    return static_cast<uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - x) * t + 0.5f);
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace engine

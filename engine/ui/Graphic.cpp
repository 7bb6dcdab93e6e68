/*
 * Combines a graphic's colour, opacity and tint, keeping the float opacity and the colour's 8-bit
 * alpha in step.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
uint8_t Mul(uint8_t a, uint8_t b) {
  // Adding 127 rounds to nearest, so multiplying by 255 changes nothing.
  return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}
}  // namespace

Color Multiply(Color a, Color b) {
  return {Mul(a.r, b.r), Mul(a.g, b.g), Mul(a.b, b.b), Mul(a.a, b.a)};
}

void Graphic::SetColor(Color color) {
  color_ = color;
  alpha_ = color.a / 255.0f;
}

void Graphic::SetAlpha(float alpha) {
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
  color_.a = static_cast<uint8_t>(std::lround(alpha_ * 255.0f));
}

Color Graphic::DrawColor() const {
  // Opacity is computed separately from the float, avoiding 8-bit rounding.
  Color c = Multiply({color_.r, color_.g, color_.b, 255}, tint_);
  c.a = static_cast<uint8_t>(
      std::lround(std::clamp(alpha_ * (tint_.a / 255.0f), 0.0f, 1.0f) * 255.0f));
  return c;
}

}  // namespace engine

#pragma once

#include <cmath>

#include "engine/render/Geometry.h"

namespace engine {

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Transform2D Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Transform2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Rotation by `degrees` clockwise on screen (y points down) about `pivot`.
  static Transform2D Rotation(float degrees, PointF pivot = {});

  PointF Apply(PointF p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this ∘ inner: `inner` applies first.
  Transform2D operator*(const Transform2D& inner) const {
    return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
            a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
            a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  // Keeps rectangles axis-aligned: translations, scales, half turns and mirror images.
  bool IsAxisAligned() const {
    return b == 0 && c == 0 && std::fabs(a) > 1e-6f && std::fabs(d) > 1e-6f;
  }
  // Keeps rectangles axis-aligned and unscaled: translations, half turns and mirror images.
  bool IsAxisAlignedUnitScale() const {
    return b == 0 && c == 0 && std::fabs(std::fabs(a) - 1) < 1e-5f &&
           std::fabs(std::fabs(d) - 1) < 1e-5f;
  }
};

inline Transform2D Transform2D::Rotation(float degrees, PointF pivot) {
  const float r = degrees * 3.14159265358979f / 180.0f;
  float cs = std::cos(r), sn = std::sin(r);
  // Snap the quarter turns so that a half turn maps pixels exactly onto pixels.
  if (std::fabs(cs) < 1e-6f) cs = 0;
  if (std::fabs(sn) < 1e-6f) sn = 0;
  if (std::fabs(std::fabs(cs) - 1) < 1e-6f) cs = cs > 0 ? 1.0f : -1.0f;
  if (std::fabs(std::fabs(sn) - 1) < 1e-6f) sn = sn > 0 ? 1.0f : -1.0f;
  const Transform2D rot{cs, sn, -sn, cs, 0, 0};
  return Translation(pivot.x, pivot.y) * rot * Translation(-pivot.x, -pivot.y);
}

}  // namespace engine

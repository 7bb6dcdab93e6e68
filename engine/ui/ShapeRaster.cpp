#include "engine/ui/ShapeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

// Signed distance (pixels, negative inside) from a point to the shape's edge.
float Distance(const ShapeSpec& s, float x, float y) {
  const float hw = static_cast<float>(s.width) / 2, hh = static_cast<float>(s.height) / 2;
  const float px = x - hw, py = y - hh;
  if (s.kind == ShapeSpec::Kind::Ellipse) {
    const float a = std::max(hw, 1e-3f), b = std::max(hh, 1e-3f);
    const float f = (px * px) / (a * a) + (py * py) / (b * b) - 1;
    const float gx = 2 * px / (a * a), gy = 2 * py / (b * b);
    const float g = std::sqrt(gx * gx + gy * gy);
    return g > 1e-6f ? f / g : -std::min(a, b);
  }
  const float r =
      s.kind == ShapeSpec::Kind::Rounded ? std::clamp(s.radius, 0.0f, std::min(hw, hh)) : 0.0f;
  const float qx = std::fabs(px) - (hw - r), qy = std::fabs(py) - (hh - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

Image RasterizeShape(const ShapeSpec& s) {
  Image img;
  if (s.width <= 0 || s.height <= 0) return img;
  img.width = s.width;
  img.height = s.height;
  img.rgba.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
  // Deep inside the shape every pixel has the same coverage: full for a fill, none for an
  // outline. Along a row the distance grows with the distance from the middle (exactly for a
  // rectangle or rounded rectangle; for the ellipse's estimate too, whose value falls in size
  // and whose gradient grows), so the pixels that deep form one run per row: only the edges are
  // worked out pixel by pixel.
  const float deep = -0.5f - std::max(s.outline, 0.0f);
  for (int y = 0; y < s.height; ++y) {
    const float t = s.height > 1 ? static_cast<float>(y) / static_cast<float>(s.height - 1) : 0;
    const Color c = s.bottom ? Lerp(s.top, *s.bottom, t) : s.top;
    const float py = static_cast<float>(y) + 0.5f;
    uint8_t* row = &img.rgba[static_cast<size_t>(y) * static_cast<size_t>(s.width) * 4];
    auto shade = [&](int x, float d) {
      float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (s.outline > 0) coverage -= std::clamp(0.5f - (d + s.outline), 0.0f, 1.0f);
      uint8_t* p = row + static_cast<size_t>(x) * 4;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = Byte(static_cast<float>(c.a) * std::max(coverage, 0.0f));
    };
    int left = 0, right = s.width - 1;
    for (; left < s.width; ++left) {
      const float d = Distance(s, static_cast<float>(left) + 0.5f, py);
      if (d <= deep) break;
      shade(left, d);
    }
    for (; right > left; --right) {
      const float d = Distance(s, static_cast<float>(right) + 0.5f, py);
      if (d <= deep) break;
      shade(right, d);
    }
    if (left < s.width) {
      shade(left, deep);
      const uint8_t* inside = row + static_cast<ptrdiff_t>(left) * 4;
      for (int x = left + 1; x <= right; ++x) {
        std::copy_n(inside, 4, row + static_cast<ptrdiff_t>(x) * 4);
      }
    }
  }
  return img;
}

}  // namespace engine

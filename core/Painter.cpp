/*
 * Rasterises simple shapes into an RGBA byte buffer. Each shape works out which pixels it touches
 * and passes them to Pixel, which clips, blends and writes, so the shapes need no bounds checks of
 * their own. Curved shapes hand over a partial coverage at their edges, while rectangles and
 * polygons write full pixels. The canvas holds only a reference, so the image must outlive it.
 */
#include "core/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Painter {

// All bytes start at zero, which is fully transparent black. The sizes are widened before
// multiplying, so the product is not computed in int.
engine::Image Blank(int width, int height) {
  engine::Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  return image;
}

void Canvas::Pixel(int x, int y, Color c, float coverage) {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || coverage <= 0) return;
  // Rows lie one after another at four bytes a pixel: x 2, y 1 in a picture 10 wide starts at byte
  // 48.
  const size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(image_.width) + static_cast<size_t>(x)) * 4;
  const float a = std::min(coverage, 1.0f);
  auto mix = [a](uint8_t under, uint8_t over) {
    return static_cast<uint8_t>(std::lround(under * (1 - a) + over * a));
  };
  image_.rgba[at] = mix(image_.rgba[at], c.r);
  image_.rgba[at + 1] = mix(image_.rgba[at + 1], c.g);
  image_.rgba[at + 2] = mix(image_.rgba[at + 2], c.b);
  // Alpha takes the larger of old and new, so a soft edge drawn over an opaque pixel leaves it
  // opaque. Half coverage on a clear pixel gives 128.
  image_.rgba[at + 3] =
      static_cast<uint8_t>(std::max<long>(image_.rgba[at + 3], std::lround(255 * a)));
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, Color c) {
  const int x0 = static_cast<int>(std::floor(cx - rx - 1));
  const int x1 = static_cast<int>(std::ceil(cx + rx + 1));
  const int y0 = static_cast<int>(std::floor(cy - ry - 1));
  const int y1 = static_cast<int>(std::ceil(cy + ry + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float dx = (x + 0.5f - cx) / rx;
      const float dy = (y + 0.5f - cy) / ry;
      const float d = std::sqrt(dx * dx + dy * dy);
      // The normalised distance d is 1 on the outline; scaling by the smaller radius turns the gap
      // into roughly pixels. With both radii 10 and d 0.97, edge is 0.3 and coverage 0.8. Both
      // radii must be above zero because they divide.
      const float edge = (1.0f - d) * std::min(rx, ry);
      Pixel(x, y, c, std::clamp(edge + 0.5f, 0.0f, 1.0f));
    }
  }
}

// Coordinates are truncated and edges stay hard: x 1.5 with w 2 fills columns 1 and 2.
void Canvas::Rect(float x, float y, float w, float h, Color c) {
  for (int py = static_cast<int>(y); py < static_cast<int>(y + h); ++py) {
    for (int px = static_cast<int>(x); px < static_cast<int>(x + w); ++px) Pixel(px, py, c);
  }
}

void Canvas::Ring(float cx, float cy, float r, float thickness, Color c) {
  const int x0 = static_cast<int>(cx - r - thickness - 1);
  const int x1 = static_cast<int>(cx + r + thickness + 1);
  const int y0 = static_cast<int>(cy - r - thickness - 1);
  const int y1 = static_cast<int>(cy + r + thickness + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // The stroke is centred on r: radius 10 with thickness 4 runs from 8 to 12, with half
      // coverage exactly at those distances.
      const float off = std::abs(d - r) - thickness / 2;
      Pixel(x, y, c, std::clamp(0.5f - off, 0.0f, 1.0f));
    }
  }
}

void Canvas::Smile(float cx, float cy, float r, float thickness, Color c) {
  // Starting the rows at cy is what leaves out the other half; the coverage is worked out as in
  // Ring.
  for (int y = static_cast<int>(cy); y <= static_cast<int>(cy + r + thickness); ++y) {
    for (int x = static_cast<int>(cx - r - thickness); x <= static_cast<int>(cx + r + thickness);
         ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      const float off = std::abs(d - r) - thickness / 2;
      Pixel(x, y, c, std::clamp(0.5f - off, 0.0f, 1.0f));
    }
  }
}

void Canvas::Polygon(const std::vector<std::pair<float, float>>& points, Color c) {
  if (points.size() < 3) return;
  float minY = points[0].second, maxY = points[0].second;
  for (const auto& p : points) {
    minY = std::min(minY, p.second);
    maxY = std::max(maxY, p.second);
  }
  for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y) {
    const float sy = y + 0.5f;
    std::vector<float> crossings;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto& a = points[i];
      const auto& b = points[(i + 1) % points.size()];
      // The half-open test counts a vertex lying on the sample line once where an edge passes
      // through it. Horizontal edges never match, so the division below cannot be by zero.
      if ((a.second <= sy && b.second > sy) || (b.second <= sy && a.second > sy)) {
        crossings.push_back(a.first +
                            (sy - a.second) / (b.second - a.second) * (b.first - a.first));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // A pixel is filled when its centre lies in the span, start included and end excluded:
      // crossings 2.3 and 5.5 fill columns 2 to 4.
      for (int x = static_cast<int>(std::ceil(crossings[i] - 0.5f));
           x < static_cast<int>(std::ceil(crossings[i + 1] - 0.5f)); ++x) {
        Pixel(x, y, c);
      }
    }
  }
}

void Canvas::Star(float cx, float cy, float outer, Color c) {
  std::vector<std::pair<float, float>> points;
  const float inner = outer * 0.382f;
  for (int i = 0; i < 10; ++i) {
    // Ten corners, 36 degrees apart, alternate between the outer and inner radius; the first lies
    // at cy - outer.
    const float angle = -std::numbers::pi_v<float> / 2 + i * std::numbers::pi_v<float> / 5;
    const float r = i % 2 == 0 ? outer : inner;
    points.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
  }
  Polygon(points, c);
}

}  // namespace Painter

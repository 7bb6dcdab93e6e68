#pragma once

#include <optional>

#include "engine/render/Color.h"
#include "engine/render/Image.h"

namespace engine {

// A plain shape drawn once on the CPU into a picture, so that widgets can draw it again each
// frame as a quick texture copy (the software renderer draws curved and shaded shapes
// slowly). Edges are anti-aliased.
struct ShapeSpec {
  enum class Kind { Rectangle, Rounded, Ellipse };
  Kind kind = Kind::Rectangle;
  int width = 0;
  int height = 0;
  float radius = 0;             // Rounded
  float outline = 0;            // > 0: only a band this wide inside the edge
  Color top = colors::kWhite;   // fill colour (the top of a gradient)
  std::optional<Color> bottom;  // vertical gradient to this colour
  friend bool operator==(const ShapeSpec&, const ShapeSpec&) = default;
};

Image RasterizeShape(const ShapeSpec& spec);

}  // namespace engine

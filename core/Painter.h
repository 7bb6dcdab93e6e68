#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/storage/Image.h"

// Drawing of the game's built-in pictures (avatar drawings, language flags) into an RGBA
// picture: filled shapes with soft edges, blended over what is there.
namespace Painter {

struct Color {
  uint8_t r, g, b;
};

engine::Image Blank(int width, int height);

class Canvas {
 public:
  explicit Canvas(engine::Image& image) : image_(image) {}

  void Pixel(int x, int y, Color c, float coverage = 1.0f);
  void Ellipse(float cx, float cy, float rx, float ry, Color c);
  void Rect(float x, float y, float w, float h, Color c);
  void Ring(float cx, float cy, float r, float thickness, Color c);
  // The lower half of a ring.
  void Smile(float cx, float cy, float r, float thickness, Color c);
  // A filled polygon (even-odd rule), sampled at pixel centres.
  void Polygon(const std::vector<std::pair<float, float>>& points, Color c);
  // A filled five-pointed star.
  void Star(float cx, float cy, float outer, Color c);

 private:
  engine::Image& image_;
};

}  // namespace Painter

/*
 * Resamples a rectangle of a picture into an output of another size and blends it with a
 * background along an elliptical edge. CropOval walks the output pixels, maps each centre back
 * into the source, takes a bilinear sample and mixes it with the background by coverage. All
 * mixing is done on premultiplied colours; the result is divided by its alpha only when the bytes
 * are written.
 */
#include "engine/ui/OvalCrop.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Colours run from 0 to 255 times alpha, and alpha from 0 to 1. Mixing in this form keeps the
// hidden colour of transparent pixels from bleeding into their neighbours.
struct Rgba {
  float r, g, b, a;  // premultiplied
};

Rgba Texel(const Image& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {0, 0, 0, 0};
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4;
  const float a = img.rgba[i + 3] / 255.0f;
  return {img.rgba[i] * a, img.rgba[i + 1] * a, img.rgba[i + 2] * a, a};
}

// Bilinear sample at a point in pixel coordinates (pixel centres at +0.5), clamped to the
// picture's edge pixels so the border does not darken.
Rgba Sample(const Image& img, float x, float y) {
  // Subtracting 0.5 makes whole numbers fall on pixel centres: x = 0.5 reads pixel 0 alone, and x
  // = 2 reads pixels 1 and 2 in equal parts.
  const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(img.width - 1));
  const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(img.height - 1));
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  const Rgba p00 = Texel(img, x0, y0), p10 = Texel(img, x1, y0);
  const Rgba p01 = Texel(img, x0, y1), p11 = Texel(img, x1, y1);
  auto mix = [&](float a, float b, float c, float d) {
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
  };
  return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
          mix(p00.b, p10.b, p01.b, p11.b), mix(p00.a, p10.a, p01.a, p11.a)};
}

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

RectF CenteredSelection(int width, int height, float aspect) {
  // Written as a negated comparison so that a NaN aspect is rejected too.
  if (width <= 0 || height <= 0 || !(aspect > 0)) return {};
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  float sw = w, sh = w / aspect;
  // Full width is tried first. For 400 x 300 and aspect 1 the height would be 400, so the
  // selection becomes 300 x 300, starting at x = 50.
  if (sh > h) sh = h, sw = h * aspect;
  return {(w - sw) / 2, (h - sh) / 2, sw, sh};
}

Image CropOval(const Image& source, const RectF& selection, int outWidth, int outHeight,
               Color background) {
  Image out;
  if (!source.Valid() || outWidth <= 0 || outHeight <= 0 || selection.Empty()) return out;
  out.width = outWidth;
  out.height = outHeight;
  out.rgba.resize(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) * 4);
  const float bgA = background.a / 255.0f;
  const Rgba bg{background.r * bgA, background.g * bgA, background.b * bgA, bgA};
  const float rx = outWidth / 2.0f, ry = outHeight / 2.0f;
  // Half the width of one output pixel in normalised ellipse units, for the soft edge.
  const float edge = 1.0f / std::min(rx, ry);
  for (int oy = 0; oy < outHeight; ++oy) {
    for (int ox = 0; ox < outWidth; ++ox) {
      const float cx = static_cast<float>(ox) + 0.5f, cy = static_cast<float>(oy) + 0.5f;
      const float nx = (cx - rx) / rx, ny = (cy - ry) / ry;
      const float dist = std::sqrt(nx * nx + ny * ny);
      // For a 100 x 100 output, edge is 0.02: coverage is 1 up to distance 0.99, 0.5 on the
      // ellipse itself and 0 from 1.01 on.
      const float coverage = std::clamp((1 - dist) / edge + 0.5f, 0.0f, 1.0f);
      Rgba px{0, 0, 0, 0};
      if (coverage > 0) {
        // With a selection at x = 20, 200 wide, and 100 output pixels, the first centre at 0.5
        // maps to source x = 21.
        const float sx = selection.x + cx / static_cast<float>(outWidth) * selection.w;
        const float sy = selection.y + cy / static_cast<float>(outHeight) * selection.h;
        // Tested before sampling because Sample clamps to the border and would smear the edge
        // pixels across the area outside the picture.
        const bool inside = sx >= 0 && sy >= 0 && sx < static_cast<float>(source.width) &&
                            sy < static_cast<float>(source.height);
        px = inside ? Sample(source, sx, sy) : bg;
      }
      const Rgba c{px.r * coverage + bg.r * (1 - coverage), px.g * coverage + bg.g * (1 - coverage),
                   px.b * coverage + bg.b * (1 - coverage),
                   px.a * coverage + bg.a * (1 - coverage)};
      uint8_t* dst = &out.rgba[(static_cast<size_t>(oy) * static_cast<size_t>(outWidth) +
                                static_cast<size_t>(ox)) *
                               4];
      // A fully transparent result has no colour to recover, and dividing by its alpha would fail.
      if (c.a <= 0) {
        dst[0] = dst[1] = dst[2] = dst[3] = 0;
      } else {
        // Over a clear background, red at half coverage holds 127.5 with alpha 0.5; the division
        // restores 255, so the edge fades without darkening.
        dst[0] = ToByte(c.r / c.a);
        dst[1] = ToByte(c.g / c.a);
        dst[2] = ToByte(c.b / c.a);
        dst[3] = ToByte(c.a * 255.0f);
      }
    }
  }
  return out;
}

}  // namespace engine

/*
 * Draws the switch icons in code, as white shapes on a blank square image. Each public function
 * hands its glyph to Make, which sets up the canvas, draws the glyph and adds the stroke for the
 * off state. Coordinates are shares of the side S, so the drawings scale with kSize.
 */
#include "profile/SettingsIcons.h"

#include <functional>

#include "core/Painter.h"

namespace SettingsIcons {
namespace {

constexpr Painter::Color kWhite{255, 255, 255};
constexpr float S = kSize;

void Strike(Painter::Canvas& c) {
  c.Polygon({{S * 0.16f, S * 0.22f},
             {S * 0.22f, S * 0.16f},
             {S * 0.84f, S * 0.78f},
             {S * 0.78f, S * 0.84f}},
            kWhite);
}

// The canvas draws into the local image, so the image is moved out only after the last stroke.
// Each call makes a new image; callers should keep the result.
std::shared_ptr<const engine::Image> Make(bool on,
                                          const std::function<void(Painter::Canvas&)>& glyph) {
  engine::Image image = Painter::Blank(kSize, kSize);
  Painter::Canvas c(image);
  glyph(c);
  if (!on) Strike(c);
  return std::make_shared<const engine::Image>(std::move(image));
}

}  // namespace

std::shared_ptr<const engine::Image> Sound(bool on) {
  return Make(on, [](Painter::Canvas& c) {
    // A speaker and three rising bars.
    c.Rect(S * 0.18f, S * 0.38f, S * 0.14f, S * 0.24f, kWhite);
    c.Polygon({{S * 0.30f, S * 0.38f},
               {S * 0.50f, S * 0.20f},
               {S * 0.50f, S * 0.80f},
               {S * 0.30f, S * 0.62f}},
              kWhite);
    const float bars[][2] = {{0.58f, 0.20f}, {0.68f, 0.36f}, {0.78f, 0.52f}};
    // Each bar is centred on the middle line: height 0.20 runs from 0.40 to 0.60 of the side,
    // height 0.52 from 0.24 to 0.76.
    for (const auto& [x, h] : bars) c.Rect(S * x, S * (0.5f - h / 2), S * 0.06f, S * h, kWhite);
  });
}

std::shared_ptr<const engine::Image> Music(bool on) {
  return Make(on, [](Painter::Canvas& c) {
    // Two notes joined by a beam.
    c.Ellipse(S * 0.32f, S * 0.70f, S * 0.11f, S * 0.09f, kWhite);
    c.Ellipse(S * 0.66f, S * 0.62f, S * 0.11f, S * 0.09f, kWhite);
    c.Rect(S * 0.38f, S * 0.26f, S * 0.06f, S * 0.45f, kWhite);
    c.Rect(S * 0.72f, S * 0.18f, S * 0.06f, S * 0.45f, kWhite);
    c.Polygon({{S * 0.38f, S * 0.26f},
               {S * 0.78f, S * 0.18f},
               {S * 0.78f, S * 0.30f},
               {S * 0.38f, S * 0.38f}},
              kWhite);
  });
}

std::shared_ptr<const engine::Image> Vibration(bool on) {
  return Make(on, [](Painter::Canvas& c) {
    // A phone between two pairs of shake marks.
    c.Rect(S * 0.36f, S * 0.18f, S * 0.28f, S * 0.64f, kWhite);
    // The marks mirror each other: the outer left one starts at 0.16 and the outer right one ends
    // at 0.84.
    for (float x : {0.16f, 0.24f, 0.72f, 0.80f})
      c.Rect(S * x, S * 0.34f, S * 0.04f, S * 0.32f, kWhite);
  });
}

}  // namespace SettingsIcons

/*
 * Checks line breaking, the settings a label derives from the language, and the pixels of
 * rasterized shapes. PixelByPixel serves as the reference: it evaluates a signed distance at every
 * pixel, and RasterizeShape must match it byte for byte. Further tests probe chosen pixels of a
 * circle, a ring and a gradient, and the last one renders a whole canvas offscreen to see the
 * outline colour after fading and scaling.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/locale/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/text/FontTable.h"
#include "engine/ui/ShapeRaster.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;

namespace {
// A radius of 0 means square corners and an outline of 0 a filled shape; the colours keep
// ShapeSpec's defaults unless a test sets them.
ShapeSpec Spec(ShapeSpec::Kind kind, int w, int h, float radius = 0, float outline = 0) {
  ShapeSpec s;
  s.kind = kind;
  s.width = w;
  s.height = h;
  s.radius = radius;
  s.outline = outline;
  return s;
}
// Pixels are four bytes in row order with alpha last, so x and y must lie inside the image.
uint8_t AlphaAt(const Image& img, int x, int y) {
  return img
      .rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4 +
            3];
}
}  // namespace

TEST(Text, BreakLinesKeepsLinesWithinTheLimit) {
  struct Case {
    const char* in;
    int max;
    bool rich;
    const char* out;
  };
  // The limit is inclusive: "second one" has exactly 10 characters and stays together, while
  // "three four" has 10 against a limit of 9 and is split. Line breaks already in the text are
  // kept.
  const Case cases[] = {
      {"one two three four", 9, false, "one two\nthree\nfour"},
      {"one two three four", 0, false, "one two three four"},        // no limit
      {"a verylongword b", 4, false, "a\nverylongword\nb"},          // a long word stays whole
      {"<b>bold</b> text here", 9, true, "<b>bold</b> text\nhere"},  // tags do not count
      {"first line\nsecond one here", 10, false, "first line\nsecond one\nhere"},
      {"héllo wörld", 5, false, "héllo\nwörld"},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(BreakLines(c.in, c.max, c.rich), c.out) << c.in;
}

TEST(Text, FontAndDirectionFollowTheCurrentLanguage) {
  Engine engine;
  Localization locale;
  auto* label = uitest::MakeCanvas(engine)->AddComponent<Text>();
  locale.SetCurrentLanguage("th");
  TextSettings s = label->Settings(&locale);
  EXPECT_EQ(s.font, FontTable::ResourceForLanguage("th"));
  EXPECT_FALSE(s.rightToLeft);
  locale.SetCurrentLanguage("ar");
  s = label->Settings(&locale);
  EXPECT_EQ(s.font, FontTable::ResourceForLanguage("ar"));
  EXPECT_TRUE(s.rightToLeft);
  // A font set on the label wins; so does a direction set on it.
  label->font = std::string(FontTable::kNumberShareResource);
  // Arabic is still the current language, so a false result can only come from the label's own
  // setting.
  label->rightToLeft = false;
  s = label->Settings(&locale);
  EXPECT_EQ(s.font, FontTable::kNumberShareResource);
  EXPECT_FALSE(s.rightToLeft);
  // Fading keeps the layout's colour opaque (the opacity is applied when drawing).
  label->SetColor(Color{10, 20, 30, 255});
  label->SetAlpha(0.25f);
  EXPECT_EQ(label->Settings(&locale).color, (Color{10, 20, 30, 255}));
}

// Every pixel of a shape worked out on its own, the plain way: what the raster must equal
// although it works out only the pixels near the edges.
Image PixelByPixel(const ShapeSpec& s) {
  Image img;
  img.width = s.width;
  img.height = s.height;
  img.rgba.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
  const float hw = static_cast<float>(s.width) / 2, hh = static_cast<float>(s.height) / 2;
  for (int y = 0; y < s.height; ++y) {
    // Runs from 0 on the first row to 1 on the last; a single-row shape would divide by zero, so
    // it takes the top colour.
    const float t = s.height > 1 ? static_cast<float>(y) / static_cast<float>(s.height - 1) : 0;
    const Color c = s.bottom ? Lerp(s.top, *s.bottom, t) : s.top;
    for (int x = 0; x < s.width; ++x) {
      // Measured from the shape's centre to the middle of the pixel, hence the half.
      const float px = static_cast<float>(x) + 0.5f - hw, py = static_cast<float>(y) + 0.5f - hh;
      float d;
      if (s.kind == ShapeSpec::Kind::Ellipse) {
        const float a = std::max(hw, 1e-3f), b = std::max(hh, 1e-3f);
        // The ellipse equation is negative inside and positive outside. Dividing it by the length
        // of its gradient turns it into an approximate distance in pixels.
        const float f = (px * px) / (a * a) + (py * py) / (b * b) - 1;
        const float gx = 2 * px / (a * a), gy = 2 * py / (b * b);
        const float g = std::sqrt(gx * gx + gy * gy);
        // At the exact centre the gradient vanishes, as in the 41 x 17 case, so a depth of the
        // smaller half-axis stands in for the quotient.
        d = g > 1e-6f ? f / g : -std::min(a, b);
      } else {
        // The radius cannot exceed half the shorter side: 40 on a 5 x 3 shape becomes 1.5.
        const float r = s.kind == ShapeSpec::Kind::Rounded
                            ? std::clamp(s.radius, 0.0f, std::min(hw, hh))
                            : 0.0f;
        const float qx = std::fabs(px) - (hw - r), qy = std::fabs(py) - (hh - r);
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        // Distance to a box shrunk by r, less r, which rounds the corners. For the 60 x 40 shape
        // with radius 10, pixel (0, 0) has qx = qy = 9.5, so d is about 3.4: outside.
        d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
      }
      // The edge is one pixel wide: full at d = -0.5, half at 0, none at 0.5.
      float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
      // Takes away the same shape moved inwards by the outline width, leaving a band. With width
      // 4, d = -2 keeps its full coverage and d = -10 loses it all.
      if (s.outline > 0) coverage -= std::clamp(0.5f - (d + s.outline), 0.0f, 1.0f);
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(s.width) +
                              static_cast<size_t>(x)) *
                             4];
      // Colour is written even where the coverage is 0, so the comparison also covers the colour
      // bytes of transparent pixels.
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = static_cast<uint8_t>(
          std::clamp(std::lround(static_cast<float>(c.a) * std::max(coverage, 0.0f)), 0L, 255L));
    }
  }
  return img;
}

TEST(ShapeRaster, WorkingOutOnlyTheEdgesGivesThePictureOfEveryPixel) {
  using Kind = ShapeSpec::Kind;
  ShapeSpec shaded = Spec(Kind::Ellipse, 77, 31);
  shaded.top = Color{200, 40, 10, 180};
  shaded.bottom = Color{10, 90, 250, 255};
  // The sizes aim at special cases: a single pixel, a very thin ellipse, an outline under one
  // pixel, one so wide that no hole is left (12 on 9 x 9), and a radius of half the height.
  const ShapeSpec cases[] = {
      Spec(Kind::Ellipse, 40, 40),
      Spec(Kind::Ellipse, 41, 17),
      Spec(Kind::Ellipse, 1, 1),
      Spec(Kind::Ellipse, 2, 300),
      Spec(Kind::Ellipse, 93, 93, 0, 3),
      Spec(Kind::Ellipse, 64, 20, 0, 0.7f),
      Spec(Kind::Ellipse, 9, 9, 0, 12),
      Spec(Kind::Rounded, 60, 40, 10, 4),
      Spec(Kind::Rounded, 301, 77, 38.5f),
      Spec(Kind::Rounded, 5, 3, 40),
      Spec(Kind::Rectangle, 33, 7),
      Spec(Kind::Rectangle, 20, 20, 0, 2.5f),
      shaded,
  };
  for (const ShapeSpec& s : cases) {
    const Image drawn = RasterizeShape(s);
    EXPECT_TRUE(drawn.rgba == PixelByPixel(s).rgba) << static_cast<int>(s.kind) << " " << s.width
                                                    << "x" << s.height << " outline " << s.outline;
  }
}

TEST(ShapeRaster, ShapesCoverTheirAreaWithSoftEdges) {
  const ShapeSpec circle = Spec(ShapeSpec::Kind::Ellipse, 40, 40);
  const Image c = RasterizeShape(circle);
  EXPECT_EQ(AlphaAt(c, 20, 20), 255);
  EXPECT_EQ(AlphaAt(c, 0, 0), 0);
  EXPECT_EQ(AlphaAt(c, 39, 39), 0);
  int soft = 0;
  // Row 6 crosses the circle's edge once on each side. By the reference formula, pixels 5 and 34
  // lie about 0.19 inside it and are partly covered, which gives the two soft pixels.
  for (int x = 0; x < 40; ++x) soft += AlphaAt(c, x, 6) > 0 && AlphaAt(c, x, 6) < 255;
  EXPECT_GE(soft, 2);

  const ShapeSpec ring = Spec(ShapeSpec::Kind::Rounded, 60, 40, 10, 4);
  const Image r = RasterizeShape(ring);
  EXPECT_EQ(AlphaAt(r, 30, 20), 0);   // hollow
  EXPECT_EQ(AlphaAt(r, 30, 1), 255);  // the band along the top edge
  EXPECT_EQ(AlphaAt(r, 0, 0), 0);     // the rounded corner

  // Eleven rows make steps of a tenth, so row 5 is exactly halfway and red is 100. The indices
  // below read the first pixel of a row: row * 4 pixels * 4 bytes.
  ShapeSpec shade = Spec(ShapeSpec::Kind::Rectangle, 4, 11);
  shade.top = Color{0, 0, 0, 255};
  shade.bottom = Color{200, 100, 0, 255};
  const Image g = RasterizeShape(shade);
  EXPECT_EQ(g.rgba[0], 0);
  EXPECT_EQ(g.rgba[(10 * 4) * 4], 200);
  EXPECT_EQ(g.rgba[(5 * 4) * 4], 100);
  EXPECT_FALSE(RasterizeShape(Spec(ShapeSpec::Kind::Ellipse, 0, 10)).Valid());
}

// An outline is drawn in its own colour at its own opacity, faded with its widget, at the
// design size and at a window's.
TEST(ShapeRaster, AnOutlineShowsItsColourFadedWithItsWidget) {
  struct Case {
    Color outline;
    float alpha;  // the widget's
    float scale;  // of the frame to the design size
  };
  const Case cases[] = {
      {{92, 108, 255, 255}, 1, 1},  {{92, 108, 255, 255}, 1, 0.5625f},
      {{220, 40, 40, 128}, 1, 1},   {{40, 200, 90, 255}, 0.5f, 1},
      {{255, 255, 255, 255}, 1, 1}, {{250, 200, 30, 200}, 0.25f, 0.5625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int(c.outline.r) << "," << int(c.outline.g) << "," << int(c.outline.b) << ","
                 << int(c.outline.a) << " at " << c.alpha << ", scale " << c.scale);
    Engine e;
    auto renderer = Renderer::CreateOffscreen(static_cast<int>(720 * c.scale),
                                              static_cast<int>(1280 * c.scale), c.scale);
    ASSERT_TRUE(renderer);
    GameObject* canvas = ui::CreateCanvas(e, "Canvas");
    // Over opaque black, a blended channel is simply the colour times its opacity, which the
    // checks below rely on.
    ui::CreateImage(*canvas, "Black", {0, 0, 720, 1280}, Color{0, 0, 0, 255});
    // The widget's own colour is white, so a band drawn in it instead of outlineColor would show
    // in the coloured cases.
    UiImage* frame = ui::CreateImage(*canvas, "Frame", {100, 100, 400, 300}, colors::kWhite);
    frame->shape = ImageShape::Rounded;
    frame->cornerRadius = 30;
    frame->fillCenter = false;
    frame->outlineWidth = 16;
    frame->outlineColor = c.outline;
    frame->SetAlpha(c.alpha);
    e.Step(1.0 / 60);
    UiSystem::Of(e).RenderFrame(*renderer);
    const auto image = renderer->ReadFrame();
    ASSERT_TRUE(image);
    // Takes design coordinates and scales them to frame pixels: y 108 at 0.5625 reads row 60.
    // Alpha is returned as a constant, so only the colour is compared.
    auto at = [&](float x, float y) {
      const size_t i = (static_cast<size_t>(y * c.scale) * static_cast<size_t>(image->width) +
                        static_cast<size_t>(x * c.scale)) *
                       4;
      return Color{image->rgba[i], image->rgba[i + 1], image->rgba[i + 2], 255};
    };
    // The two opacities multiply: 0.25 with an outline alpha of 200 gives about 0.196, so a red of
    // 250 should read about 49. The tolerance of 2 leaves room for rounding.
    const float opacity = c.alpha * static_cast<float>(c.outline.a) / 255;
    const Color band = at(300, 108);  // the middle of the top band
    EXPECT_NEAR(band.r, c.outline.r * opacity, 2);
    EXPECT_NEAR(band.g, c.outline.g * opacity, 2);
    EXPECT_NEAR(band.b, c.outline.b * opacity, 2);
    EXPECT_EQ(at(300, 250), (Color{0, 0, 0, 255}));  // inside the frame, nothing drawn
  }
}

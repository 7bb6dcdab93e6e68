#include <gtest/gtest.h>

#include "engine/locale/Localization.h"
#include "engine/text/FontTable.h"
#include "engine/ui/ShapeRaster.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace engine;

namespace {
ShapeSpec Spec(ShapeSpec::Kind kind, int w, int h, float radius = 0, float outline = 0) {
  ShapeSpec s;
  s.kind = kind;
  s.width = w;
  s.height = h;
  s.radius = radius;
  s.outline = outline;
  return s;
}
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
  label->rightToLeft = false;
  s = label->Settings(&locale);
  EXPECT_EQ(s.font, FontTable::kNumberShareResource);
  EXPECT_FALSE(s.rightToLeft);
  // Fading keeps the layout's colour opaque (the opacity is applied when drawing).
  label->SetColor(Color{10, 20, 30, 255});
  label->SetAlpha(0.25f);
  EXPECT_EQ(label->Settings(&locale).color, (Color{10, 20, 30, 255}));
}

TEST(ShapeRaster, ShapesCoverTheirAreaWithSoftEdges) {
  const ShapeSpec circle = Spec(ShapeSpec::Kind::Ellipse, 40, 40);
  const Image c = RasterizeShape(circle);
  EXPECT_EQ(AlphaAt(c, 20, 20), 255);
  EXPECT_EQ(AlphaAt(c, 0, 0), 0);
  EXPECT_EQ(AlphaAt(c, 39, 39), 0);
  int soft = 0;
  for (int x = 0; x < 40; ++x) soft += AlphaAt(c, x, 6) > 0 && AlphaAt(c, x, 6) < 255;
  EXPECT_GE(soft, 2);

  const ShapeSpec ring = Spec(ShapeSpec::Kind::Rounded, 60, 40, 10, 4);
  const Image r = RasterizeShape(ring);
  EXPECT_EQ(AlphaAt(r, 30, 20), 0);   // hollow
  EXPECT_EQ(AlphaAt(r, 30, 1), 255);  // the band along the top edge
  EXPECT_EQ(AlphaAt(r, 0, 0), 0);     // the rounded corner

  ShapeSpec shade = Spec(ShapeSpec::Kind::Rectangle, 4, 11);
  shade.top = Color{0, 0, 0, 255};
  shade.bottom = Color{200, 100, 0, 255};
  const Image g = RasterizeShape(shade);
  EXPECT_EQ(g.rgba[0], 0);
  EXPECT_EQ(g.rgba[(10 * 4) * 4], 200);
  EXPECT_EQ(g.rgba[(5 * 4) * 4], 100);
  EXPECT_FALSE(RasterizeShape(Spec(ShapeSpec::Kind::Ellipse, 0, 10)).Valid());
}

/*
 * Draws one 720 by 1280 scene of shapes, gradients, pictures, clips, turns and text in several
 * scripts without a window, saves it as a PNG, loads that back and checks chosen pixels.
 * DrawGallery() fills the frame from top to bottom, undoing each pushed alpha, clip and turn
 * before the next part, and closes it before the test takes the screenshot. The checked points are
 * worked out from the coordinates and colours in DrawGallery(), so moving or recolouring a shape
 * means changing its check too.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/ImageFile.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextSystem.h"
#include "tests/support/TestPaths.h"

using namespace engine;

namespace {

constexpr Color kBackground{24, 28, 48, 255};
constexpr Color kPanel{245, 246, 250, 255};
constexpr Color kGreen{46, 204, 113, 255};
constexpr Color kOrange{243, 156, 18, 255};
constexpr Color kRed{231, 76, 60, 255};
constexpr Color kBlue{52, 152, 219, 255};
constexpr Color kInk{40, 44, 60, 255};

Color PixelAt(const Image& image, int x, int y) {
  // Four bytes a pixel, row by row: (60, 270) in a 720 wide image starts at byte 777840. The point
  // must lie inside the image, as nothing checks it here.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

TextSettings Label(float size, TextAlign align = TextAlign::MiddleCenter,
                   const char* font = "Fonts/Lalezar-Regular") {
  TextSettings s;
  s.font = font;
  s.size = size;
  s.align = align;
  s.color = kInk;
  return s;
}

// One screen of everything the renderer and the text layer draw.
void DrawGallery(Renderer& r, TextSystem& text) {
  r.BeginFrame(kBackground);
  // The gradient ends in the background colour, so the band runs into the plain background at y =
  // 160 without an edge.
  r.FillRect({0, 0, 720, 160}, Paint::VerticalGradient(Color{93, 63, 211, 255}, kBackground));
  auto title = Label(56, TextAlign::MiddleCenter);
  title.color = colors::kWhite;
  text.Draw(r, "Gallery <color=#F1C40F>of</color> <b>shapes</b>", title, {0, 20, 720, 120});

  // Buttons: rounded fills, an outline, a gradient and a half-transparent one.
  r.FillRoundedRect({40, 180, 300, 100}, 30, kGreen);
  text.Draw(r, "Play", Label(44), {40, 180, 300, 100});
  r.StrokeRoundedRect({380, 180, 300, 100}, 30, 6, kOrange);
  r.FillRoundedRect({40, 300, 300, 100}, 50, Paint::HorizontalGradient(kBlue, kGreen));
  r.PushAlpha(0.5f);
  r.FillRoundedRect({380, 300, 300, 100}, 20, kRed);
  // Left pushed, the alpha would also thin out the orange circle below, whose centre is compared
  // exactly.
  r.PopAlpha();

  // Circles, an ellipse outline, lines and the timer fills.
  r.FillCircle({110, 500}, 60, kOrange);
  r.StrokeEllipse({200, 440, 180, 120}, 4, colors::kWhite);
  r.FillRadial({420, 440, 120, 120}, {0.65f, -90, true, 0.7f}, kGreen);
  r.FillRadial({570, 440, 120, 120}, {0.3f, -90, false, 0}, kBlue);
  r.DrawLine({40, 600}, {680, 620}, 3, colors::kWhite);
  r.DrawLine({40, 640}, {680, 600}, 1, kOrange);
  const RectF bar{40, 660, 640, 30};
  r.FillRoundedRect(bar, 15, Color{255, 255, 255, 60});
  // 0.4 of 640 is 256, so the clip ends at x = 296. Clipping the full rounded bar, instead of
  // drawing a shorter one, keeps its left end round and cuts the right end straight.
  r.PushClip(Renderer::HorizontalFillRect(bar, 0.4f));
  r.FillRoundedRect(bar, 15, kOrange);
  r.PopClip();

  // A picture: a checker texture tinted, then rounded into a circle.
  Image checker;
  checker.width = checker.height = 8;
  checker.rgba.resize(8 * 8 * 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t v = ((x + y) % 2) ? 255 : 90;
      const size_t i = static_cast<size_t>((y * 8 + x) * 4);
      checker.rgba[i] = checker.rgba[i + 1] = checker.rgba[i + 2] = v;
      checker.rgba[i + 3] = 255;
    }
  }
  const TexturePtr texture = r.CreateTexture(checker);
  r.DrawTexture(*texture, {40, 710, 120, 120}, Color{255, 220, 220, 255});
  r.FillEllipse({180, 710, 120, 120}, Paint::Textured(*texture));

  // Text in several scripts on a panel.
  r.FillRoundedRect({320, 710, 360, 240}, 24, kPanel);
  auto arabic = Label(34, TextAlign::UpperRight, "Fonts/Amiri-Regular");
  arabic.rightToLeft = true;
  text.Draw(r, "مرحبا بالعالم 2048", arabic, {340, 720, 320, 60});
  text.Draw(r, "नमस्ते दुनिया", Label(34, TextAlign::UpperLeft, "Fonts/KrutiBold"),
            {340, 780, 320, 60});
  text.Draw(r, "日本語 한국어 ไทย", Label(30, TextAlign::UpperLeft, "Fonts/SawarabiGothic-Regular"),
            {340, 840, 320, 50});
  auto wrapped = Label(24, TextAlign::UpperLeft);
  wrapped.font = "Fonts/Kramola";
  text.Draw(r, "<i>Wrapped</i> text <u>flows</u> on; Привет!", wrapped, {340, 890, 320, 60});

  // Player two's half, drawn turned half round.
  r.FillRect({0, 980, 720, 300}, Color{33, 40, 70, 255});
  // Half a turn about (360, 1130) takes (x, y) to (720 - x, 2260 - y), so the button drawn at 40
  // to 340 and 1000 to 1100 lands at 380 to 680 and 1160 to 1260.
  r.PushRotation(180, {360, 1130});
  r.FillRoundedRect({40, 1000, 300, 100}, 30, kBlue);
  auto two = Label(40);
  two.color = colors::kWhite;
  text.Draw(r, "Player 2", two, {40, 1000, 300, 100});
  r.PopTransform();
  auto one = Label(40);
  one.color = colors::kWhite;
  text.Draw(r, "Player 1", one, {40, 1160, 300, 100});
  r.EndFrame();
}

}  // namespace

TEST(GalleryRender, EveryPrimitiveAndScriptDrawsHeadless) {
  auto renderer = Renderer::CreateOffscreen();
  ASSERT_TRUE(renderer);
  TextSystem text;
  DrawGallery(*renderer, text);
  const auto dir = testsupport::BinaryDir() / "media-render";
  const auto path = dir / "gallery.png";
  // A picture left by an earlier run must not pass for this one's.
  std::filesystem::remove(path);
  ASSERT_TRUE(renderer->Screenshot(path));

  const auto image = LoadImageFile(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 720);
  EXPECT_EQ(image->height, 1280);
  EXPECT_EQ(PixelAt(*image, 60, 270), kGreen);       // inside the green button
  EXPECT_EQ(PixelAt(*image, 41, 181), kBackground);  // its rounded-off corner
  EXPECT_EQ(PixelAt(*image, 110, 500), kOrange);     // the circle's centre
  EXPECT_EQ(PixelAt(*image, 600, 1240), kBlue);      // the turned button: top left -> bottom right
  // The point is 60 pixels into a picture whose cells are 15 wide, so it falls in cell (4, 4), an
  // even sum and thus grey 90. The exact match also needs cells drawn without blending into their
  // neighbours.
  EXPECT_EQ(PixelAt(*image, 240, 770), (Color{90, 90, 90, 255}));  // the checker cut round
  // The blue button would cover this point if the turn were not applied.
  EXPECT_EQ(PixelAt(*image, 50, 1020), (Color{33, 40, 70, 255}));
  EXPECT_NE(PixelAt(*image, 300, 675), kOrange);  // past 40 % of the bar
  EXPECT_EQ(PixelAt(*image, 100, 675), kOrange);
  size_t distinct = 0;
  Color last{};
  // Looks at one pixel in 97 and counts changes from one sample to the next, not different colours
  // overall. As 97 doesn't divide 720, the samples wander across the columns from row to row. A
  // frame of one colour would give at most one change.
  for (size_t i = 0; i + 4 <= image->rgba.size(); i += 4 * 97) {
    const Color c{image->rgba[i], image->rgba[i + 1], image->rgba[i + 2], image->rgba[i + 3]};
    if (!(c == last)) ++distinct;
    last = c;
  }
  EXPECT_GT(distinct, 200u);  // not blank
  // DrawGallery() makes eight text draws, so at least one of them must need more than one texture.
  EXPECT_GT(text.CachedTextures(), 8u);
}

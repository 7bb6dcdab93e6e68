/*
 * Checks where drawing lands: how the 720 by 1280 design frame is fitted into a window, and what
 * pixels the renderer leaves for shapes, clips, turns, pictures and mirrored gradients. Most tests
 * create an offscreen renderer, draw between BeginFrame() and EndFrame(), then read the frame back
 * and compare single points. One test replaces EndFrame() with the stepwise calls that draw a
 * frame in rows, and demands the same bytes. Colours in the middle of plain shapes are compared
 * exactly, while gradients and half-transparent fills get a tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/support/TestPaths.h"

using namespace engine;

namespace {

Color PixelAt(const Image& image, int x, int y) {
  // x and y must lie inside the image; the index is not checked.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

std::filesystem::path OutputDir() {
  const auto dir = testsupport::BinaryDir() / "media-render";
  std::filesystem::create_directories(dir);
  return dir;
}

constexpr Color kRed{220, 30, 30, 255};
constexpr Color kBlue{30, 60, 220, 255};
constexpr Color kBackground{20, 20, 30, 255};

}  // namespace

TEST(Letterbox, FitsThePortraitFrameAndConvertsBothWays) {
  struct Case {
    float w, h;
    RectF area;
  };
  // The scale is the smaller of w / 720 and h / 1280, and the space left over is split evenly. For
  // 720 by 720 it is 0.5625, which gives a width of 405 and bars of 157.5.
  const Case cases[] = {{405, 720, {0, 0, 405, 720}},
                        {720, 720, {157.5f, 0, 405, 720}},
                        {405, 1000, {0, 140, 405, 720}},
                        {1440, 2560, {0, 0, 1440, 2560}}};
  for (const auto& c : cases) {
    const Letterbox box = Letterbox::Fit(c.w, c.h);
    EXPECT_EQ(box.area, c.area) << c.w << "x" << c.h;
    const PointF corner = box.DesignToWindow({720, 1280});
    EXPECT_FLOAT_EQ(corner.x, c.area.Right());
    EXPECT_FLOAT_EQ(corner.y, c.area.Bottom());
    const PointF back = box.WindowToDesign(box.DesignToWindow({100, 200}));
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
  }
  // A click on a bar maps outside the frame.
  EXPECT_LT(Letterbox::Fit(720, 720).WindowToDesign({10, 10}).x, 0);
}

TEST(Renderer, PrimitivesLandWhereTheyAreDrawn) {
  auto renderer = Renderer::CreateOffscreen(200, 100);
  ASSERT_TRUE(renderer);
  renderer->BeginFrame(kBackground);
  renderer->FillRoundedRect({10, 10, 80, 40}, 12, kRed);
  renderer->FillCircle({150, 30}, 20, kBlue);
  renderer->FillRect({0, 80, 200, 20}, Paint::HorizontalGradient(colors::kBlack, colors::kWhite));
  renderer->EndFrame();
  const auto frame = renderer->ReadFrame();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width, 200);
  EXPECT_EQ(PixelAt(*frame, 50, 30), kRed);
  // The corner's arc is centred on (22, 22) with radius 12, and this point is nearly 16 away from
  // it.
  EXPECT_EQ(PixelAt(*frame, 11, 11), kBackground);  // cut off by the rounded corner
  EXPECT_EQ(PixelAt(*frame, 150, 30), kBlue);
  // The circle ends at y = 50, two pixels above this point.
  EXPECT_EQ(PixelAt(*frame, 150, 52), kBackground);
  EXPECT_LT(PixelAt(*frame, 5, 90).r, 20);
  EXPECT_GT(PixelAt(*frame, 195, 90).r, 235);
  const Color mid = PixelAt(*frame, 100, 90);
  EXPECT_NEAR(mid.r, 128, 4);
}

TEST(Renderer, ClipAlphaAndHalfTurnStacks) {
  auto renderer = Renderer::CreateOffscreen(100, 100);
  ASSERT_TRUE(renderer);
  renderer->BeginFrame(colors::kBlack);
  renderer->PushClip({0, 0, 50, 100});
  renderer->FillRect({0, 0, 100, 20}, kRed);  // only the left half shows
  renderer->PopClip();
  renderer->PushAlpha(0.5f);
  renderer->FillRect({0, 30, 100, 10}, colors::kWhite);
  renderer->PopAlpha();
  // A subtree turned half round about the centre: its top-left corner lands bottom-right.
  renderer->PushRotation(180, {50, 50});
  // Half a turn about (50, 50) takes (x, y) to (100 - x, 100 - y), so this square lands at 90 to
  // 100 both ways. The clip below keeps its upper five rows, which land at 95 to 100: y = 97 is
  // red there and y = 92 stays blue.
  renderer->FillRect({0, 0, 10, 10}, kBlue);
  renderer->PushClip({0, 0, 10, 5});  // clips in the turned coordinates
  renderer->FillRect({0, 0, 10, 10}, kRed);
  renderer->PopClip();
  // The clip was pushed inside the turn, so it is popped first.
  renderer->PopTransform();
  renderer->EndFrame();
  const auto frame = renderer->ReadFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(PixelAt(*frame, 10, 10), kRed);
  EXPECT_EQ(PixelAt(*frame, 70, 10), colors::kBlack);
  // White at half alpha over black comes to about 128.
  EXPECT_NEAR(PixelAt(*frame, 50, 35).r, 128, 2);
  EXPECT_EQ(PixelAt(*frame, 95, 92), kBlue);
  EXPECT_EQ(PixelAt(*frame, 95, 97), kRed);
  EXPECT_EQ(PixelAt(*frame, 5, 5), kRed);  // the unturned clip test above
}

TEST(Renderer, TexturesFromPicturesTintFlipAndOutliveNothing) {
  auto renderer = Renderer::CreateOffscreen(40, 20);
  ASSERT_TRUE(renderer);
  Image picture;
  picture.width = 2;
  picture.height = 1;
  picture.rgba = {255, 0, 0, 255, 0, 0, 255, 255};  // red | blue
  const TexturePtr texture = renderer->CreateTexture(picture);
  ASSERT_TRUE(texture);
  // An image without pixels yields no texture instead of an empty one.
  EXPECT_FALSE(renderer->CreateTexture(Image{}));
  renderer->BeginFrame(colors::kBlack);
  renderer->DrawTexture(*texture, {0, 0, 20, 20});
  // Each source pixel is drawn 10 wide. Flipped, blue comes first, so x = 22 shows what x = 18
  // shows in the unflipped copy.
  renderer->DrawTexture(*texture, {20, 0, 20, 20}, colors::kWhite, Flip::Horizontal);
  renderer->EndFrame();
  const auto frame = renderer->ReadFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(PixelAt(*frame, 2, 10), (Color{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(*frame, 18, 10), (Color{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(*frame, 22, 10), (Color{0, 0, 255, 255}));
  renderer.reset();
  EXPECT_FALSE(texture->Valid());  // its renderer is gone; destroying it is still safe
}

TEST(Window, HeadlessWindowRendersAndSavesScreenshots) {
  WindowOptions options;
  options.headless = true;
  auto window = Window::Create(options);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->IsHeadless());
  EXPECT_EQ(window->Width(), 405);
  Renderer& r = window->GetRenderer();
  // The renderer works in design units, 720 wide, whatever the window's own width of 405.
  EXPECT_EQ(r.Width(), 720);
  r.BeginFrame(kBackground);
  r.FillRoundedRect({100, 100, 520, 200}, 40, kRed);
  r.EndFrame();
  window->Present();
  window->PollEvents();
  const auto path = OutputDir() / "headless-window.png";
  std::filesystem::remove(path);
  ASSERT_TRUE(r.Screenshot(path));
  EXPECT_TRUE(std::filesystem::exists(path));
  // The window's scale is 0.5625, so its middle, 202.5 by 360, is the middle of the design frame,
  // 360 by 640.
  const PointF design = window->WindowToDesign({202.5f, 360});
  EXPECT_FLOAT_EQ(design.x, 360);
  EXPECT_FLOAT_EQ(design.y, 640);
}

TEST(InputEvent, KeypadKeysFoldOntoTheMainKeys) {
  EXPECT_EQ(NormalizeKeyName("Keypad 7"), "7");
  EXPECT_EQ(NormalizeKeyName("Keypad Enter"), "Return");
  // A keypad name that has no main key to fold onto comes back unchanged.
  EXPECT_EQ(NormalizeKeyName("Keypad +"), "Keypad +");
  EXPECT_EQ(NormalizeKeyName("Left"), "Left");
}

TEST(Letterbox, AWindowsFrameIsDrawnOnWholePixelsAtItsSize) {
  struct Case {
    int w, h;
    RectF area;
  };
  // Unlike Fit(), the area has whole numbers. For 500 by 700 the width 393.75 becomes 394, leaving
  // bars of 53; for 720 by 720 the bar of 157.5 becomes 157.
  const Case cases[] = {{405, 720, {0, 0, 405, 720}},
                        {720, 720, {157, 0, 405, 720}},
                        {500, 700, {53, 0, 394, 700}},
                        {405, 1000, {0, 140, 405, 720}}};
  for (const auto& c : cases) {
    const Letterbox box = Letterbox::FitPixels(c.w, c.h);
    EXPECT_EQ(box.area, c.area) << c.w << "x" << c.h;
    // The scale itself is not rounded: 500 by 700 keeps 700 / 1280 and does not take 394 / 720.
    EXPECT_FLOAT_EQ(box.scale, std::min(c.w / 720.0f, c.h / 1280.0f));
  }
}

// A frame drawn in rows over several calls is the frame EndFrame() draws at once, pixel for
// pixel, wherever the rows are cut: through shapes, a turned shape, gradients, a clip and
// pictures drawn at their own size and resampled.
TEST(Renderer, AFrameDrawnInRowsIsTheFrameDrawnAtOnce) {
  Image picture{3, 2, std::vector<uint8_t>(24, 0)};
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    // The product wraps at 256, so the reds run 0, 160, 64, 224, 128, 32, and neighbouring pixels
    // differ clearly. Every other pixel, starting with the first, is partly transparent, so
    // blending is tested too.
    picture.rgba[i] = static_cast<uint8_t>(40 * i);
    picture.rgba[i + 1] = 200;
    picture.rgba[i + 3] = i % 8 ? 255 : 120;
  }
  // The texture is passed in because each renderer creates its own from the same picture.
  auto draw = [&](Renderer& r, const TexturePtr& texture) {
    r.BeginFrame(kBackground);
    r.FillRoundedRect({10, 10, 80, 45}, 12, Paint::VerticalGradient(kRed, kBlue));
    r.FillCircle({150, 37}, 23.3f, kBlue);
    r.FillEllipse({100.4f, 60.2f, 61.5f, 30}, Paint::HorizontalGradient(kRed, colors::kWhite));
    r.StrokeEllipse({20, 60, 50, 33}, 3, colors::kWhite);
    r.PushRotation(30, {60, 70});
    r.FillRect({40, 60, 40, 20}, kRed);
    r.PopTransform();
    r.PushClip({0, 0, 120, 100});
    r.DrawTexture(*texture, {110, 5, 3, 2});
    r.DrawTexture(*texture, {60, 20, 70, 50}, {255, 255, 255, 200});
    r.PopClip();
    r.DrawLine({0, 99}, {200, 0}, 2.5f, {255, 255, 0, 180});
  };
  auto whole = Renderer::CreateOffscreen(200, 100);
  ASSERT_TRUE(whole);
  const TexturePtr wholeTexture = whole->CreateTexture(picture);
  draw(*whole, wholeTexture);
  whole->EndFrame();
  const auto expected = whole->ReadFrame();
  ASSERT_TRUE(expected);

  // The first list draws the frame in one piece, the second halves it, and the third also cuts off
  // strips a single row high, some of them through the shapes.
  const std::vector<std::vector<int>> cuts = {{0, 100}, {0, 50, 100}, {0, 1, 37, 38, 61, 99, 100}};
  for (const auto& rows : cuts) {
    auto parts = Renderer::CreateOffscreen(200, 100);
    ASSERT_TRUE(parts);
    const TexturePtr texture = parts->CreateTexture(picture);
    draw(*parts, texture);
    // EndRecording() closes the list of commands in place of EndFrame(). DrawRows() then paints it
    // piece by piece, and FinishRows() ends the frame once all rows are done.
    parts->EndRecording();
    Image read;
    int done = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
      if (rows[i] <= done) continue;  // drawn already, past a resampled picture
      // DrawRows() may go further than asked and returns the row it reached, so the next piece
      // must start there. If asking for 37 gave 50, the cut at 38 would be skipped and the next
      // call would go from 50 to 61.
      const int to = parts->DrawRows(done, rows[i]);
      EXPECT_GE(to, rows[i]);
      // The pieces gather in one image, so reading later rows must leave the earlier ones in
      // place.
      ASSERT_TRUE(parts->ReadRows(done, to, read));
      done = to;
    }
    EXPECT_EQ(done, 100);
    parts->FinishRows();
    EXPECT_TRUE(read.rgba == expected->rgba) << rows.size() - 1 << " parts";
    // Read again after FinishRows(), since the frame the renderer keeps has to match as well as
    // the rows handed out on the way.
    const auto frame = parts->ReadFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->rgba == expected->rgba) << "the finished frame";
  }
}

// A shaded ellipse keeps its shading the way it is drawn: turned over (as a right-to-left
// screen mirrors its parts), the colour at its top is the one its paint puts at the bottom.
TEST(Renderer, MirroredEllipsesKeepTheirShadingTheWayTheyAreDrawn) {
  struct Case {
    const char* name;
    Transform2D mirror;
    Paint paint;
    Color top, bottom, left, right;  // near the edges of the ellipse as it lands
  };
  const Paint down = Paint::VerticalGradient(kRed, kBlue);
  const Paint across = Paint::HorizontalGradient(kRed, kBlue);
  // The scale is applied first and the shift second, so y becomes 100 - y. The ellipse spans 10 to
  // 90 and lands on itself, which leaves the shading as the one thing a mirror can change.
  const Transform2D upsideDown = Transform2D::Translation(0, 100) * Transform2D::Scale(1, -1);
  const Transform2D sideways = Transform2D::Translation(100, 0) * Transform2D::Scale(-1, 1);
  // Each case fills in the pair of colours along its gradient; the other pair stays empty and is
  // not looked at.
  const Case cases[] = {
      {"upright, shaded down", {}, down, kRed, kBlue, {}, {}},
      {"upside down, shaded down", upsideDown, down, kBlue, kRed, {}, {}},
      {"sideways, shaded down", sideways, down, kRed, kBlue, {}, {}},
      {"upright, shaded across", {}, across, {}, {}, kRed, kBlue},
      {"sideways, shaded across", sideways, across, {}, {}, kBlue, kRed},
      {"upside down, shaded across", upsideDown, across, {}, {}, kRed, kBlue},
  };
  // The points lie a few pixels inside the edge, where the gradient has already moved a little. A
  // tolerance of 40 allows for that and still tells the two ends apart, as their reds are 190
  // apart.
  auto near = [](Color a, Color b) {
    return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
  };
  for (const auto& c : cases) {
    auto renderer = Renderer::CreateOffscreen(100, 100);
    ASSERT_TRUE(renderer);
    renderer->BeginFrame(colors::kBlack);
    renderer->PushTransform(c.mirror);
    renderer->FillEllipse({10, 10, 80, 80}, c.paint);
    renderer->PopTransform();
    renderer->EndFrame();
    const auto frame = renderer->ReadFrame();
    ASSERT_TRUE(frame);
    if (c.paint.gradient == Gradient::Vertical) {
      EXPECT_TRUE(near(PixelAt(*frame, 50, 13), c.top)) << c.name;
      EXPECT_TRUE(near(PixelAt(*frame, 50, 86), c.bottom)) << c.name;
    } else {
      EXPECT_TRUE(near(PixelAt(*frame, 13, 50), c.left)) << c.name;
      EXPECT_TRUE(near(PixelAt(*frame, 86, 50), c.right)) << c.name;
    }
    // This point is inside the ellipse's bounding box but about 54 from its centre, beyond the
    // radius of 40.
    EXPECT_EQ(PixelAt(*frame, 12, 12), colors::kBlack) << c.name << ": outside the ellipse";
  }
}

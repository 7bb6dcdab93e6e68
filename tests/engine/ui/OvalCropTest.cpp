#include <gtest/gtest.h>

#include "engine/ui/OvalCrop.h"

using namespace engine;

namespace {

Color PixelAt(const Image& image, int x, int y) {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

// A picture whose left half is red and right half blue.
Image Halves(int w, int h) {
  Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h) * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &img.rgba[static_cast<size_t>(y * w + x) * 4];
      const bool left = x < w / 2;
      p[0] = left ? 200 : 0, p[1] = 0, p[2] = left ? 0 : 200, p[3] = 255;
    }
  return img;
}

}  // namespace

TEST(OvalCrop, CenteredSelectionIsTheLargestSquareInThePicture) {
  EXPECT_EQ(CenteredSelection(400, 300), (RectF{50, 0, 300, 300}));
  EXPECT_EQ(CenteredSelection(300, 500), (RectF{0, 100, 300, 300}));
  EXPECT_EQ(CenteredSelection(200, 100, 2), (RectF{0, 0, 200, 100}));
  EXPECT_TRUE(CenteredSelection(0, 10).Empty());
}

TEST(OvalCrop, KeepsTheInsideOfTheOvalAndClearsTheRest) {
  const Image source = Halves(40, 20);
  const Image out = CropOval(source, CenteredSelection(40, 20), 171, 171);
  ASSERT_TRUE(out.Valid());
  EXPECT_EQ(out.width, 171);
  EXPECT_EQ(out.height, 171);
  // Corners lie outside the circle: fully transparent black.
  for (auto [x, y] : {std::pair{0, 0}, {170, 0}, {0, 170}, {170, 170}, {20, 20}})
    EXPECT_EQ(PixelAt(out, x, y), colors::kClear) << x << "," << y;
  // Inside, the picture is kept: the selection (x 10..30) straddles the red/blue boundary.
  EXPECT_EQ(PixelAt(out, 30, 85), (Color{200, 0, 0, 255}));
  EXPECT_EQ(PixelAt(out, 140, 85), (Color{0, 0, 200, 255}));
  // The circle touches the edges at the middle of each side; its rim is soft, not jagged.
  EXPECT_EQ(PixelAt(out, 0, 85).a, 255);
  EXPECT_EQ(PixelAt(out, 85, 170).a, 255);
  int soft = 0;
  for (int x = 0; x < 171; ++x) {
    const uint8_t a = PixelAt(out, x, 20).a;
    soft += a > 0 && a < 255;
  }
  EXPECT_GE(soft, 2);
  EXPECT_LE(soft, 6);
}

TEST(OvalCrop, SelectionPastThePictureGetsTheBackground) {
  const Image source = Halves(10, 10);
  const Image out = CropOval(source, {-10, 0, 20, 10}, 20, 20, Color{0, 255, 0, 255});
  // The left half of the selection lies outside the picture.
  EXPECT_EQ(PixelAt(out, 5, 10), (Color{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(out, 11, 10), (Color{200, 0, 0, 255}));
  EXPECT_EQ(PixelAt(out, 16, 10), (Color{0, 0, 200, 255}));
}

TEST(OvalCrop, InvalidInputGivesAnEmptyImage) {
  EXPECT_FALSE(CropOval(Image{}, {0, 0, 1, 1}, 171, 171).Valid());
  EXPECT_FALSE(CropOval(Halves(4, 4), {0, 0, 4, 4}, 0, 171).Valid());
  EXPECT_FALSE(CropOval(Halves(4, 4), {0, 0, 0, 4}, 171, 171).Valid());
}

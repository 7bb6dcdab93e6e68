#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/render/ImageFile.h"
#include "engine/storage/PngCodec.h"
#include "engine/storage/SaveStore.h"

namespace {

using engine::Image;

Image Gradient(int width, int height) {
  Image image{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width * height) * 4)};
  for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<std::uint8_t>(i * 7);
  return image;
}

TEST(PngCodec, TheStoresAndThePictureFilesReadEachOthersFiles) {
  storage_test::TempFolder folder;
  const Image picture = Gradient(13, 5);
  // A screenshot or shared picture into a folder that does not exist yet, read as a stored one.
  ASSERT_TRUE(engine::SaveImagePng(picture, folder / "new" / "shot.png"));
  EXPECT_EQ(engine::SaveStore::LoadImage(folder / "new" / "shot.png"), picture);
  // A stored avatar read as a picture file.
  ASSERT_TRUE(engine::SaveStore::SaveImage(folder / "avatar.png", picture));
  EXPECT_EQ(engine::LoadImageFile(folder / "avatar.png"), picture);
  // Neither leaves anything beside the file it wrote.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "new"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(PngCodec, SizeLimitsAreCheckedBeforeDecoding) {
  const engine::ImageLimits limits{8, 24};  // sides up to 8, at most 24 pixels
  struct Case {
    int width, height;
    bool accepted;
  };
  for (const Case& c : {Case{8, 3, true}, Case{1, 1, true}, Case{9, 1, false}, Case{1, 9, false},
                        Case{5, 5, false}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const auto bytes = engine::EncodePng(Gradient(c.width, c.height));
    ASSERT_TRUE(bytes);
    engine::LogCapture log;
    const auto decoded = engine::DecodePng(*bytes, limits);
    EXPECT_EQ(decoded.has_value(), c.accepted);
    EXPECT_EQ(log.Contains("Refusing a PNG image"), !c.accepted);
    // Without limits of ours every one of them decodes.
    EXPECT_EQ(engine::DecodeImage(*bytes, engine::ImageLimits::None()),
              Gradient(c.width, c.height));
  }
}

}  // namespace

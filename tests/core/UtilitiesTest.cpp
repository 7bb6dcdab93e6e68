/*
 * Checks the small helpers for random numbers and ids, pixel conversion, notch detection, the
 * clipboard and arrays, mostly at their edges: zero, empty, too long or unusable input.
 * Device-dependent results are read through the fixture's device services.
 */
#include <gtest/gtest.h>

#include <set>

#include "CoreFixture.h"
#include "core/ArrayHelper.h"
#include "core/SumoraUtils.h"
#include "engine/device/DeviceServices.h"

namespace {

class UtilitiesTest : public coretest::CoreTest {};

TEST_F(UtilitiesTest, RandomNumberCoversBothEnds) {
  for (int i = 0; i < 50; ++i) EXPECT_EQ(SumoraUtils::RandomNumber(0), 0);
  std::set<int> seen;
  // The upper bound is included, so 3 allows four values. With even odds, 400 draws miss one of
  // them with a chance of about 4 in 10^50.
  for (int i = 0; i < 400; ++i) seen.insert(SumoraUtils::RandomNumber(3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(UtilitiesTest, RandomIdsAreGuidPrefixes) {
  const std::string id = SumoraUtils::RandomID(20);
  ASSERT_EQ(id.size(), 20u);
  EXPECT_EQ(id[8], '-');
  EXPECT_EQ(id[13], '-');
  EXPECT_EQ(id[18], '-');
  const std::string guid = SumoraUtils::GenerateGuid();
  ASSERT_EQ(guid.size(), 36u);
  for (size_t i = 0; i < guid.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(guid[i], '-');
    } else {
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(guid[i])) && !std::isupper(guid[i]))
          << guid;
    }
  }
  EXPECT_NE(SumoraUtils::GenerateGuid(), guid);
  // A GUID has 36 characters, so a longer request is cut to that.
  EXPECT_EQ(SumoraUtils::RandomID(40).size(), 36u);
  EXPECT_TRUE(SumoraUtils::RandomID(0).empty());
}

TEST_F(UtilitiesTest, PixelsToPointsNeverDivideByZero) {
  // The result is pixels * 160 / dpi: 90 * 160 / 320 = 45.
  EXPECT_FLOAT_EQ(SumoraUtils::ConvertPixelToDP(90, 320), 45);
  EXPECT_FLOAT_EQ(SumoraUtils::ConvertPixelToDP(150, 480), 50);
  for (float dpi : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    // A density that is zero, negative or not finite leaves the pixel value unchanged.
    EXPECT_FLOAT_EQ(SumoraUtils::ConvertPixelToDP(75, dpi), 75) << dpi;
  }
}

TEST_F(UtilitiesTest, NotchFollowsTheSafeAreaAndTheClipboardTakesText) {
  auto& device = GameServices::Device();
  EXPECT_FALSE(SumoraUtils::IsNotch());
  device.screen->SetSafeAreaOverride(engine::RectF{0, 30, 405, 690});
  EXPECT_TRUE(SumoraUtils::IsNotch());
  SumoraUtils::CopyToClipboard("Player#42");
  EXPECT_EQ(device.clipboard->GetText(), "Player#42");
  EXPECT_FALSE(SumoraUtils::GenerateDefaultPlayerName().empty());
}

TEST_F(UtilitiesTest, ArrayHelperAppendsAndShufflesInPlace) {
  EXPECT_TRUE(ArrayHelper::AppendArrayToArray(std::vector<int>{}, std::vector<int>{}).empty());
  EXPECT_EQ(ArrayHelper::AppendArrayToArray(std::vector<int>{1, 2}, std::vector<int>{3}),
            (std::vector<int>{1, 2, 3}));
  std::vector<int> empty;
  // Comparing addresses shows that the caller's own vector comes back, not a copy.
  EXPECT_EQ(&ArrayHelper::ShuffleArray(empty), &empty);
  EXPECT_TRUE(empty.empty());
  std::vector<int> one{5};
  EXPECT_EQ(ArrayHelper::ShuffleArray(one), (std::vector<int>{5}));
  std::vector<int> many{0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<int> shuffled = many;
  ArrayHelper::ShuffleArray(shuffled);
  // Only the contents are compared, since a shuffle may by chance return the original order.
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), many.begin()));
}

}  // namespace

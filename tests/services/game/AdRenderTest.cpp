// Pictures of the drawn adverts over the start menu: the banner strip and an interstitial.

#include <gtest/gtest.h>

#include <filesystem>

#include "boot/GameBoot.h"
#include "core/PlayerData.h"
#include "engine/device/DeviceServices.h"
#include "engine/popup/Popups.h"
#include "engine/render/Renderer.h"
#include "engine/storage/SaveStore.h"
#include "engine/ui/UiSystem.h"
#include "hosted/ads/AdSdk.h"
#include "services/AdController.h"
#include "services/AdDemand.h"
#include "services/AdOverlay.h"
#include "services/AdsState.h"
#include "services/TavlinAdvertising.h"
#include "services/TavlinBaseAds.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"

namespace {

// Puts a deterministic ad SDK in place before the game boots, then judges each picture by counting
// the pixels of one colour inside a rectangle. The limits are loose, so small drawing changes pass
// while a missing or misplaced part fails.
class AdRenderTest : public coretest::CoreTest {
 protected:
  AdRenderTest() {
    hosted::ads::AdSdkSettings settings;
    settings.deterministic = true;
    settings.pixelsPerDp = 2.0f;
    AdsState::UseSdk(Engine(), hosted::ads::AdSdk::Create(std::move(settings)), true);
    GameServices::Prefs();
    // A stored difficulty makes this a returning player, so the first-start dialog does not cover
    // the menu.
    PlayerData::SaveDifficulty(0);
    GameBoot::RegisterGame(Engine());
  }
  // Runs at 30 frames a second and drops any part frame: 1.5 s gives 45 frames.
  void Seconds(double s) { Frames(static_cast<int>(s * 30), 1.0 / 30); }

  // Saves the frame under screens/ in the build folder and reads it back.
  engine::Image Picture(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    EXPECT_NE(renderer, nullptr);
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto folder = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(renderer->Screenshot(folder / name));
    auto image = engine::SaveStore::LoadImage(folder / name);
    // Count() works with rows of 720 pixels, so its coordinates hold only for this size.
    EXPECT_TRUE(image && image->width == 720 && image->height == 1280);
    return image ? *image : engine::Image{};
  }
  // The right and bottom edges are excluded. With four bytes a pixel, (150, 2) starts at byte (2 *
  // 720 + 150) * 4 = 6360.
  static int Count(const engine::Image& image, int x0, int y0, int x1, int y1,
                   bool (*match)(const std::uint8_t*)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += match(&image.rgba[(static_cast<size_t>(y) * 720 + x) * 4]);
    return n;
  }
  static bool White(const std::uint8_t* p) { return p[0] > 245 && p[1] > 245 && p[2] > 245; }
  static bool Yellow(const std::uint8_t* p) { return p[0] > 230 && p[1] > 160 && p[2] < 60; }
  // Looser than Yellow on all three channels, so whatever passes Yellow passes here too.
  static bool Amber(const std::uint8_t* p) { return p[0] > 220 && p[1] > 130 && p[2] < 90; }
  static bool Dark(const std::uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }
};

TEST_F(AdRenderTest, TheBannerAndTheInterstitialAreDrawnAndMarkedAsAdverts) {
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Seconds(1.5);
  AdController::ShowBannerAds("default", AdController::Position::Top);
  Seconds(1.0);
  AdOverlay* overlay = Engine().FindObjectOfType<AdOverlay>(true);
  ASSERT_TRUE(overlay && overlay->BannerVisible());
  const engine::Image banner = Picture("ad-banner.png");
  // The rectangle holds 390 * 96 = 37440 pixels, so just over half must be white, which leaves
  // room for the advert's text and pictures.
  EXPECT_GT(Count(banner, 150, 2, 540, 98, White), 20000) << "a white strip across the top";
  EXPECT_GT(Count(banner, 10, 8, 56, 36, Yellow), 600) << "with its Ad badge";
  // Looks below the strip, where a banner drawn too tall would turn most of the 720 * 60 = 43200
  // pixels white.
  EXPECT_LT(Count(banner, 0, 140, 720, 200, White), 20000) << "over the menu, not across it";

  TavlinBaseAds* policy = TavlinBaseAds::GetInstance(Engine());
  policy->SetDurationShowInterstitial(0);
  AdsState::Of(Engine()).timeLastShowIntertitial = policy->GetTimeStamp() + 5;
  AdController::Instance().ResetInterval();
  TavlinAdvertising::ShowInterstitialAd("default");
  Seconds(1.5);
  // The overlay found for the banner also shows the interstitial, so the same pointer serves both
  // halves of the test.
  ASSERT_TRUE(overlay->FullScreenVisible());
  const engine::Image full = Picture("ad-interstitial.png");
  EXPECT_GT(Count(full, 0, 1100, 720, 1280, Dark), 60000) << "the game is dimmed away";
  EXPECT_GT(Count(full, 28, 44, 98, 84, Yellow), 1500) << "with its Ad badge";
  // The card area is 580 * 360 = 208800 pixels, of which nearly half must be white.
  EXPECT_GT(Count(full, 70, 640, 650, 1000, White), 100000) << "and the advert's card";
}

TEST_F(AdRenderTest, TheSecondChanceOfferShowsItsCountdownAndItsChoices) {
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Seconds(1.0);
  engine::Popups::Of(Engine()).Show(AdDemand::kName, true);
  Seconds(1.0);
  const engine::Image offer = Picture("ad-offer.png");
  // The amber fill reaches four fifths of the bar (x 130 to 590) with 4 s of 5 left.
  EXPECT_GT(Count(offer, 140, 588, 480, 606, Amber), 5000) << "the countdown bar";
  // Four fifths of the 460-pixel bar ends at x = 130 + 368 = 498. The first rectangle stops at 480
  // and this one starts at 520, so the countdown may be off by about 0.2 s either way before a
  // check fails.
  EXPECT_EQ(Count(offer, 520, 588, 580, 606, Amber), 0) << "stops short of the end";
}

}  // namespace

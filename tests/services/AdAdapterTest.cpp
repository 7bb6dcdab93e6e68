/*
 * Drives the advert adapter directly and checks how it loads, retries, shows and drops
 * interstitials, rewarded videos, banners and native ads. A test sets how the simulated SDK
 * answers, makes requests and steps frames, since the SDK's time follows them. Outcomes are read
 * from the adapter's own marks, the signals of the shared ads state and what the overlay draws.
 * Answers meant for the first interstitial must be set before the adapter starts, because it asks
 * for one by itself at that point.
 */
#include "AdsFixture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "hosted/ads/NativeAd.h"
#include "services/TavlinNativeAdUI.h"

namespace {

using hosted::ads::AdPosition;

// The adapter on its own object, without the policy's own requests in between.
class AdAdapterTest : public AdsFixture {
 protected:
  // A load takes 0.5 s, so no advert can be ready after these 0.3 s; tests that show a preloaded
  // one step on for another second first.
  AdsManager& StartAdapter() {
    auto* adapter = engine.CreateObject("Ads")->AddComponent<AdsManager>();
    StepSeconds(0.3);  // first run, the SDK's start and its main-thread completion
    return *adapter;
  }

  // Seconds of frames, with the time of each interstitial load failure.
  std::vector<double> InterstitialFailures(double seconds) {
    std::vector<double> at;
    for (double t = 0; t < seconds; t += 0.1) {
      engine.Step(0.1);
      // The list's length is the number of failures already recorded, so each rise of the count
      // adds one time, even two rises in one frame. The count must not be cleared meanwhile, and a
      // failure from before the call would get the time of the first frame.
      while (Adapter().marks().num_load_inter_fail > static_cast<int>(at.size()))
        at.push_back(engine.Time().time());
    }
    return at;
  }
};

TEST_F(AdAdapterTest, AnInterstitialIsRetriedEveryTwoSecondsUntilItsFifteenthFailure) {
  Kind(AdKind::Interstitial, [](auto& k) { k.fill = false; });
  AdsManager& adapter = StartAdapter();
  // Fifteen failures take about 36 s (0.5 s for the first load, then 14 gaps of 2.5 s), so 60 s
  // leaves room for a sixteenth to turn up if the retries did not stop.
  const std::vector<double> failures = InterstitialFailures(60);
  ASSERT_EQ(failures.size(), 15u) << "the first load and 14 retries";
  for (size_t i = 1; i < failures.size(); ++i) {
    // Two seconds of waiting plus the load's half second (and a frame or two of hand-over).
    EXPECT_NEAR(failures[i] - failures[i - 1], 2.5, 0.25) << "retry " << i;
  }
  EXPECT_EQ(adapter.marks().num_load_inter_fail, 15);

  // A later request that loads, then a show, clears the count.
  Kind(AdKind::Interstitial, [](auto& k) { k.fill = true; });
  adapter.RequestInterstitial();
  StepSeconds(1.0);
  adapter.ShowInterstitial();
  EXPECT_EQ(adapter.marks().num_load_inter_fail, 0);
}

TEST_F(AdAdapterTest, ARequestWhileAnInterstitialIsUpKeepsItToItsEnd) {
  AdsManager& adapter = StartAdapter();
  StepSeconds(1.0);
  int ended = 0;
  State().interstitialEvent.Connect([&](int) { ++ended; });
  adapter.ShowInterstitial();
  StepSeconds(1.0);
  adapter.RequestInterstitial();  // as the policy's readiness loop does every 20 seconds
  StepSeconds(0.2);
  EXPECT_TRUE(Overlay().FullScreenVisible());
  WatchToTheEnd();
  EXPECT_EQ(ended, 1) << "its end is still reported";
  adapter.RequestInterstitial();
  StepSeconds(1.0);
  EXPECT_TRUE(State().is_init_ads);
  adapter.ShowInterstitial();
  StepSeconds(0.2);
  EXPECT_TRUE(Overlay().FullScreenVisible()) << "and the next one loads after it";
}

TEST_F(AdAdapterTest, AWatchedRewardedVideoReportsItsRewardThenZeroOnClosing) {
  Kind(AdKind::Rewarded, [](auto& k) { k.reward.amount = 3; });
  AdsManager& adapter = StartAdapter();
  StepSeconds(1.0);
  std::vector<double> amounts;
  State().rewardedVideoEvent.Connect([&](double amount) { amounts.push_back(amount); });
  adapter.ShowRewardBasedVideo();
  WatchToTheEnd();
  // Each watched video raises the event twice: 3 at the reward, 0 at the close. A listener can
  // therefore read 0 as "no reward" only when no amount came before it.
  EXPECT_EQ(amounts, (std::vector<double>{3, 0}));

  // Shown once: the next request loads a new one.
  adapter.RequestRewardBasedVideo();
  StepSeconds(1.0);
  amounts.clear();
  adapter.ShowRewardBasedVideo();
  WatchToTheEnd();
  EXPECT_EQ(amounts, (std::vector<double>{3, 0}));

  // Nothing loaded: the result comes at once.
  amounts.clear();
  adapter.ShowRewardBasedVideo();
  // No frame is stepped after the call, so the 0 has to be raised inside it.
  EXPECT_EQ(amounts, std::vector<double>{0});
}

TEST_F(AdAdapterTest, BannerRequestsReuseRebuildOrRetryTheBanner) {
  AdsManager& adapter = StartAdapter();
  std::vector<float> heights;
  State().bannerEvent.Connect([&](float h) { heights.push_back(h); });

  adapter.ShowBanner(AdPosition::Top);
  StepSeconds(1.0);
  auto first = adapter.CurrentBanner();
  ASSERT_TRUE(first && first->IsVisible());
  EXPECT_EQ(heights, std::vector<float>{100}) << "50 dp at 2 pixels per dp";
  EXPECT_TRUE(AdsManager::IsBannerShowing(engine));

  adapter.hideBanner();
  adapter.ShowBanner(AdPosition::Top);
  StepSeconds(1.0);
  EXPECT_EQ(adapter.CurrentBanner(), first) << "the same banner is shown again";
  EXPECT_TRUE(first->IsVisible());
  // Without a new load, the height is reported again for the screen that asked this time.
  EXPECT_EQ(heights, (std::vector<float>{100, 100}));

  // The offline request leaves a mark on the banner, and the next request made online acts on it.
  // The position is Top throughout, so the rebuild comes from the mark and not from a move.
  network->SetReachable(false);
  adapter.ShowBanner(AdPosition::Top);
  EXPECT_TRUE(adapter.is_destroy_banner());
  network->SetReachable(true);
  adapter.ShowBanner(AdPosition::Top);
  StepSeconds(1.0);
  EXPECT_NE(adapter.CurrentBanner(), first) << "asked for offline: rebuilt";
  EXPECT_EQ(heights.size(), 3u);

  adapter.ShowBanner(AdPosition::Bottom);
  StepSeconds(1.0);
  ASSERT_TRUE(adapter.CurrentBanner());
  EXPECT_EQ(adapter.CurrentBanner()->Position(), AdPosition::Bottom) << "moved where asked";
  EXPECT_TRUE(Overlay().BannerVisible());

  // A banner whose load failed is loaded again by the next request.
  adapter.destroyBanner();
  Kind(AdKind::Banner, [](auto& k) { k.failFirstLoads = 1; });
  adapter.ShowBanner(AdPosition::Top);
  StepSeconds(1.0);
  EXPECT_FALSE(AdsManager::IsBannerShowing(engine));
  adapter.ShowBanner(AdPosition::Top);
  StepSeconds(1.0);
  EXPECT_TRUE(AdsManager::IsBannerShowing(engine));
  EXPECT_TRUE(Overlay().BannerVisible());
}

TEST_F(AdAdapterTest, ANativeAdIsDrawnIntoThePanelOrDroppedWithoutOne) {
  AdsManager& adapter = StartAdapter();
  // No panel exists yet, so the advert loads and is then dropped; the later call has to load
  // another.
  adapter.ShowNativeAd();
  StepSeconds(1.0);
  EXPECT_TRUE(log.Contains("*** don't found native_ui ads"));
  EXPECT_FALSE(adapter.marks().nativeLoaded) << "not kept for later";

  engine::GameObject* screen = engine.CreateObject("Screen");
  screen->AddComponent<engine::RectTransform>()->SetStretch();
  TavlinNativeAdUI* panel = TavlinNativeAdUI::Build(*screen, 900, 160);
  panel->Display(nullptr);
  adapter.ShowNativeAd();
  StepSeconds(1.0);
  ASSERT_TRUE(panel->Shown());
  EXPECT_TRUE(panel->adNativePanel->activeSelf());
  EXPECT_EQ(panel->adHeadline->text, panel->Shown()->Headline());
  EXPECT_FALSE(panel->mask->enabled()) << "the cover is off";
  EXPECT_TRUE(panel->Shown()->Tap("callToAction")) << "the call to action counts as a click";
}

TEST_F(AdAdapterTest, NativeLoadsStopAfterTheFifthFailureInARow) {
  Kind(AdKind::Native, [](auto& k) { k.fill = false; });
  AdsManager& adapter = StartAdapter();
  adapter.ShowNativeAd();
  StepSeconds(30.0);
  // The check is for equality, so a retry past the limit within the 30 s would fail it.
  EXPECT_EQ(adapter.marks().num_load_native_fail, AdsManager::MAX_LOAD_NATIVE_ADS_FAIL);
}

TEST_F(AdAdapterTest, NothingLoadsWhileOffline) {
  // Switched off before the adapter starts, or its first interstitial would already be loading.
  network->SetReachable(false);
  AdsManager& adapter = StartAdapter();
  StepSeconds(2.0);
  EXPECT_GE(adapter.marks().num_load_inter_fail, 1) << "the SDK refuses loads offline";
  adapter.ShowBanner(AdPosition::Top);
  StepSeconds(1.0);
  EXPECT_FALSE(adapter.CurrentBanner());
  EXPECT_FALSE(Overlay().BannerVisible());
}

}  // namespace

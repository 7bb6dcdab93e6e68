/*
 * Checks the static advert calls and the signals they end in, first with no policy object and then
 * over a booted one, plus the ad controller's interval, trimming and logging. A request enters
 * through TavlinAdvertising, is played or refused, and comes back as signals that FacadeEvents
 * lists in the order raised, to be compared with an expected list. FacadeEvents has to exist
 * before the request, as it hears only signals raised after it connects.
 */
#include <cctype>
#include <functional>

#include "AdsFixture.h"
#include "engine/core/Clock.h"
#include "services/AdController.h"

namespace {

using Position = hosted::ads::AdPosition;
using AdFacadeTest = AdsFixture;

TEST_F(AdFacadeTest, WithoutThePolicyEveryRequestStillEnds) {
  FacadeEvents events(State());
  const struct {
    const char* label;
    std::function<void()> request;
    std::vector<std::string> raised;
  } cases[] = {
      {"rewarded", [] { TavlinAdvertising::ShowRewardedAd("r"); }, {"RewardedAdSkipped"}},
      {"rewarded interstitial",
       [] { TavlinAdvertising::ShowRewardedInterAd("r"); },
       {"RewardedInterAdSkipped"}},
      {"interstitial",
       [] { TavlinAdvertising::ShowInterstitialAd("r"); },
       {"InterstitialAdCompleted"}},
      {"banner",
       [] { TavlinAdvertising::ShowBannerAd("r", Position::Top); },
       {"BannerAdCompleted"}},
      {"native", [] { TavlinAdvertising::ShowNativeAd("r"); }, {}},
      {"hide and destroy",
       [] {
         TavlinAdvertising::HideBannerAd("r");
         TavlinAdvertising::DestroyBannerAd("r");
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Only the names are cleared for each case. The heights pile up over the whole table, so the
    // single 0 checked after the loop also shows that no other case reported a banner.
    events.seen.clear();
    c.request();
    EXPECT_EQ(events.seen, c.raised);
  }
  EXPECT_EQ(events.bannerHeights, std::vector<int>{0});
  EXPECT_EQ(TavlinAdvertising::GetInstance(engine), nullptr) << "adverts are not available";
  EXPECT_FALSE(TavlinAdvertising::IsRewardedAdReady());
}

TEST_F(AdFacadeTest, AWatchedRewardedVideoCompletesThenSkipsAndCountsForTheDay) {
  BootAds();
  FacadeEvents events(State());
  ASSERT_NE(TavlinAdvertising::GetInstance(engine), nullptr);
  TavlinAdvertising::ShowRewardedAd("TrainingTrueFalse");
  WatchToTheEnd();
  // The reward raises the first signal and the close the second, so a skip that follows a
  // completion does not take the reward back.
  EXPECT_EQ(events.seen, (std::vector<std::string>{"RewardedAdCompleted", "RewardedAdSkipped"}));
  EXPECT_EQ(Policy().GetWatchRewardAdsNumberToday(), 1);
  const auto sent = collector->EventNames();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "AdsVideo_TrainingTrueFalse"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "AdsVideo_at_1"), sent.end());

  // Closed halfway: skipped only, not counted.
  Kind(AdKind::Rewarded, [](auto& k) { k.earlyClose = true; });
  StepSeconds(1.0);
  events.seen.clear();
  TavlinAdvertising::ShowRewardedAd("TrainingTrueFalse");
  // Four seconds is less than the 5 s countdown, so the skip comes from the early close.
  StepSeconds(4.0);
  EXPECT_EQ(events.seen, std::vector<std::string>{"RewardedAdSkipped"});
  EXPECT_EQ(Policy().GetWatchRewardAdsNumberToday(), 1);
}

TEST_F(AdFacadeTest, RefusedAdvertsEndAtOnceAndTellWhy) {
  BootAds();
  FacadeEvents events(State());

  TavlinAdvertising::ShowInterstitialAd("default");  // within the gap since the start
  EXPECT_EQ(events.seen, std::vector<std::string>{"InterstitialAdCompleted"});
  EXPECT_FALSE(log.Contains("***ads Invoke inter Complete")) << "pacing reports completion";

  Kind(AdKind::Interstitial, [](auto& k) { k.fill = false; });
  Adapter().destroyInterstitial();
  Policy().SetInterstitialAdReady(false);
  Policy().SetDurationShowInterstitial(0);
  // Stamps fall as time passes, so adding 5 puts the last show 5 s back. With a gap of 0 the
  // pacing rule then lets the request through, and the missing advert is the only reason left to
  // end it.
  State().timeLastShowIntertitial = Policy().GetTimeStamp() + 5;
  events.seen.clear();
  TavlinAdvertising::ShowInterstitialAd("default");
  EXPECT_EQ(events.seen, std::vector<std::string>{"InterstitialAdCompleted"});
  EXPECT_TRUE(log.Contains("***ads Invoke inter Complete")) << "none loaded";

  TavlinAdvertising::ShowBannerAd("default", Position::Top);
  StepSeconds(1.0);
  network->SetReachable(false);
  TavlinAdvertising::ShowBannerAd("default", Position::Top);
  Policy().SetRewardedAdReady(false);  // a loaded video would still play offline
  TavlinAdvertising::ShowRewardedAd("default");
  EXPECT_EQ(events.bannerHeights, (std::vector<int>{100, 0}));
  EXPECT_EQ(events.seen.back(), "OnNoInternet");

  network->SetReachable(true);
  Kind(AdKind::Rewarded, [](auto& k) { k.fill = false; });
  Policy().SetRewardedAdReady(false);
  TavlinAdvertising::ShowRewardedAd("default");
  EXPECT_EQ(events.seen.back(), "OnAdsNoReady");
}

TEST_F(AdFacadeTest, TheInterstitialIntervalRestartsWhenItPasses) {
  engine::ManualClock& clock = dynamic_cast<engine::ManualClock&>(engine.Time().clock());
  AdController& controller = AdController::Instance();
  engine.Step(0.01);
  // The interval is 40 s and exactly 40 passes: 30 fails, 30 + 10 passes and restarts it. A failed
  // check does not restart it. Time past the mark is not carried over: after 30 + 15 = 45, a
  // further 39 still fails.
  const struct {
    double after;  // seconds since the previous check
    bool passed;
  } cases[] = {{30, false}, {10, true}, {30, false}, {15, true}, {39, false}, {1, true}};
  for (const auto& c : cases) {
    clock.Advance(c.after);
    EXPECT_EQ(controller.CheckInterval(), c.passed) << c.after;
  }
  clock.Advance(30);
  controller.ResetInterval();
  // Without the reset, 30 + 39 = 69 s would pass.
  clock.Advance(39);
  EXPECT_FALSE(controller.CheckInterval()) << "restarted by the reset";
  clock.Advance(1);
  EXPECT_TRUE(controller.CheckInterval());
  // Only the ends are trimmed; the inner space stays.
  EXPECT_EQ(AdController::AutoTrimId("  ab c \t"), "ab c");
  EXPECT_EQ(AdController::AutoTrimId(" \n "), "");
}

// The device's unique identifier and the host's address identify the player: the ad
// controller writes neither to the log, in any case or form.
TEST_F(AdFacadeTest, TheAdControllerLogsNoDeviceIdentifierOrAddress) {
  BootAds();
  const std::string device = Session().deviceID;
  ASSERT_FALSE(device.empty());
  std::string upper = device;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  engine::Log::SetEnabled(true);  // the ad policy switches the log off when it starts
  // Cleared after the boot, so the checks below see only what is logged from here on.
  log.Clear();
  AdController::Instance();
  engine.Step(0.1);
  EXPECT_FALSE(log.Contains("Device Unique Identifier"));
  EXPECT_FALSE(log.Contains(device));
  EXPECT_FALSE(log.Contains(upper));
  EXPECT_FALSE(log.Contains("IP Address"));
  // A machine that yields no local address gives an empty string, and the check is skipped.
  if (const std::string ip = AdController::GetLocalIPv4(); !ip.empty()) {
    EXPECT_FALSE(log.Contains(ip));
  }
}

}  // namespace

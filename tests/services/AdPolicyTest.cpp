/*
 * Checks the rules that decide when an advert may be shown and what gets counted, with the policy
 * and the adapter running together on the booted service object. A test sets the state a rule
 * reads, such as the last-show stamp, the gap, a stored counter or the day, then makes a request
 * and plays the advert through the overlay. Results come back as statuses passed to a callback, as
 * counters in the preferences and as analytics event names. Time moves in two ways: StepSeconds
 * runs frames, so loads and countdowns go on, while Clock moves time with no frames.
 */
#include <chrono>

#include "AdsFixture.h"
#include "engine/core/Clock.h"

namespace {

using Status = Constants::AdsStatus;

class AdPolicyTest : public AdsFixture {
 protected:
  engine::ManualClock& Clock() { return dynamic_cast<engine::ManualClock&>(engine.Time().clock()); }

  // Makes the last interstitial `seconds` ago (stamps fall as time passes).
  void LastInterstitialAgo(int seconds) {
    // The policy's elapsed time is the stored stamp minus the current one, so a stamp 39 above the
    // current one reads as 39 s ago.
    State().timeLastShowIntertitial = Policy().GetTimeStamp() + seconds;
  }

  bool Sent(const std::string& name) const {
    for (const auto& n : collector->EventNames())
      if (n == name) return true;
    return false;
  }
};

TEST_F(AdPolicyTest, InterstitialsWaitLongerThanTheGapSinceTheLastOne) {
  BootAds();
  ASSERT_TRUE(Policy().flags().isLoadedInter) << "loaded when the SDK started";
  // The wait must be longer than the gap: with a gap of 40, a wait of 40 s is refused and 41 is
  // shown. A wait of 45 s would pass that gap but not one of 60.
  const struct {
    const char* label;
    float gap;
    int elapsed;
    bool shown;
  } cases[] = {
      {"a second under the gap", 40, 39, false}, {"exactly the gap", 40, 40, false},
      {"a second past the gap", 40, 41, true},   {"no gap", 0, 1, true},
      {"a longer remote gap", 60, 45, false},    {"past the longer gap", 60, 61, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Policy().SetDurationShowInterstitial(c.gap);
    // Set right before the request, as frames stepped in between would add to the elapsed time and
    // let the exact-gap case through.
    LastInterstitialAgo(c.elapsed);
    std::vector<Status> results;
    Policy().ShowInterstitialAd([&](Status s) { results.push_back(s); }, "default");
    StepSeconds(0.2);
    EXPECT_EQ(Overlay().FullScreenVisible(), c.shown);
    if (!c.shown) {
      EXPECT_EQ(results, std::vector<Status>{Status::Completed}) << "refused as if shown";
      continue;
    }
    WatchToTheEnd();
    EXPECT_EQ(results, std::vector<Status>{Status::Completed});
    StepSeconds(1.0);  // the next one loads
  }
}

// The stand-in's interstitial stays on screen longer than the 3-second guard: the caller hears
// once, at the guard, and the real end still asks for the next load and allows app-open ads.
TEST_F(AdPolicyTest, AnInterstitialThatOutlastsItsGuardReportsOnceAndStillReloads) {
  BootAds();
  Policy().SetDurationShowInterstitial(0);
  LastInterstitialAgo(5);
  std::vector<Status> results;
  Policy().ShowInterstitialAd([&](Status s) { results.push_back(s); }, "menu");
  StepSeconds(0.2);
  EXPECT_FALSE(Policy().isAllowShowAppOpenAds()) << "no app-open ad over a full-screen one";
  // Now 3.5 s after the request: past the 3 s guard but still inside the 5 s countdown, so the
  // report cannot come from a close.
  StepSeconds(3.3);
  EXPECT_EQ(results, std::vector<Status>{Status::Completed}) << "the guard ended the wait";
  EXPECT_TRUE(Overlay().FullScreenVisible()) << "the advert is still up";
  EXPECT_FALSE(Policy().flags().isLoadedInter);

  StepSeconds(2.0);
  ASSERT_TRUE(Overlay().TapClose()) << "past the advert's countdown";
  StepSeconds(1.0);
  EXPECT_EQ(results.size(), 1u) << "no second report for the same advert";
  EXPECT_TRUE(Policy().flags().isLoadedInter) << "the end asked for the next one";
  StepSeconds(3.0);
  EXPECT_TRUE(Policy().isAllowShowAppOpenAds());
  EXPECT_TRUE(Sent("AdsInter_menu"));
  EXPECT_TRUE(Sent("AdsInter"));
}

TEST_F(AdPolicyTest, ShowCountsLogTheirMilestones) {
  BootAds();
  Policy().SetDurationShowInterstitial(0);
  const struct {
    int n;
    bool milestone;
  } cases[] = {{1, true}, {2, false}, {9, false}, {10, true}, {11, false}, {20, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    // Stored one short, so the show itself brings the counter to n without playing n adverts.
    Prefs().SetInt(TavlinBaseAds::kInterShownKey, c.n - 1);
    LastInterstitialAgo(5);
    Policy().ShowInterstitialAd(nullptr, "default");
    WatchToTheEnd();
    StepSeconds(1.0);
    EXPECT_EQ(Prefs().GetInt(TavlinBaseAds::kInterShownKey), c.n);
    // Sent looks through every name collected so far, so the cases need different numbers, or an
    // earlier event could satisfy a later check.
    EXPECT_EQ(Sent("AdsInter_at_" + std::to_string(c.n)), c.milestone);
  }
}

TEST_F(AdPolicyTest, AppOpenAdsComeBackAfterTwoSecondsAwayAndLogEveryFifth) {
  BootAds();
  StepSeconds(3.0);
  ASSERT_TRUE(Policy().flags().isLoadedAppOpenAds);
  ASSERT_TRUE(Policy().isAllowShowAppOpenAds());
  // The clock moves between pause and resume with no frames run, as when the system suspends the
  // game; the frames afterwards let the overlay draw.
  const auto away = [&](double seconds) {
    engine.SetApplicationPaused(true);
    Clock().Advance(seconds);
    engine.SetApplicationPaused(false);
    StepSeconds(0.2);
  };
  away(1.0);
  EXPECT_FALSE(Overlay().FullScreenVisible()) << "one second away is not a return";
  EXPECT_EQ(Prefs().GetInt(TavlinBaseAds::kAppOpenShownKey), 0);

  const struct {
    int n;
    bool milestone;
  } cases[] = {{1, true}, {4, false}, {5, true}, {10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    Prefs().SetInt(TavlinBaseAds::kAppOpenShownKey, c.n - 1);
    away(2.0);
    EXPECT_TRUE(Overlay().FullScreenVisible());
    EXPECT_EQ(Sent("AdsAppOpen_at_" + std::to_string(c.n)), c.milestone);
    // Five seconds is a long enough absence, so only the advert on screen can hold back another
    // show.
    away(5.0);
    EXPECT_EQ(Prefs().GetInt(TavlinBaseAds::kAppOpenShownKey), c.n) << "none over the one up";
    WatchToTheEnd();
    StepSeconds(4.0);  // the next one loads, then app-open ads are allowed again
  }
}

TEST_F(AdPolicyTest, TheDailyCountStartsAgainOnANewDay) {
  BootAds();
  TavlinBaseAds& policy = Policy();
  const auto nextDay = [&] { Clock().AdvanceUtc(24 * 3600); };
  policy.IncreaseWatchRewardVideoSuccessful();
  policy.IncreaseWatchRewardVideoSuccessful();
  EXPECT_EQ(policy.GetWatchRewardAdsNumberToday(), 2);
  // Here a query is the first call of the new day; after the next change of day it is a finished
  // video. Both must reset, so the count goes 2, 0, 1 and then 1 again, not 2.
  nextDay();
  EXPECT_FALSE(policy.IsReachVideoLimit());
  EXPECT_EQ(policy.GetWatchRewardAdsNumberToday(), 0) << "the first query of a day resets to 0";
  policy.IncreaseWatchRewardVideoSuccessful();
  EXPECT_EQ(policy.GetWatchRewardAdsNumberToday(), 1);
  nextDay();
  policy.IncreaseWatchRewardVideoSuccessful();
  EXPECT_EQ(policy.GetWatchRewardAdsNumberToday(), 1) << "the first video of a day counts 1";

  TavlinBaseAds::SetLimitedRewardedAdsNo(2);
  // The count is 1 here; the limit of 2 is reached as soon as the count equals it.
  EXPECT_FALSE(policy.IsReachVideoLimit());
  policy.IncreaseWatchRewardVideoSuccessful();
  EXPECT_TRUE(policy.IsReachVideoLimit());
  EXPECT_EQ(policy.GetWatchRewardAdsLimited(), 2);

  // The same day of the year a year later (2024 is a leap year: 366 days) is another day.
  Clock().AdvanceUtc(366.0 * 24 * 3600);
  EXPECT_FALSE(policy.IsReachVideoLimit());
  EXPECT_EQ(policy.GetWatchRewardAdsNumberToday(), 0);
  EXPECT_EQ(Prefs().GetInt(TavlinBaseAds::kWatchedDayKey), policy.Today());
}

// A rewarded video on screen keeps playing to its reward whatever is asked meanwhile: a second
// show is refused without a count, a result or a reload, and a load request leaves it alone.
TEST_F(AdPolicyTest, ASecondRewardedShowWhileOnePlaysIsRefusedAndTheVideoPlaysOn) {
  BootAds();
  std::vector<Status> results;
  const auto callback = [&](Status s) { results.push_back(s); };
  Policy().ShowRewardedAd(callback, "first");
  // Nothing is drawn yet at this point, so the refusal cannot rest on the overlay; the third
  // request covers the case with the video visible.
  Policy().ShowRewardedAd(callback, "second");  // the same frame: a double tap
  StepSeconds(0.2);
  ASSERT_TRUE(Overlay().FullScreenVisible());
  Policy().ShowRewardedAd(callback, "third");
  Adapter().RequestRewardBasedVideo();
  Policy().SetRewardedAdReady(false);
  Policy().IsRewardedAdReady();  // a readiness read of an unloaded kind asks for a load too
  // All three requests share one callback, so a result from a refused one would show up in this
  // list.
  EXPECT_TRUE(results.empty()) << "the refused requests report nothing";
  EXPECT_EQ(Prefs().GetInt(TavlinBaseAds::kVideoShownKey), 1);
  EXPECT_FALSE(Sent("AdsVideo_second"));
  EXPECT_FALSE(Sent("AdsVideo_third"));
  WatchToTheEnd();
  EXPECT_EQ(results, (std::vector<Status>{Status::Completed, Status::Cancel}))
      << "the video on screen reached its reward";
  StepSeconds(1.0);
  EXPECT_TRUE(Policy().flags().isLoadedRewardedVideo) << "the next one loads after its close";
}

TEST_F(AdPolicyTest, ARewardedVideoLoadsAgainAfterItsRetriesRanOut) {
  Kind(AdKind::Rewarded, [](auto& k) { k.fill = false; });
  BootAds();
  StepSeconds(12.0);
  const auto& marks = Adapter().marks();
  EXPECT_EQ(marks.number_of_request_rewarded_false, AdsManager::MAX_LOAD_ADS_FAIL);
  EXPECT_FALSE(marks.is_loading_rewarded_video) << "a later request may load again";
  EXPECT_FALSE(Policy().flags().isLoadedRewardedVideo);

  // The readiness query clears the count and asks again; now the ad is there.
  Kind(AdKind::Rewarded, [](auto& k) { k.fill = true; });
  // The answer holds for the moment of the call: the load it starts takes 0.5 s, so only a later
  // query can give true.
  EXPECT_FALSE(Policy().IsRewardedAdReady());
  StepSeconds(1.0);
  EXPECT_TRUE(Policy().flags().isLoadedRewardedVideo);
  EXPECT_EQ(marks.number_of_request_rewarded_false, 0);
}

}  // namespace

/*
 * Checks the ad SDK from loading an ad to closing it, along with its banners and native ads. Most
 * tests use the deterministic mode, where time moves through `Advance` and calls such as `Show`
 * take effect in that pump, while the app's pause callback waits for `RunMainThreadActions`.
 * `Events` records what a full-screen ad reports, so a test can compare whole sequences. The last
 * two tests leave the deterministic mode off and wait on a condition variable, because
 * notifications then come from the SDK's own thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>

#include "hosted/ads/AdSdk.h"
#include "hosted/ads/BannerView.h"
#include "hosted/ads/FullScreenAd.h"
#include "hosted/ads/NativeAd.h"

namespace hosted::ads {
namespace {

// Records notifications in order. The handlers capture `this`, so the object must stay where it is
// and outlive their use; the tests declare it before the ad. Codes from failed loads and failed
// shows share one list, so its last entry belongs to the latest failure of either kind.
struct Events {
  std::vector<std::string> seen;
  std::vector<double> rewards;
  std::vector<int> errors;
  FullScreenAd::Handlers Handlers() {
    FullScreenAd::Handlers h;
    h.onLoaded = [this] { seen.push_back("loaded"); };
    h.onFailedToLoad = [this](const AdError& e) {
      seen.push_back("failedToLoad");
      errors.push_back(e.code);
    };
    h.onOpened = [this] { seen.push_back("opened"); };
    h.onFailedToShow = [this](const AdError& e) {
      seen.push_back("failedToShow");
      errors.push_back(e.code);
    };
    h.onClosed = [this] { seen.push_back("closed"); };
    h.onEarnedReward = [this](const Reward& r) {
      seen.push_back("reward");
      rewards.push_back(r.amount);
    };
    h.onPaid = [this](const AdValue&) { seen.push_back("paid"); };
    h.onImpression = [this] { seen.push_back("impression"); };
    return h;
  }
};

class AdSdkTest : public testing::Test {
 protected:
  // Leaves the SDK initialized: the 0.1 second step is what lets the ready callback run. The
  // settings refer back to the fixture, so a test can go offline later just by changing `online_`.
  void SetUp() override {
    AdSdkSettings settings;
    settings.deterministic = true;
    settings.isOnline = [this] { return online_; };
    settings.onAppPause = [this](bool paused) { pauses_.push_back(paused); };
    settings.pixelsPerDp = 2.625f;
    sdk_ = AdSdk::Create(settings);
    sdk_->Initialize([this] { initialized_ = true; });
    sdk_->Advance(0.1);
  }
  // Returns an ad that is ready to show. The handlers go in before the load so that "loaded" is
  // recorded. The wait is read from the kind's current settings, so changes to those settings must
  // be made before this call.
  std::shared_ptr<FullScreenAd> Loaded(AdKind kind, Events& events) {
    auto ad = sdk_->CreateFullScreenAd(kind, "unit");
    ad->SetHandlers(events.Handlers());
    ad->Load({});
    sdk_->Advance(sdk_->KindSettings(kind).loadLatencySeconds);
    EXPECT_TRUE(ad->IsLoaded());
    return ad;
  }

  bool online_ = true;
  bool initialized_ = false;
  std::vector<bool> pauses_;
  // Declared last and so released first, while the members that its callbacks use still exist.
  std::shared_ptr<AdSdk> sdk_;
};

TEST_F(AdSdkTest, AnInterstitialShowsAsAPanelWithACountdownAndPausesTheApp) {
  ASSERT_TRUE(initialized_);
  Events events;
  auto ad = Loaded(AdKind::Interstitial, events);
  ad->Show();
  EXPECT_FALSE(sdk_->Presentation()) << "nothing happens outside the SDK's pump";
  // A step of zero seconds carries out the waiting work without moving the countdown.
  sdk_->Advance(0);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded", "opened", "impression", "paid"}));
  EXPECT_TRUE(pauses_.empty()) << "the pause reaches the app on its main thread";
  sdk_->RunMainThreadActions();
  EXPECT_EQ(pauses_, std::vector<bool>{true});

  auto panel = sdk_->Presentation();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->title, "Advertisement");
  // The countdown starts at 5 and is shown rounded up: after 2.2 seconds 2.8 are left, which reads
  // as 3. Another 2.8 seconds bring it to zero, and the panel may be closed.
  EXPECT_EQ(panel->secondsLeft, 5);
  EXPECT_FALSE(panel->canClose);
  EXPECT_FALSE(sdk_->CloseFullScreen()) << "no close button during the countdown";
  sdk_->Advance(2.2);
  EXPECT_EQ(sdk_->Presentation()->secondsLeft, 3);
  sdk_->Advance(2.8);
  EXPECT_TRUE(sdk_->Presentation()->canClose);
  EXPECT_TRUE(sdk_->CloseFullScreen());
  // The close needs the same two stages as the opening: the pump for the notification, then the
  // main-thread queue for the app's resume.
  sdk_->Advance(0);
  sdk_->RunMainThreadActions();
  EXPECT_EQ(events.seen.back(), "closed");
  EXPECT_EQ(pauses_, (std::vector<bool>{true, false}));
  EXPECT_FALSE(sdk_->Presentation());

  ad->Show();  // an ad is shown once
  sdk_->Advance(0);
  EXPECT_EQ(events.seen.back(), "failedToShow");
  EXPECT_EQ(events.errors.back(), AdErrorCode::NotReady);
}

// Runs four cases through one SDK. The interstitial has a reward amount set as well, to show that
// the kind decides whether it is paid.
TEST_F(AdSdkTest, RewardedKindsEarnTheirRewardAtTheEndUnlessClosedEarly) {
  struct Case {
    AdKind kind;
    double amount;
    bool earlyClose;
    std::vector<double> rewards;
  } cases[] = {
      {AdKind::Rewarded, 1.0, false, {1.0}},
      {AdKind::RewardedInterstitial, 3.0, false, {3.0}},
      {AdKind::Rewarded, 1.0, true, {}},
      {AdKind::Interstitial, 1.0, false, {}},
  };
  for (const auto& c : cases) {
    // The current settings are changed and written back, so the other values stay. They last into
    // the next case, which is why each case sets both the amount and the early close: the third
    // would otherwise inherit from the first.
    auto settings = sdk_->KindSettings(c.kind);
    settings.reward.amount = c.amount;
    settings.earlyClose = c.earlyClose;
    sdk_->SetKindSettings(c.kind, settings);
    Events events;
    auto ad = Loaded(c.kind, events);
    ad->Show();
    // One step covers the opening and the whole countdown. With an early close the ad has by then
    // closed itself without the reward, so there is nothing left to close by hand.
    sdk_->Advance(5);
    if (!c.earlyClose) {
      EXPECT_TRUE(sdk_->CloseFullScreen());
      sdk_->Advance(0);
    }
    EXPECT_EQ(events.rewards, c.rewards) << AdKindName(c.kind);
    EXPECT_EQ(events.seen.back(), "closed") << AdKindName(c.kind);
    EXPECT_FALSE(sdk_->Presentation());
  }
}

TEST_F(AdSdkTest, LoadOutcomesFollowTheSettingsTheLatencyAndReachability) {
  auto settings = sdk_->KindSettings(AdKind::AppOpen);
  settings.failFirstLoads = 2;
  settings.failureCode = AdErrorCode::Internal;
  settings.loadLatencySeconds = 1.0;
  sdk_->SetKindSettings(AdKind::AppOpen, settings);
  Events events;
  auto ad = sdk_->CreateFullScreenAd(AdKind::AppOpen, "unit");
  ad->SetHandlers(events.Handlers());
  // The same ad object is loaded three times. With the first two loads set to fail, attempts 0 and
  // 1 report the internal error and attempt 2 succeeds. Each answer comes at 0.9 + 0.1 = 1.0
  // second, not before.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ad->Load({});
    sdk_->Advance(0.9);
    EXPECT_TRUE(ad->IsLoading()) << "the answer waits for the load latency";
    sdk_->Advance(0.1);
  }
  EXPECT_EQ(events.seen, (std::vector<std::string>{"failedToLoad", "failedToLoad", "loaded"}));
  EXPECT_EQ(events.errors, (std::vector<int>{AdErrorCode::Internal, AdErrorCode::Internal}));

  settings.fill = false;
  settings.failureCode = AdErrorCode::NoFill;
  sdk_->SetKindSettings(AdKind::AppOpen, settings);
  Events noFill, offline;
  auto unfilled = sdk_->CreateFullScreenAd(AdKind::AppOpen, "unit");
  unfilled->SetHandlers(noFill.Handlers());
  unfilled->Load({});
  sdk_->Advance(1);
  EXPECT_EQ(noFill.errors, std::vector<int>{AdErrorCode::NoFill});

  online_ = false;
  // The interstitial's own settings are untouched, so reachability alone explains this failure.
  auto refused = sdk_->CreateFullScreenAd(AdKind::Interstitial, "unit");
  refused->SetHandlers(offline.Handlers());
  refused->Load({});
  sdk_->Advance(1);
  EXPECT_EQ(offline.errors, std::vector<int>{AdErrorCode::NetworkError}) << "no loads offline";
}

TEST_F(AdSdkTest, OnlyOneFullScreenAdIsOnScreenAtATime) {
  Events first, second;
  auto a = Loaded(AdKind::Interstitial, first);
  auto b = Loaded(AdKind::Rewarded, second);
  a->Show();
  // Both requests are waiting when the pump runs and are taken in order: the first gets the
  // screen, and the second is refused with an error rather than queued.
  b->Show();
  sdk_->Advance(0);
  EXPECT_EQ(second.errors, std::vector<int>{AdErrorCode::AlreadyShowing});
  EXPECT_EQ(sdk_->Presentation()->kind, AdKind::Interstitial);
  EXPECT_TRUE(b->IsLoaded()) << "it can still be shown later";
}

TEST_F(AdSdkTest, ABannerIsAStripWithItsSizeInPixelsAndItsNotifications) {
  auto banner = sdk_->CreateBanner("unit", AdPosition::Bottom);
  std::vector<std::string> seen;
  BannerView::Handlers h;
  h.onLoaded = [&] { seen.push_back("loaded"); };
  h.onOpened = [&] { seen.push_back("opened"); };
  h.onClosed = [&] { seen.push_back("closed"); };
  h.onPaid = [&](const AdValue&) { seen.push_back("paid"); };
  banner->SetHandlers(h);
  // At 2.625 pixels per dp, 131.25 pixels are 50 dp and 840 pixels are 320 dp. The size is known
  // before anything is loaded, so a layout can reserve the space.
  EXPECT_FLOAT_EQ(banner->GetHeightInPixels(), 131.25f);
  EXPECT_FLOAT_EQ(banner->GetWidthInPixels(), 840.0f);
  EXPECT_FALSE(banner->IsVisible());
  banner->Load({});
  sdk_->Advance(0.5);
  // A loaded banner appears without a call to `Show`, which is needed only to undo `Hide`. Neither
  // of the two adds a notification to the list below.
  EXPECT_TRUE(banner->IsVisible());
  EXPECT_EQ(banner->Position(), AdPosition::Bottom);
  banner->Hide();
  EXPECT_FALSE(banner->IsVisible());
  banner->Show();
  banner->Click();
  sdk_->Advance(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "paid", "opened", "closed"}));
  banner->Destroy();
  EXPECT_FALSE(banner->IsVisible());
}

TEST_F(AdSdkTest, NativeAdsCarryDrawnPicturesAndCountClicksOnRegisteredPartsOnly) {
  auto loader = sdk_->CreateNativeAdLoader("unit");
  std::shared_ptr<NativeAd> ad;
  loader->SetOnLoaded([&](std::shared_ptr<NativeAd> loaded) { ad = std::move(loaded); });
  loader->Load({});
  sdk_->Advance(0.5);
  ASSERT_TRUE(ad);
  // Four bytes per pixel, so a picture of 10 by 10 would need 400 bytes. A mismatch would make a
  // reader of the buffer run past its end.
  EXPECT_EQ(ad->Icon().rgba.size(), static_cast<size_t>(ad->Icon().width * ad->Icon().height * 4));
  EXPECT_GT(ad->AdChoices().width, 0);
  EXPECT_FALSE(ad->Headline().empty());
  EXPECT_FALSE(ad->Advertiser().empty());
  EXPECT_FALSE(ad->CallToAction().empty());

  int clicks = 0, paid = 0;
  ad->SetOnClicked([&] { ++clicks; });
  ad->SetOnPaid([&](const AdValue&) { ++paid; });
  ad->RegisterClickable("headline");
  EXPECT_TRUE(ad->Tap("headline"));
  EXPECT_FALSE(ad->Tap("body"));
  // Recorded twice on purpose: the ad must report its payment a single time.
  ad->RecordImpression();
  ad->RecordImpression();
  sdk_->Advance(0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(paid, 1);

  auto settings = sdk_->KindSettings(AdKind::Native);
  settings.fill = false;
  sdk_->SetKindSettings(AdKind::Native, settings);
  // The optional tells "no callback came" from a code, since an empty one is unequal to any
  // number.
  std::optional<int> failed;
  loader->SetOnFailedToLoad([&](const AdError& e) { failed = e.code; });
  loader->Load({});
  sdk_->Advance(0.5);
  EXPECT_EQ(failed, AdErrorCode::NoFill);
}

// The real mode: notifications come on the SDK's own thread.
TEST(AdSdkThread, NotificationsArriveOnTheSdksOwnThread) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> seen;
  std::set<std::thread::id> threads;
  AdSdkSettings settings;
  // Short times for every kind keep this test, which runs in real time, down to a fraction of a
  // second.
  for (auto& k : settings.kinds) {
    k.loadLatencySeconds = 0.01;
    k.durationSeconds = 0.02;
  }
  settings.initLatencySeconds = 0.0;
  auto sdk = AdSdk::Create(settings);
  // Called on the SDK's thread. The list and the thread ids change under the mutex, because the
  // test's thread reads the same data.
  auto note = [&](std::string what) {
    std::lock_guard lock(mutex);
    seen.push_back(std::move(what));
    threads.insert(std::this_thread::get_id());
    changed.notify_all();
  };
  // Waits until the list holds at least `count` entries, and also returns at once if they came
  // before the wait began. False after 5 seconds.
  auto waitFor = [&](size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return seen.size() >= count; });
  };
  sdk->Initialize([&] { note("ready"); });
  ASSERT_TRUE(waitFor(1));
  auto ad = sdk->CreateFullScreenAd(AdKind::Rewarded, "unit");
  FullScreenAd::Handlers h;
  h.onLoaded = [&] { note("loaded"); };
  h.onOpened = [&] { note("opened"); };
  h.onEarnedReward = [&](const Reward&) { note("reward"); };
  h.onClosed = [&] { note("closed"); };
  ad->SetHandlers(h);
  ad->Load({});
  ASSERT_TRUE(waitFor(2));
  ad->Show();
  // Four entries mean ready, loaded, opened and reward. The reward marks the end of the countdown,
  // so the close that follows must be accepted.
  ASSERT_TRUE(waitFor(4));
  ASSERT_TRUE(sdk->CloseFullScreen());
  ASSERT_TRUE(waitFor(5));
  std::lock_guard lock(mutex);
  EXPECT_EQ(seen, (std::vector<std::string>{"ready", "loaded", "opened", "reward", "closed"}));
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

// Releasing the SDK in its own callback means its clean-up may run on the thread it would normally
// wait for. A thread cannot join itself, so that case needs its own way out.
TEST(AdSdkThread, TheSdkMayBeReleasedFromInsideItsOwnNotification) {
  AdSdkSettings settings;
  settings.initLatencySeconds = 0.0;
  auto sdk = AdSdk::Create(settings);
  std::mutex mutex;
  std::condition_variable released;
  bool done = false;
  std::shared_ptr<AdSdk> holder = sdk;
  sdk->Initialize([&] {
    std::lock_guard lock(mutex);
    holder.reset();  // the last owner lets go on the SDK's thread
    done = true;
    released.notify_all();
  });
  sdk.reset();
  // Locked only after `sdk.reset()`, as the callback needs the same mutex: a release that waited
  // for the SDK's thread while holding it would not return.
  std::unique_lock lock(mutex);
  EXPECT_TRUE(released.wait_for(lock, std::chrono::seconds(5), [&] { return done; }));
}

}  // namespace
}  // namespace hosted::ads

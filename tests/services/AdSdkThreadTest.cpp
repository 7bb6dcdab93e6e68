// The adverts with the ad SDK on a thread of its own, as in a windowed run: its notifications
// arrive off the main thread and the results still reach the game on it. Waits are bounded by
// real time, since the SDK's time is the machine's here.

#include <atomic>
#include <chrono>
#include <thread>

#include "AdsFixture.h"

namespace {

class AdSdkThreadTest : public ServiceFixture {
 protected:
  AdSdkThreadTest() {
    hosted::ads::AdSdkSettings settings;
    settings.initLatencySeconds = 0;
    for (auto& kind : settings.kinds) {
      kind.loadLatencySeconds = 0.01;
      kind.durationSeconds = 0.05;
    }
    sdk = hosted::ads::AdSdk::Create(std::move(settings));
    AdsState::UseSdk(engine, sdk, false);
  }

  // Frames until `done` holds, for at most five seconds of real time.
  template <typename Pred>
  bool FramesUntil(Pred done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine.Step(0.02);
      std::this_thread::yield();
    }
    return true;
  }

  std::shared_ptr<hosted::ads::AdSdk> sdk;
};

TEST_F(AdSdkThreadTest, ARewardedVideoPlaysThroughWithNotificationsOnTheSdkThread) {
  Boot();
  RunCheck();
  TavlinBaseAds* policy = TavlinBaseAds::GetInstance(engine);
  ASSERT_TRUE(FramesUntil([&] { return policy->flags().isLoadedRewardedVideo.load(); }));

  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> seen;
  std::atomic<bool> offMain = false;  // set on the SDK's thread, read here
  AdsState& state = AdsState::Of(engine);
  state.rewardedVideoEvent.Connect([&](double) {
    if (std::this_thread::get_id() != mainThread) offMain = true;
  });
  state.RewardedAdCompleted.Connect([&] {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    seen.push_back("completed");
  });
  state.RewardedAdSkipped.Connect([&] {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    seen.push_back("skipped");
  });
  TavlinAdvertising::ShowRewardedAd("default");
  ASSERT_TRUE(FramesUntil([&] {
    auto shown = sdk->Presentation();
    return shown && shown->canClose;
  }));
  ASSERT_TRUE(sdk->CloseFullScreen());
  ASSERT_TRUE(FramesUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"completed", "skipped"}));
  EXPECT_TRUE(offMain.load()) << "the SDK reported on its own thread";
}

}  // namespace

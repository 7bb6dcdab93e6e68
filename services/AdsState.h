#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "services/AdsSettings.h"

namespace engine {
class Engine;
}
namespace hosted::ads {
class AdSdk;
}

class AdsManager;
class TavlinBaseAds;
class TavlinAdvertising;
class TavlinRemoteConfig;

// What the advertising and service remote-configuration components keep for the whole run,
// held by the engine so that every test's fresh engine starts from scratch: the held
// instances, the class-level events and flags, the settings and the ad SDK.
//
// The ad SDK delivers its notifications on a thread of its own, so everything here that its
// notifications touch is atomic or a thread-safe signal; the rest is main-thread only.
struct AdsState {
  AdsSettings settings;

  engine::Ref<AdsManager> adapter;
  engine::Ref<TavlinBaseAds> policy;
  engine::Ref<TavlinAdvertising> facade;
  engine::Ref<TavlinRemoteConfig> remoteConfig;

  // Service remote configuration: fetched once this run; its outcome's notifications.
  std::atomic<bool> isFetched{false};
  engine::Signal<> onFetchSuccessful;
  engine::Signal<> onFetchFailed;

  // The adapter's class-level state and events.
  std::atomic<bool> is_init_ads{false};
  std::atomic<bool> isBannerShowing{false};
  engine::Signal<bool> loadedInterstitialEvent;
  engine::Signal<bool> loadedRewardedVideoEvent;
  engine::Signal<bool> loadedRewardedInterEvent;
  engine::Signal<bool> loadedAppOpenAdEvent;
  engine::Signal<float> bannerEvent;  // main thread
  engine::Signal<int> interstitialEvent;
  engine::Signal<double> rewardedVideoEvent;
  engine::Signal<double> rewardedInterEvent;

  // The policy's stamp of the last interstitial shown (or of its start).
  std::atomic<std::int64_t> timeLastShowIntertitial{0};

  // The facade's events, all raised on the main thread.
  engine::Signal<> RewardedAdCompleted;
  engine::Signal<> RewardedAdSkipped;
  engine::Signal<> RewardedInterAdCompleted;
  engine::Signal<> RewardedInterAdSkipped;
  engine::Signal<> InterstitialAdCompleted;
  engine::Signal<int> BannerAdCompleted;
  engine::Signal<> OnAdsNoReady;
  engine::Signal<> OnNoInternet;

  // The engine's state, made on first use.
  static AdsState& Of(engine::Engine& engine);
  static std::shared_ptr<AdsState> Shared(engine::Engine& engine);

  // The ad SDK of the engine, made on first use when none was given: it follows the engine's
  // clock. With the machine's clock it runs its notifications on a thread of its own; with a
  // clock moved by hand (tests, scripted runs) it is pumped by the frames, so a run repeats.
  // Loads are refused while the device reports no network.
  static std::shared_ptr<hosted::ads::AdSdk> Sdk(engine::Engine& engine);
  // Gives the engine its ad SDK (before the adapter starts). `pumpWithFrames`: each frame
  // advances a deterministic SDK by the frame's unscaled time.
  static void UseSdk(engine::Engine& engine, std::shared_ptr<hosted::ads::AdSdk> sdk,
                     bool pumpWithFrames);
  static bool PumpWithFrames(engine::Engine& engine);

 private:
  std::shared_ptr<hosted::ads::AdSdk> sdk_;
  bool pump_ = false;
};

#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "hosted/ads/AdTypes.h"
#include "services/Constants.h"

namespace engine {
class Engine;
}

class TavlinBaseAds;

// The one entry point through which game code asks for adverts and hears their results. Each
// request names a reason (it reaches analytics), goes to the ad policy when there is one, and
// ends in one of the class-level events below, raised on the main thread; without a policy a
// request still ends in an event (skipped, completed or height 0), except the native ad, hide
// and destroy, which do nothing. Screens subscribe while they are enabled.
class TavlinAdvertising : public engine::Component {
 public:
  using Position = hosted::ads::AdPosition;

  // The held instance, else one found among the live objects; null when there is none (then
  // adverts are not available).
  static TavlinAdvertising* GetInstance(engine::Engine& engine);
  static TavlinAdvertising* GetInstance();
  // Whether the policy is known, looking it up among the live objects when it is not yet.
  static bool IsInitTLManager();

  static void ShowRewardedAd(std::string_view reason);
  static void ShowRewardedInterAd(std::string_view reason);
  static void ShowInterstitialAd(std::string_view reason);
  static void ShowBannerAd(std::string_view reason, Position position);
  static void ShowNativeAd(std::string_view reason);
  static void HideBannerAd(std::string_view reason);
  static void DestroyBannerAd(std::string_view reason);

  static bool IsRewardedAdReady();
  static bool IsRewardedInterAdReady();
  static bool IsInterstitialAdReady();

  bool IsReachVideoLimit();
  int GetWatchRewardAdsNumberToday();
  int GetWatchRewardAdsLimited();

  // The events of the current engine.
  static engine::Signal<>& RewardedAdCompleted();
  static engine::Signal<>& RewardedAdSkipped();
  static engine::Signal<>& RewardedInterAdCompleted();
  static engine::Signal<>& RewardedInterAdSkipped();
  static engine::Signal<>& InterstitialAdCompleted();
  static engine::Signal<int>& BannerAdCompleted();  // the banner's height in pixels
  static engine::Signal<>& OnAdsNoReady();
  static engine::Signal<>& OnNoInternet();

  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static TavlinBaseAds* TLManager();
  static void RewardedMapping(Constants::AdsStatus status);
  static void RewardedInterMapping(Constants::AdsStatus status);
  static void InterstitialMapping(Constants::AdsStatus status);
  static void BannerMapping(Constants::AdsStatus status, int height);

  bool duplicate_ = false;
  engine::ScopedConnection countSubscription_;
};

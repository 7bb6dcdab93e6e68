#pragma once

#include <string>
#include <string_view>

#include "core/SceneEnums.h"
#include "core/Singletons.h"
#include "engine/core/Signal.h"
#include "hosted/ads/AdTypes.h"

// The game's side of advertising: an interstitial between screens at most once per interval,
// the banners, and the toast when a rewarded advert was asked for and none was loaded. Made on
// first use and kept across screens. Every call goes through the facade TavlinAdvertising.
class AdController : public PersistentSingleton<AdController> {
 public:
  enum class InterType { LoadScene = 0 };
  using Position = hosted::ads::AdPosition;

  // The controller when it exists (never makes one).
  static AdController* Find();

  // Shows an interstitial when the interval has passed; callers go on at once.
  void ShowInterstitialAds(std::string_view reason);
  // True (and the interval restarts) when the interval has passed.
  bool CheckInterval();
  // Restarts the interval.
  void ResetInterval();

  static void ShowBannerAds(std::string_view reason, Position position);
  // Both pass "banner_reason" whatever reason they are given.
  static void HideBannerAds(std::string_view reason);
  static void DestroyBannerAds(std::string_view reason);

  static std::string AutoTrimId(std::string_view id);
  // The host's first IPv4 address other than loopback; empty when it has none.
  static std::string GetLocalIPv4();

  void HandleInterstitialAdCompleted();

  // The banner belongs to the screen that asked for it: a screen loaded after it that asks for
  // none takes it away, so no banner stays over a screen laid out without one (a match after
  // the result screen's banner). Called by ShowBannerAds.
  void NoteBannerAsked();

  void OnEnable() override;
  void OnDisable() override;

  InterType interType = InterType::LoadScene;
  SceneEnums::SceneID sceneToLoad = SceneEnums::SceneID::SceneStartMenu;

 private:
  void HandleNotReady();
  // Seconds on the engine's monotonic clock: the interval is not fooled by changes of the
  // wall clock (a time-zone or daylight-saving shift, a corrected clock).
  double startTime_ = 0;
  engine::ScopedConnection notReadySubscription_;
  void HandleSceneLoaded(bool single);
  // Screens loaded in single mode since the controller was made, and the screen (in that
  // count) that last asked for the banner.
  int screens_ = 0;
  int bannerScreen_ = -1;
  int loadedListener_ = 0;
};

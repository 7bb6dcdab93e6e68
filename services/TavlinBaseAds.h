#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Signal.h"
#include "hosted/ads/AdTypes.h"
#include "services/Constants.h"

namespace engine {
class Engine;
}

class AdsManager;
struct AdsState;

// Decides whether and when an advert is shown, between the facade the game calls and the
// adapter that talks to the SDK: it tracks what is loaded, paces interstitials by a minimum
// gap, counts the rewarded videos of the day, shows an app-open ad when the app comes back
// from the background, logs an analytics event for every ad shown or missed, keeps the two
// remote pacing values in stored keys, and turns the adapter's notifications (which arrive on
// the SDK's thread) into result callbacks on the main thread in its per-frame step.
class TavlinBaseAds : public engine::Component {
 public:
  using Callback = std::function<void(Constants::AdsStatus)>;
  using BannerCallback = std::function<void(Constants::AdsStatus, int height)>;

  static constexpr const char* kInterShownKey = "numberOfAdsInterShow";
  static constexpr const char* kVideoShownKey = "numberOfAdsVideoShow";
  static constexpr const char* kVideoInterShownKey = "numberOfAdsVideoInterShow";
  static constexpr const char* kAppOpenShownKey = "numberOfAdsAppOpenShow";
  static constexpr const char* kDurationKey = "TL_ADS_AdsDurationInter";
  static constexpr const char* kLimitKey = "TL_ADS_LimitedAdsRewaredKey";
  static constexpr const char* kWatchedTodayKey = "WATCHED_VIDEO_TODAY";
  static constexpr const char* kWatchedDayKey = "LAST_WATCHED_VIDEO_TIME";
  static constexpr float kDefaultDuration = 40.0f;
  static constexpr int kDefaultLimit = 150;
  static constexpr double kInterstitialGuardSeconds = 3.0;
  static constexpr double kAppOpenAllowanceSeconds = 3.0;
  static constexpr double kReadinessSeconds = 20.0;
  static constexpr std::int64_t kMinBackgroundSeconds = 2;

  // The held instance, else one found among the live objects; never creates one.
  static TavlinBaseAds* GetInstance(engine::Engine& engine);

  void ShowInterstitialAd(Callback callback, std::string_view reason);
  void ShowRewardedAd(Callback callback, std::string_view reason);
  void ShowRewardedInterAds(Callback callback, std::string_view reason);
  void ShowBannerAd(BannerCallback callback, std::string_view reason,
                    hosted::ads::AdPosition position);
  void ShowNativeAd(std::string_view reason);
  void HideBannerAd();
  void DestroyBannerAd();

  // Reading one whose ad is not loaded asks the adapter for a load of that kind.
  bool IsInterstitialAdReady();
  bool IsRewardedAdReady();
  bool IsRewardedInterAdReady();
  bool IsAppOpenAdReady();
  void SetInterstitialAdReady(bool value);
  void SetRewardedAdReady(bool value);
  void SetRewardedInterAdReady(bool value);
  void SetAppOpenAdReady(bool value);

  // The daily count of completed rewarded videos against the cap.
  void IncreaseWatchRewardVideoSuccessful();
  bool IsReachVideoLimit();
  int GetWatchRewardAdsNumberToday() const;
  int GetWatchRewardAdsLimited() const;

  // The two stored pacing values.
  float DurationShowInterstitial() const;
  void SetDurationShowInterstitial(float seconds);
  static int LimitedRewardedAdsNo();
  static void SetLimitedRewardedAdsNo(int count);

  bool isFoundAds();
  bool isAllowShowAppOpenAds() const { return isAllowShowAppOpenAds_; }

  // Whole seconds from now (UTC) to 1 January 2050: falls as time passes.
  std::int64_t GetTimeStamp() const;
  // The local date as one number, year, month and day (20240315): the daily count belongs to
  // one date, so the same day of another year is a new day.
  int Today() const;

  // Copies the service remote configuration's pacing values into the stored keys.
  void LoadRemoteConfig();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // Result flags: written on the SDK's thread, read by the per-frame step.
  struct Flags {
    std::atomic<bool> isLoadedInter{false};
    std::atomic<bool> isLoadedRewardedVideo{false};
    std::atomic<bool> isLoadedRewardedInter{false};
    std::atomic<bool> isLoadedAppOpenAds{false};
    std::atomic<bool> isCloseInterstitial{false};
    std::atomic<bool> isRewardedComplete{false};
    std::atomic<bool> isRewardedCancel{false};
    std::atomic<bool> isRewardedInterComplete{false};
    std::atomic<bool> isRewardedInterCancel{false};
    // An interstitial was shown and its end has not been reported yet.
    std::atomic<bool> interstitialPending{false};
  };
  const Flags& flags() const { return *flags_; }

 private:
  void Subscribe();
  void Unsubscribe();
  void onInterstitialEvent();
  void onBannerEvent(float height);
  void StartAllowanceWait();
  static bool IsMilestone(int n, int every) { return n == 1 || n % every == 0; }
  static int NextCount(const char* key);
  bool Online() const;
  engine::Routine ReadinessLoop();
  engine::Routine CopyRemoteValues();
  engine::Routine InterstitialGuard();
  engine::Routine AllowAppOpenLater();
  engine::Routine CallInterstitialNextFrame();

  bool duplicate_ = false;
  std::shared_ptr<AdsState> state_;
  engine::Ref<AdsManager> ads;
  std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
  bool isAllowShowAppOpenAds_ = true;
  Callback InterAdsCallback, RewardAdsCallback, RewardInterAdsCallback;
  BannerCallback BannerAdsCallback;
  std::int64_t lastTimePause = 0;
  engine::RoutineHandle guard_;
  struct Subscriptions;
  std::shared_ptr<Subscriptions> subscriptions_;
  engine::ScopedConnection fetchSubscription_;
};

#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "hosted/ads/AdTypes.h"

namespace engine {
class Engine;
}
namespace hosted::ads {
class AdSdk;
class BannerView;
class FullScreenAd;
class NativeAd;
class AdLoader;
}  // namespace hosted::ads

struct AdsState;
class TavlinNativeAdUI;

// The one component that talks to the ad SDK: it configures and starts the SDK, loads and
// shows the six kinds of advert, retries failed loads with fixed delays and caps, and reports
// loads and results through the class-level events of AdsState that the ad policy listens to.
//
// The SDK calls the handlers on its own thread. There they only change the atomic marks and
// counts below and raise the load and result events; everything else (timed waits, reloads,
// the banner-height notification, the native-ad display) is handed to the main thread through
// the SDK's executor, which this component drains once per frame. Calls into the component
// itself come from the main thread.
class AdsManager : public engine::Component {
 public:
  static constexpr int MAX_LOAD_ADS_FAIL = 15;
  static constexpr int MAX_LOAD_NATIVE_ADS_FAIL = 5;
  static constexpr double kInterstitialRetrySeconds = 2.0;
  static constexpr double kNativeRetrySeconds = 2.0;
  static constexpr double kRewardedRecoverySeconds = 30.0;
  static constexpr const char* kLogPrefix = "**_";

  // The held instance (null before the service object is built).
  static AdsManager* instance(engine::Engine& engine);

  static bool Initialize(engine::Engine& engine);  // the SDK has initialised
  static bool IsBannerShowing(engine::Engine& engine);

  // Banner.
  void ShowBanner(hosted::ads::AdPosition position);
  void hideBanner();
  void destroyBanner();
  // Interstitial.
  void RequestInterstitial();
  void ShowInterstitial();
  void destroyInterstitial();
  // Rewarded video.
  void initRewardedVideo();
  void RequestRewardBasedVideo();
  void ShowRewardBasedVideo();
  int NumberOfRewardedAdFail() const;
  void SetNumberOfRewardedAdFail(int value);
  // Rewarded interstitial.
  void RequestAndLoadRewardedInterstitialAd();
  void ShowRewardedInterstitialAd();
  // App-open.
  void RequestAndLoadAppOpenAd();
  void ShowAppOpenAd();
  // Native.
  void ShowNativeAd();

  // What the drawn advert surfaces show: the banner on screen (null when none) and the SDK.
  std::shared_ptr<hosted::ads::BannerView> CurrentBanner() const { return banner_; }
  std::shared_ptr<hosted::ads::AdSdk> Sdk() const { return sdk_; }
  int age() const { return age_; }

  // Marks and counts: written by the SDK's notifications, so atomic.
  struct Marks {
    std::atomic<int> num_load_inter_fail{0};
    std::atomic<int> number_of_request_rewarded_false{0};
    std::atomic<int> number_of_request_rewarded_inter_false{0};
    std::atomic<int> num_load_native_fail{0};
    std::atomic<bool> isShowingAppOpenAd{false};
    std::atomic<bool> is_loading_interstitial{false};
    std::atomic<bool> is_showing_interstitial{false};
    std::atomic<bool> is_loading_rewarded_video{false};
    // A rewarded video was handed to the SDK to show and has not closed or failed yet.
    std::atomic<bool> is_showing_rewarded_video{false};
    std::atomic<bool> is_loading_rewarded_inter{false};
    std::atomic<bool> is_waiting_for_destroy_rewared_ads{false};
    std::atomic<int> rewarded_value{0};
    std::atomic<bool> nativeLoaded{false};
  };
  const Marks& marks() const { return *marks_; }
  // A full-screen advert (interstitial, rewarded video, app-open) is on screen, or has been
  // handed to the SDK to show and has not ended yet.
  bool IsFullScreenAdShowing() const;
  bool is_destroy_banner() const { return is_destroy_banner_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void DebugLog(std::string_view text);

 private:
  void SetRequestConfig();
  hosted::ads::AdRequest CreateAdRequest();
  void OnSdkInitialized();
  void initAdNetwork();
  bool Online() const;
  void RequestNativeAd();
  void DisplayNativeAd();
  engine::Routine RetryAfter(double seconds, void (AdsManager::*request)());
  engine::Routine RecoverRewardedVideo();

  bool duplicate_ = false;
  std::shared_ptr<AdsState> state_;
  std::shared_ptr<hosted::ads::AdSdk> sdk_;
  std::shared_ptr<Marks> marks_ = std::make_shared<Marks>();
  int age_ = 0;
  std::string bannerUnitId_, interstitialUnitId_, rewardedUnitId_;

  std::shared_ptr<hosted::ads::BannerView> banner_;
  std::shared_ptr<hosted::ads::FullScreenAd> interstitial_;
  std::shared_ptr<hosted::ads::FullScreenAd> rewardedVideo_;
  bool rewardedVideoShown_ = false;  // the SDK shows an ad once: the next load needs a new one
  std::shared_ptr<hosted::ads::FullScreenAd> rewardedInterstitial_;
  std::shared_ptr<hosted::ads::FullScreenAd> appOpenAd_;
  std::shared_ptr<hosted::ads::NativeAd> nativeAd_;
  std::shared_ptr<hosted::ads::AdLoader> nativeLoader_;
  bool is_destroy_banner_ = false;
};

/*
 * Runs the SDK's start-up and the loading, showing and retrying of the banner, the interstitial
 * and the rewarded video. Start configures the SDK and starts it; its answer leads to
 * OnSdkInitialized, which sets is_init_ads, without which none of the three is shown, and loads
 * the first adverts. Notifications change the shared marks and raise AdsState events on the thread
 * they arrive on, and queue the remaining work, which Update drains on the main thread. The
 * interstitial and the rewarded video each keep one ad object, whose loading and showing marks
 * stop a new request from replacing it while in use.
 */
#include "services/AdsManager.h"

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "hosted/ads/AdSdk.h"
#include "hosted/ads/BannerView.h"
#include "hosted/ads/FullScreenAd.h"
#include "hosted/ads/NativeAd.h"
#include "services/AdOverlay.h"
#include "services/AdsState.h"
#include "services/Constants.h"

using hosted::ads::AdError;
using hosted::ads::AdKind;
using hosted::ads::AdPosition;
using hosted::ads::AdValue;
using hosted::ads::FullScreenAd;
using hosted::ads::Reward;

namespace {

// What the SDK's handlers hold: never the component itself, which may be gone when a late
// notification arrives on the SDK's thread.
struct Link {
  std::weak_ptr<AdsState> state;
  // Held strongly, unlike the rest, so a late notification can still write the marks after the
  // component has gone.
  std::shared_ptr<AdsManager::Marks> marks;
  std::weak_ptr<hosted::ads::AdSdk> sdk;
  engine::Ref<AdsManager> self;

  // Raises one of the class-level events (any thread).
  template <typename Fn>
  void Raise(Fn fn) const {
    if (auto s = state.lock()) fn(*s);
  }
  // Hands `fn(adapter)` to the main thread, through the SDK's executor.
  template <typename Fn>
  void Main(Fn fn) const {
    auto s = sdk.lock();
    if (!s) return;
    // The adapter is looked up when the action runs, not when it is posted, because it may be
    // destroyed in between; the action is then dropped.
    s->PostToMainThread([self = self, fn = std::move(fn)]() mutable {
      if (AdsManager* adapter = self.get()) fn(*adapter);
    });
  }
};

}  // namespace

AdsManager* AdsManager::instance(engine::Engine& engine) {
  return AdsState::Of(engine).adapter.get();
}

bool AdsManager::Initialize(engine::Engine& engine) {
  // Only reads the flag that OnSdkInitialized sets; the SDK itself is started in Start.
  return AdsState::Of(engine).is_init_ads.load();
}

bool AdsManager::IsBannerShowing(engine::Engine& engine) {
  return AdsState::Of(engine).isBannerShowing.load();
}

void AdsManager::DebugLog(std::string_view text) {
  engine::Log::Debug(std::string(kLogPrefix) + std::string(text));
}

void AdsManager::Awake() {
  state_ = AdsState::Shared(engine());
  // The first live adapter keeps its place. A second one marks itself duplicate_, which turns its
  // Start, Update and OnDestroy into no-ops, so it never starts the SDK again while its object
  // waits to be destroyed.
  if (AdsManager* held = state_->adapter.get(); held && held != this && !held->IsBeingDestroyed()) {
    duplicate_ = true;
    engine().Destroy(&gameObject());
    return;
  }
  state_->adapter = this;
  gameObject().SetPersistent(true);
}

void AdsManager::Start() {
  if (duplicate_) return;
  sdk_ = AdsState::Sdk(engine());
  // Pausing the app under a full-screen ad is a setting of phone platforms only.
  sdk_->SetAppPauseOnBackground(true);
  // Set before Initialize, so the age tag and test devices are in place before the first advert is
  // requested.
  SetRequestConfig();
  AdOverlay::Create(engine(), *this);
  Link link{state_, marks_, sdk_, this};
  sdk_->Initialize([link] { link.Main([](AdsManager& adapter) { adapter.OnSdkInitialized(); }); });
}

void AdsManager::Update() {
  if (duplicate_ || !sdk_) return;
  // Unscaled time keeps the SDK's clock running when the game's time scale is zero. The queued
  // actions below run whether or not frames drive that clock.
  if (AdsState::PumpWithFrames(engine())) sdk_->Advance(engine().Time().unscaledDeltaTime());
  sdk_->RunMainThreadActions();
}

void AdsManager::OnDestroy() {
  if (duplicate_) return;
  if (banner_) banner_->Destroy();
  for (auto* ad : {&interstitial_, &rewardedVideo_, &rewardedInterstitial_, &appOpenAd_}) {
    if (*ad) (*ad)->Destroy();
    ad->reset();
  }
  banner_.reset();
  nativeAd_.reset();
  nativeLoader_.reset();
}

void AdsManager::SetRequestConfig() {
  const AdsSettings& settings = state_->settings;
  hosted::ads::RequestConfiguration configuration;
  configuration.testDeviceIds.push_back(settings.emulatorMarker);
  for (const std::string& id : settings.testDeviceIds) configuration.testDeviceIds.push_back(id);
  age_ = Constants::getAge();
  DebugLog("***ads for age****" + std::to_string(age_));
  // Age 12 sets the tag, age 13 does not.
  configuration.tagForChildDirectedTreatment = age_ < 13;
  if (sdk_) sdk_->SetRequestConfiguration(std::move(configuration));
}

hosted::ads::AdRequest AdsManager::CreateAdRequest() {
  // The child tag belongs to the SDK-wide configuration, not to the request, so a changed age must
  // be sent before the next load. SetRequestConfig updates age_, so this happens once per change.
  if (age_ != Constants::getAge()) SetRequestConfig();
  hosted::ads::AdRequest request;
  request.keywords = Constants::AD_NETWORK_KEWORDS(state_->settings);
  return request;
}

void AdsManager::OnSdkInitialized() {
  DebugLog("Ad Initialization complete");
  // The unit ids must be filled in before any ad object is created, and is_init_ads must be true
  // before RequestInterstitial, which otherwise returns at once.
  initAdNetwork();
  state_->is_init_ads = true;
  RequestInterstitial();
  initRewardedVideo();
  RequestRewardBasedVideo();
  RequestAndLoadAppOpenAd();
}

void AdsManager::initAdNetwork() {
  DebugLog("AdsManager init");
  bannerUnitId_ = state_->settings.bannerUnitId;
  interstitialUnitId_ = state_->settings.interstitialUnitId;
  rewardedUnitId_ = state_->settings.rewardedUnitId;
}

bool AdsManager::Online() const {
  const auto& network = GameServices::Device().network;
  // A device without a network service counts as online, so its requests are not held back.
  return !network || network->IsReachable();
}

engine::Routine AdsManager::RetryAfter(double seconds, void (AdsManager::*request)()) {
  // The request checks its own guards after the wait, so a retry does nothing if another load has
  // begun or finished meanwhile.
  co_await engine::Wait(seconds);
  (this->*request)();
}

// ---- Banner -------------------------------------------------------------------------------------

void AdsManager::ShowBanner(AdPosition position) {
  if (!state_->is_init_ads) return;
  if (!Online()) {
    // Remembered: the next request made online builds the banner again.
    is_destroy_banner_ = true;
    return;
  }
  // Reuse needs the same position and no pending rebuild. A banner at the top, asked for at the
  // bottom, is destroyed and created anew.
  if (banner_) {
    // A banner at the other edge is rebuilt where it is asked for now.
    if (!is_destroy_banner_ && banner_->Position() == position) {
      banner_->Show();
      // One that failed to load is asked for again; one loading is left alone. One loaded is
      // reported again, so the screen that asks for it now learns its height and makes room.
      if (!banner_->IsLoaded()) {
        banner_->Load(CreateAdRequest());
      } else {
        state_->bannerEvent.Emit(banner_->GetHeightInPixels());
      }
      return;
    }
    is_destroy_banner_ = false;
    destroyBanner();
  }
  banner_ = sdk_->CreateBanner(bannerUnitId_, position);
  Link link{state_, marks_, sdk_, this};
  // The banner stores these handlers, so a strong pointer in them would make it keep itself alive.
  std::weak_ptr<hosted::ads::BannerView> weakBanner = banner_;
  hosted::ads::BannerView::Handlers handlers;
  handlers.onLoaded = [link, weakBanner] {
    link.Raise([](AdsState& s) { s.isBannerShowing = true; });
    link.Main([weakBanner](AdsManager& adapter) {
      auto banner = weakBanner.lock();
      // A load reported for a banner since replaced or destroyed must not announce its height as
      // that of the current one.
      if (!banner || banner != adapter.banner_) return;
      DebugLog("Banner loaded");
      adapter.state_->bannerEvent.Emit(banner->GetHeightInPixels());
    });
  };
  handlers.onFailedToLoad = [link](const AdError& error) {
    link.Raise([](AdsState& s) { s.isBannerShowing = false; });
    link.Main(
        [message = error.message](AdsManager&) { DebugLog("Banner failed to load: " + message); });
  };
  handlers.onOpened = [link] { link.Raise([](AdsState& s) { s.isBannerShowing = true; }); };
  handlers.onClosed = [link] { link.Raise([](AdsState& s) { s.isBannerShowing = false; }); };
  handlers.onPaid = [link](const AdValue& value) {
    link.Main([micros = value.valueMicros](AdsManager&) {
      DebugLog("Banner paid " + std::to_string(micros));
    });
  };
  banner_->SetHandlers(std::move(handlers));
  banner_->Load(CreateAdRequest());
}

void AdsManager::hideBanner() {
  DebugLog("hideBanner");
  // The object is kept, so a later ShowBanner at the same position can show it again without
  // building another.
  if (banner_) banner_->Hide();
}

void AdsManager::destroyBanner() {
  DebugLog("destroyBanner");
  if (!banner_) return;
  banner_->Destroy();
  banner_.reset();
  state_->isBannerShowing = false;
}

// ---- Interstitial -------------------------------------------------------------------------------

void AdsManager::RequestInterstitial() {
  if (!state_->is_init_ads) return;
  if (interstitial_ && interstitial_->IsLoaded()) return;
  if (marks_->is_loading_interstitial) return;
  // The one on screen is kept until it ends: destroying it would take its end with it.
  if (marks_->is_showing_interstitial) return;
  if (interstitial_) {
    // Handlers go first, so a late notification from the old ad cannot clear the loading mark or
    // raise the failure count of its replacement.
    interstitial_->ClearHandlers();
    interstitial_->Destroy();
  }
  interstitial_ = sdk_->CreateFullScreenAd(AdKind::Interstitial, interstitialUnitId_);
  state_->loadedInterstitialEvent.Emit(false);
  Link link{state_, marks_, sdk_, this};
  FullScreenAd::Handlers handlers;
  handlers.onLoaded = [link] {
    link.marks->is_loading_interstitial = false;
    link.Raise([](AdsState& s) { s.loadedInterstitialEvent.Emit(true); });
  };
  handlers.onFailedToLoad = [link](const AdError& error) {
    link.marks->is_loading_interstitial = false;
    link.Raise([](AdsState& s) { s.loadedInterstitialEvent.Emit(false); });
    // The 14th failure still schedules a retry, as 14 > 14 is false; the 15th does not. A
    // successful load leaves the count alone; ShowInterstitial sets it back to zero.
    const int failures = ++link.marks->num_load_inter_fail;
    link.Main([failures, message = error.message](AdsManager& adapter) {
      DebugLog("Interstitial failed to load (" + std::to_string(failures) + "): " + message);
      // From the 15th failure in a row on, only the policy asks again.
      if (failures > MAX_LOAD_ADS_FAIL - 1) return;
      adapter.engine().Scheduler().Start(
          adapter.RetryAfter(kInterstitialRetrySeconds, &AdsManager::RequestInterstitial), {},
          &adapter);
    });
  };
  handlers.onOpened = [link] { link.marks->is_loading_interstitial = false; };
  handlers.onFailedToShow = [link](const AdError&) {
    link.marks->is_loading_interstitial = false;
    link.marks->is_showing_interstitial = false;
    link.Raise([](AdsState& s) { s.interstitialEvent.Emit(0); });
  };
  handlers.onClosed = [link] {
    link.marks->is_loading_interstitial = false;
    // Cleared before the event is raised, so a listener that answers by requesting the next
    // interstitial is not turned away by this mark.
    link.marks->is_showing_interstitial = false;
    link.Raise([](AdsState& s) { s.interstitialEvent.Emit(0); });
  };
  handlers.onPaid = [link](const AdValue& value) {
    link.Main([micros = value.valueMicros](AdsManager&) {
      DebugLog("Interstitial paid " + std::to_string(micros));
    });
  };
  interstitial_->SetHandlers(std::move(handlers));
  // Marked before Load, since the answer may come on another thread: set afterwards, the mark
  // could overwrite the handler's clearing and block later requests.
  marks_->is_loading_interstitial = true;
  interstitial_->Load(CreateAdRequest());
}

void AdsManager::ShowInterstitial() {
  if (state_->is_init_ads && interstitial_ && interstitial_->IsLoaded()) {
    state_->loadedInterstitialEvent.Emit(false);
    marks_->num_load_inter_fail = 0;
    // Set before Show for the same reason: an ad that ends or fails at once must find the mark
    // already set, or it would stay set.
    marks_->is_showing_interstitial = true;
    interstitial_->Show();
    return;
  }
  // With nothing ready, the caller gets the same 0 that a closed ad raises, so code waiting for
  // the end of the ad still goes on.
  state_->interstitialEvent.Emit(0);
}

void AdsManager::destroyInterstitial() {
  if (!interstitial_) return;
  interstitial_->Destroy();
  interstitial_.reset();
}

// ---- Rewarded video -----------------------------------------------------------------------------

void AdsManager::initRewardedVideo() {
  // Creates the ad and binds its handlers but loads nothing; RequestRewardBasedVideo does that.
  // Callers replacing an earlier video destroy it first.
  rewardedVideo_ = sdk_->CreateFullScreenAd(AdKind::Rewarded, rewardedUnitId_);
  rewardedVideoShown_ = false;
  Link link{state_, marks_, sdk_, this};
  FullScreenAd::Handlers handlers;
  handlers.onLoaded = [link] {
    link.Raise([](AdsState& s) { s.loadedRewardedVideoEvent.Emit(true); });
    link.marks->is_loading_rewarded_video = false;
  };
  handlers.onFailedToLoad = [link](const AdError& error) {
    link.Raise([](AdsState& s) { s.loadedRewardedVideoEvent.Emit(false); });
    // The loading mark is cleared after the last retry too, so the policy's next request
    // can load again instead of waiting for the offline recovery.
    link.marks->is_loading_rewarded_video = false;
    // Retries follow at once, without a delay. The count is read before it is raised: at 14 it
    // becomes 15 and the video is requested again; at 15 the retries stop. Starting from zero,
    // that is 15 retries after the first failure.
    const int retries = link.marks->number_of_request_rewarded_false;
    if (retries > MAX_LOAD_ADS_FAIL - 1) {
      link.Main([message = error.message](AdsManager&) {
        DebugLog("Rewarded video failed to load, no retry left: " + message);
      });
      return;
    }
    ++link.marks->number_of_request_rewarded_false;
    link.Main([](AdsManager& adapter) { adapter.RequestRewardBasedVideo(); });
  };
  handlers.onOpened = [link] {
    link.Main([](AdsManager&) { DebugLog("Rewarded video opening"); });
  };
  handlers.onFailedToShow = [link](const AdError&) {
    link.marks->is_loading_rewarded_video = false;
    link.marks->is_showing_rewarded_video = false;
    link.Raise([](AdsState& s) { s.rewardedVideoEvent.Emit(0.0); });
  };
  handlers.onEarnedReward = [link](const Reward& reward) {
    // Closing raises 0.0 as well, so a reward of 10 followed by the close reaches listeners as 10
    // and then 0.0. A zero alone therefore does not prove that nothing was earned.
    link.Raise([amount = reward.amount](AdsState& s) { s.rewardedVideoEvent.Emit(amount); });
  };
  handlers.onClosed = [link] {
    link.marks->is_loading_rewarded_video = false;
    link.marks->is_showing_rewarded_video = false;
    link.Raise([](AdsState& s) {
      s.loadedRewardedVideoEvent.Emit(false);
      s.rewardedVideoEvent.Emit(0.0);
    });
  };
  handlers.onPaid = [link](const AdValue& value) {
    link.Main([micros = value.valueMicros](AdsManager&) {
      DebugLog("Rewarded video paid " + std::to_string(micros));
    });
  };
  rewardedVideo_->SetHandlers(std::move(handlers));
}

void AdsManager::RequestRewardBasedVideo() {
  // The video on screen is kept to its end: destroying it would take its reward and its close
  // with it. The next load follows its close.
  if (marks_->is_showing_rewarded_video) return;
  if (!rewardedVideo_ || rewardedVideoShown_) {
    if (rewardedVideo_) rewardedVideo_->Destroy();
    initRewardedVideo();
  }
  if (rewardedVideo_->IsLoaded()) return;
  if (marks_->is_loading_rewarded_video) {
    // A load that is still pending while the device is offline may never answer. One recovery is
    // started for it, and the waiting mark keeps repeated requests from starting more.
    if (!Online() && !marks_->is_waiting_for_destroy_rewared_ads) {
      marks_->is_waiting_for_destroy_rewared_ads = true;
      engine().Scheduler().Start(RecoverRewardedVideo(), {}, this);
    }
    return;
  }
  marks_->is_loading_rewarded_video = true;
  rewardedVideo_->Load(CreateAdRequest());
}

engine::Routine AdsManager::RecoverRewardedVideo() {
  co_await engine::Wait(kRewardedRecoverySeconds);
  // Ended either way, so a later stall can start another recovery.
  marks_->is_waiting_for_destroy_rewared_ads = false;
  if (rewardedVideo_ && rewardedVideo_->IsLoaded()) co_return;
  if (marks_->is_showing_rewarded_video) co_return;
  // Without this, RequestRewardBasedVideo below would take the abandoned load for a running one
  // and return without loading.
  marks_->is_loading_rewarded_video = false;
  if (rewardedVideo_) {
    // Keeps the abandoned load from reporting a failure against the new video and using up one of
    // its retries.
    rewardedVideo_->ClearHandlers();
    rewardedVideo_->Destroy();
  }
  initRewardedVideo();
  RequestRewardBasedVideo();
}

void AdsManager::ShowRewardBasedVideo() {
  if (state_->is_init_ads && rewardedVideo_ && rewardedVideo_->IsLoaded()) {
    marks_->is_showing_rewarded_video = true;
    rewardedVideo_->Show();
    // Makes the next request build a new object instead of loading this one again.
    rewardedVideoShown_ = true;
    marks_->is_loading_rewarded_video = false;
    marks_->number_of_request_rewarded_false = 0;
    return;
  }
  state_->rewardedVideoEvent.Emit(0.0);
}

bool AdsManager::IsFullScreenAdShowing() const {
  // The marks cover the time between handing an ad to the SDK and its appearance; Presentation
  // adds whatever the SDK itself reports on screen.
  if (marks_->is_showing_interstitial || marks_->is_showing_rewarded_video ||
      marks_->isShowingAppOpenAd) {
    return true;
  }
  return sdk_ && sdk_->Presentation().has_value();
}

int AdsManager::NumberOfRewardedAdFail() const {
  return marks_->number_of_request_rewarded_false;
}

void AdsManager::SetNumberOfRewardedAdFail(int value) {
  // Setting zero allows 15 more retries after later failures, but starts no load by itself.
  marks_->number_of_request_rewarded_false = value;
}

// The adapter's rewarded-interstitial, app-open and native adverts.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/ads/AdSdk.h"
#include "hosted/ads/FullScreenAd.h"
#include "hosted/ads/NativeAd.h"
#include "services/AdsManager.h"
#include "services/AdsState.h"
#include "services/TavlinNativeAdUI.h"

using hosted::ads::AdError;
using hosted::ads::AdKind;
using hosted::ads::FullScreenAd;
using hosted::ads::Reward;

namespace {

// Hands `fn(adapter)` to the main thread through the SDK's executor, while the adapter lives.
template <typename Fn>
void OnMain(const std::weak_ptr<hosted::ads::AdSdk>& sdk, engine::Ref<AdsManager> self, Fn fn) {
  // The SDK is held weakly, so a handler that outlives it does nothing and does not keep it alive.
  auto s = sdk.lock();
  if (!s) return;
  // The task owns `fn` because it may run after the handler has returned. The adapter is looked up
  // when the task runs, not when it is posted, so one destroyed in between is skipped.
  s->PostToMainThread([self, fn = std::move(fn)]() mutable {
    if (AdsManager* adapter = self.get()) fn(*adapter);
  });
}

}  // namespace

// ---- Rewarded interstitial ----------------------------------------------------------------------

void AdsManager::RequestAndLoadRewardedInterstitialAd() {
  // A load under way is left alone: going on would destroy the ad that is still loading and start
  // a second one.
  if (marks_->is_loading_rewarded_inter) return;
  DebugLog("Requesting Rewarded Interstitial Ad.");
  if (rewardedInterstitial_) rewardedInterstitial_->Destroy();
  rewardedInterstitial_ = sdk_->CreateFullScreenAd(AdKind::RewardedInterstitial,
                                                   state_->settings.rewardedInterstitialUnitId);
  std::weak_ptr<hosted::ads::AdSdk> sdk = sdk_;
  engine::Ref<AdsManager> self(this);
  std::shared_ptr<Marks> marks = marks_;
  std::weak_ptr<FullScreenAd> weakAd = rewardedInterstitial_;
  FullScreenAd::Handlers handlers;
  // The reward mark is reset on the SDK's notification thread; the captured pointer keeps the
  // marks alive even if the adapter is gone. The other marks and the event wait for the main
  // thread.
  handlers.onLoaded = [sdk, self, marks] {
    marks->rewarded_value = 0;
    OnMain(sdk, self, [](AdsManager& adapter) {
      adapter.marks_->is_loading_rewarded_inter = false;
      adapter.marks_->number_of_request_rewarded_inter_false = 0;
      adapter.state_->loadedRewardedInterEvent.Emit(true);
    });
  };
  handlers.onFailedToLoad = [sdk, self, marks](const AdError& error) {
    marks->rewarded_value = 0;
    // The message is copied, since the error is a reference that need not outlive this call.
    OnMain(sdk, self, [message = error.message](AdsManager& adapter) {
      DebugLog("Rewarded interstitial failed to load: " + message);
      // The mark is cleared whatever the count, so a later request can load again.
      adapter.marks_->is_loading_rewarded_inter = false;
      // Loads again at once while the count is below the limit. With a limit of 3, say, counts 0,
      // 1 and 2 each start another load, and the fourth failure in a row finds 3 and stops. A
      // successful load sets the count back to 0.
      if (adapter.marks_->number_of_request_rewarded_inter_false <= MAX_LOAD_ADS_FAIL - 1) {
        ++adapter.marks_->number_of_request_rewarded_inter_false;
        adapter.RequestAndLoadRewardedInterstitialAd();
      }
      adapter.state_->loadedRewardedInterEvent.Emit(false);
    });
  };
  // Posted the same way as the end of the ad, so the end reads 1 if the reward comes first and
  // tasks run in order.
  handlers.onEarnedReward = [sdk, self](const Reward&) {
    OnMain(sdk, self, [](AdsManager& adapter) { adapter.marks_->rewarded_value = 1; });
  };
  const auto ended = [sdk, self, weakAd](bool presented) {
    OnMain(sdk, self, [presented, weakAd](AdsManager& adapter) {
      // Compares with the ad that ended, so that a replacement made meanwhile is not dropped here.
      if (adapter.rewardedInterstitial_ == weakAd.lock()) adapter.rewardedInterstitial_.reset();
      adapter.state_->loadedRewardedInterEvent.Emit(false);
      // A closed ad reports 1 if the reward was earned and 0 if not; one that failed to show
      // reports 0 whatever the mark says.
      adapter.state_->rewardedInterEvent.Emit(presented ? adapter.marks_->rewarded_value.load()
                                                        : 0);
      adapter.RequestAndLoadRewardedInterstitialAd();
    });
  };
  handlers.onClosed = [ended] { ended(true); };
  handlers.onFailedToShow = [ended](const AdError&) { ended(false); };
  rewardedInterstitial_->SetHandlers(std::move(handlers));
  // Marked before Load, so that a quick result cannot clear the mark before it is set.
  marks_->is_loading_rewarded_inter = true;
  rewardedInterstitial_->Load(CreateAdRequest());
}

void AdsManager::ShowRewardedInterstitialAd() {
  // With no ad held, an earlier reward mark is cleared and no event is raised.
  if (!rewardedInterstitial_) {
    marks_->rewarded_value = 0;
    return;
  }
  rewardedInterstitial_->Show();
}

// ---- App-open -----------------------------------------------------------------------------------

void AdsManager::RequestAndLoadAppOpenAd() {
  if (!state_->is_init_ads) return;
  // The ad on screen is kept until it is dismissed.
  if (marks_->isShowingAppOpenAd) return;
  if (appOpenAd_) appOpenAd_->Destroy();
  appOpenAd_ = sdk_->CreateFullScreenAd(AdKind::AppOpen, state_->settings.appOpenUnitId);
  std::weak_ptr<hosted::ads::AdSdk> sdk = sdk_;
  engine::Ref<AdsManager> self(this);
  std::weak_ptr<AdsState> state = state_;
  std::shared_ptr<Marks> marks = marks_;
  std::weak_ptr<FullScreenAd> weakAd = appOpenAd_;
  FullScreenAd::Handlers handlers;
  // Listeners are told straight from the notification thread; the state is held weakly, so a late
  // notification after its end is dropped.
  handlers.onLoaded = [sdk, self, state] {
    if (auto s = state.lock()) s->loadedAppOpenAdEvent.Emit(true);
    OnMain(sdk, self, [](AdsManager&) {
      DebugLog("AppOpenAd loaded. Please background the app and return.");
    });
  };
  handlers.onFailedToLoad = [sdk, self](const AdError& error) {
    OnMain(sdk, self, [message = error.message](AdsManager&) {
      DebugLog("AppOpenAd load failed, error: " + message);
    });
  };
  handlers.onOpened = [marks] { marks->isShowingAppOpenAd = true; };
  // Serves both closing and failing to show. The mark is cleared before the main-thread task is
  // posted, so a new request is not turned away while that task waits. Unlike the rewarded
  // interstitial, no new ad is requested here.
  const auto ended = [sdk, self, marks, weakAd] {
    marks->isShowingAppOpenAd = false;
    OnMain(sdk, self, [weakAd](AdsManager& adapter) {
      // Only the ad that ended is destroyed, never a newer one that has taken its place.
      if (auto ad = weakAd.lock(); ad && ad == adapter.appOpenAd_) {
        ad->Destroy();
        adapter.appOpenAd_.reset();
      }
      adapter.state_->loadedAppOpenAdEvent.Emit(false);
    });
  };
  handlers.onClosed = ended;
  handlers.onFailedToShow = [ended](const AdError&) { ended(); };
  appOpenAd_->SetHandlers(std::move(handlers));
  appOpenAd_->Load(CreateAdRequest());
}

void AdsManager::ShowAppOpenAd() {
  if (marks_->isShowingAppOpenAd || !state_->is_init_ads || !appOpenAd_) return;
  appOpenAd_->Show();
}

// ---- Native -------------------------------------------------------------------------------------

void AdsManager::ShowNativeAd() {
  // A loaded ad is displayed once: clearing the mark makes the next call request a new one.
  if (marks_->nativeLoaded && nativeAd_) {
    marks_->nativeLoaded = false;
    DebugLog("*** loaded native ads");
    DisplayNativeAd();
    return;
  }
  RequestNativeAd();
}

void AdsManager::RequestNativeAd() {
  if (!state_->is_init_ads) return;
  nativeLoader_ = sdk_->CreateNativeAdLoader(state_->settings.nativeUnitId);
  std::weak_ptr<hosted::ads::AdSdk> sdk = sdk_;
  engine::Ref<AdsManager> self(this);
  nativeLoader_->SetOnLoaded([sdk, self](std::shared_ptr<hosted::ads::NativeAd> ad) {
    OnMain(sdk, self, [ad](AdsManager& adapter) {
      // The ad and the mark must be in place before ShowNativeAd, which would otherwise request
      // another ad instead of displaying this one.
      adapter.nativeAd_ = ad;
      adapter.marks_->nativeLoaded = true;
      adapter.marks_->num_load_native_fail = 0;
      adapter.ShowNativeAd();
    });
  });
  nativeLoader_->SetOnFailedToLoad([sdk, self](const AdError& error) {
    OnMain(sdk, self, [message = error.message](AdsManager& adapter) {
      DebugLog("Native ad failed to load: " + message);
      adapter.marks_->nativeLoaded = false;
      // With a limit of 3, say, failures 1 and 2 each schedule another try and failure 3 ends the
      // chain.
      const int failures = ++adapter.marks_->num_load_native_fail;
      if (failures >= MAX_LOAD_NATIVE_ADS_FAIL) return;
      adapter.engine().Scheduler().Start(
          adapter.RetryAfter(kNativeRetrySeconds, &AdsManager::RequestNativeAd), {}, &adapter);
    });
  });
  nativeLoader_->Load(CreateAdRequest());
}

void AdsManager::DisplayNativeAd() {
  TavlinNativeAdUI* panel = engine().FindObjectOfType<TavlinNativeAdUI>();
  if (!panel) {
    // Not kept: the next panel asks for a fresh one.
    DebugLog("*** don't found native_ui ads");
    nativeAd_.reset();
    return;
  }
  panel->Display(nativeAd_);
}

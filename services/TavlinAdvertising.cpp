/*
 * Passes advert requests from game code to the TavlinBaseAds policy and turns the policy's answers
 * into signals. A static Show call first makes sure the policy is known, then gives it one of the
 * mapping functions as callback; the mapping later emits the matching signal in AdsState. The
 * facade, the policy reference and the signals live in that per-engine state, so requests work
 * without a facade instance. The instance itself is needed for one thing: from Start on, it passes
 * each completed rewarded video to the policy's daily count.
 */
#include "services/TavlinAdvertising.h"

#include <string>

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/AdsState.h"
#include "services/TavlinBaseAds.h"

namespace {

// Looked up on each call rather than kept, so the static methods never hold a reference that
// outlives its engine.
AdsState& State() {
  return AdsState::Of(GameServices::Engine());
}

}  // namespace

TavlinAdvertising* TavlinAdvertising::GetInstance(engine::Engine& engine) {
  AdsState& state = AdsState::Of(engine);
  if (auto* held = state.facade.get(); held && !held->IsBeingDestroyed()) return held;
  if (auto* found = engine.FindObjectOfType<TavlinAdvertising>(true)) {
    state.facade = found;
    return found;
  }
  return nullptr;
}

TavlinAdvertising* TavlinAdvertising::GetInstance() {
  auto* engine = engine::Engine::Current();
  return engine ? GetInstance(*engine) : nullptr;
}

TavlinBaseAds* TavlinAdvertising::TLManager() {
  // A policy that is already being destroyed is treated as missing, so no request is handed to one
  // that is going away.
  TavlinBaseAds* policy = State().policy.get();
  return policy && !policy->IsBeingDestroyed() ? policy : nullptr;
}

bool TavlinAdvertising::IsInitTLManager() {
  if (TLManager()) {
    engine::Log::Debug("IsInitTLManager true");
    return true;
  }
  engine::Log::Debug("IsInitTLManager start init");
  auto* found = GameServices::Engine().FindObjectOfType<TavlinBaseAds>();
  // Stored even when the search finds nothing, which also clears a reference to a policy that is
  // being destroyed. The next request then searches again.
  State().policy = found;
  return found != nullptr;
}

void TavlinAdvertising::OnEnable() {
  AdsState& state = AdsState::Of(engine());
  // OnEnable can run again for the facade already held, so only another live instance makes this
  // one a duplicate. The flag then keeps Start from connecting a second counter, which would count
  // each video twice.
  if (auto* held = state.facade.get(); held && held != this && !held->IsBeingDestroyed()) {
    duplicate_ = true;
    engine().Destroy(&gameObject());
    return;
  }
  state.facade = this;
  gameObject().SetPersistent(true);
}

void TavlinAdvertising::Start() {
  if (duplicate_) return;
  AdsState& state = AdsState::Of(engine());
  if (auto* policy = engine().FindObjectOfType<TavlinBaseAds>()) state.policy = policy;
  // Every completed rewarded video counts towards the day's count.
  if (!countSubscription_.Connected()) {
    // Listens to the signal rather than to the request, so a video counts when Completed is
    // reported, not when it is asked for. The policy is looked up at that moment, so a policy
    // found later still gets the count. Rewarded interstitials have their own signal and do not
    // count.
    countSubscription_ = state.RewardedAdCompleted.Connect([] {
      if (TavlinBaseAds* policy = TLManager()) policy->IncreaseWatchRewardVideoSuccessful();
    });
  }
}

void TavlinAdvertising::OnDestroy() {
  if (duplicate_) return;
  countSubscription_.Disconnect();
}

// ---- Requests -----------------------------------------------------------------------------------

void TavlinAdvertising::ShowRewardedAd(std::string_view reason) {
  if (!IsInitTLManager()) {
    State().RewardedAdSkipped.Emit();
    return;
  }
  engine::Log::Debug("ShowRewardedAd: " + std::string(reason));
  // The mapping is a static function, so the callback the policy keeps stays valid even if the
  // facade is destroyed while the video plays.
  TLManager()->ShowRewardedAd(&RewardedMapping, reason);
}

void TavlinAdvertising::ShowRewardedInterAd(std::string_view reason) {
  if (!IsInitTLManager()) {
    State().RewardedInterAdSkipped.Emit();
    return;
  }
  TLManager()->ShowRewardedInterAds(&RewardedInterMapping, reason);
}

void TavlinAdvertising::ShowInterstitialAd(std::string_view reason) {
  if (!IsInitTLManager()) {
    State().InterstitialAdCompleted.Emit();
    return;
  }
  engine::Log::Debug("ShowInterstitialAd: " + std::string(reason));
  TLManager()->ShowInterstitialAd(&InterstitialMapping, reason);
}

void TavlinAdvertising::ShowBannerAd(std::string_view reason, Position position) {
  if (!IsInitTLManager()) {
    State().BannerAdCompleted.Emit(0);
    return;
  }
  TLManager()->ShowBannerAd(&BannerMapping, reason, position);
}

void TavlinAdvertising::ShowNativeAd(std::string_view reason) {
  if (!IsInitTLManager()) return;
  engine::Log::Debug("** Show Native Ads at Tavlin Advertising");
  TLManager()->ShowNativeAd(reason);
}

void TavlinAdvertising::HideBannerAd(std::string_view /*reason*/) {
  if (IsInitTLManager()) TLManager()->HideBannerAd();
}

void TavlinAdvertising::DestroyBannerAd(std::string_view /*reason*/) {
  if (IsInitTLManager()) TLManager()->DestroyBannerAd();
}

bool TavlinAdvertising::IsRewardedAdReady() {
  // The readiness queries use TLManager and do not search, so they answer false until a policy has
  // been stored. Asking is not free of effects: the policy requests a load when nothing is loaded.
  TavlinBaseAds* policy = TLManager();
  return policy && policy->IsRewardedAdReady();
}

bool TavlinAdvertising::IsRewardedInterAdReady() {
  TavlinBaseAds* policy = TLManager();
  return policy && policy->IsRewardedInterAdReady();
}

bool TavlinAdvertising::IsInterstitialAdReady() {
  TavlinBaseAds* policy = TLManager();
  return policy && policy->IsInterstitialAdReady();
}

bool TavlinAdvertising::IsReachVideoLimit() {
  // Without a policy the limit is not reached and both numbers below are 0, so a caller cannot
  // tell a missing policy from a day without videos.
  TavlinBaseAds* policy = TLManager();
  return policy && policy->IsReachVideoLimit();
}

int TavlinAdvertising::GetWatchRewardAdsNumberToday() {
  TavlinBaseAds* policy = TLManager();
  return policy ? policy->GetWatchRewardAdsNumberToday() : 0;
}

int TavlinAdvertising::GetWatchRewardAdsLimited() {
  TavlinBaseAds* policy = TLManager();
  return policy ? policy->GetWatchRewardAdsLimited() : 0;
}

// ---- Result mappings ----------------------------------------------------------------------------

void TavlinAdvertising::RewardedMapping(Constants::AdsStatus status) {
  AdsState& s = State();
  switch (status) {
    case Constants::AdsStatus::NotAvailable:
      s.OnAdsNoReady.Emit();
      break;
    case Constants::AdsStatus::NotInternet:
      s.OnNoInternet.Emit();
      break;
    case Constants::AdsStatus::Cancel:
      s.RewardedAdSkipped.Emit();
      break;
    case Constants::AdsStatus::Completed:
      s.RewardedAdCompleted.Emit();
      break;
  }
}

void TavlinAdvertising::RewardedInterMapping(Constants::AdsStatus status) {
  // Shares the two failure signals with RewardedMapping, so a listener to those cannot tell which
  // kind of request failed; Cancel and Completed have signals of their own.
  AdsState& s = State();
  switch (status) {
    case Constants::AdsStatus::NotAvailable:
      s.OnAdsNoReady.Emit();
      break;
    case Constants::AdsStatus::NotInternet:
      s.OnNoInternet.Emit();
      break;
    case Constants::AdsStatus::Cancel:
      s.RewardedInterAdSkipped.Emit();
      break;
    case Constants::AdsStatus::Completed:
      s.RewardedInterAdCompleted.Emit();
      break;
  }
}

void TavlinAdvertising::InterstitialMapping(Constants::AdsStatus status) {
  // The status changes only the log. Each answer raises InterstitialAdCompleted, so a screen that
  // waits for it before moving on continues whether or not an advert was shown.
  if (status != Constants::AdsStatus::Completed) {
    engine::Log::Debug("***ads Invoke inter Complete");
  }
  State().InterstitialAdCompleted.Emit();
}

void TavlinAdvertising::BannerMapping(Constants::AdsStatus status, int height) {
  // Offline always gives 0, whatever height came with it, so a layout that reserves room for the
  // banner reserves none.
  State().BannerAdCompleted.Emit(status == Constants::AdsStatus::NotInternet ? 0 : height);
}

// ---- Events -------------------------------------------------------------------------------------

engine::Signal<>& TavlinAdvertising::RewardedAdCompleted() {
  return State().RewardedAdCompleted;
}
engine::Signal<>& TavlinAdvertising::RewardedAdSkipped() {
  return State().RewardedAdSkipped;
}
engine::Signal<>& TavlinAdvertising::RewardedInterAdCompleted() {
  return State().RewardedInterAdCompleted;
}
engine::Signal<>& TavlinAdvertising::RewardedInterAdSkipped() {
  return State().RewardedInterAdSkipped;
}
engine::Signal<>& TavlinAdvertising::InterstitialAdCompleted() {
  return State().InterstitialAdCompleted;
}
engine::Signal<int>& TavlinAdvertising::BannerAdCompleted() {
  return State().BannerAdCompleted;
}
engine::Signal<>& TavlinAdvertising::OnAdsNoReady() {
  return State().OnAdsNoReady;
}
engine::Signal<>& TavlinAdvertising::OnNoInternet() {
  return State().OnNoInternet;
}

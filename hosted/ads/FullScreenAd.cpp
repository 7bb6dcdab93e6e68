/*
 * Moves a full-screen ad through Idle, Loading, Loaded, Showing and Used, with a failed load going
 * back to Idle so that it can be tried again. Load and Show only schedule work, and the state is
 * checked when that work runs on the SDK's timeline. The ad must win the SDK's presentation before
 * it becomes Showing, and Dismiss or Destroy ends it.
 */
#include "hosted/ads/FullScreenAd.h"

#include "hosted/ads/AdSdk.h"

namespace hosted::ads {

FullScreenAd::FullScreenAd(std::shared_ptr<AdSdk> sdk, AdKind kind, std::string unitId)
    : sdk_(sdk), kind_(kind), unitId_(std::move(unitId)) {}

void FullScreenAd::SetHandlers(Handlers handlers) {
  std::lock_guard lock(mutex_);
  handlers_ = std::move(handlers);
}

FullScreenAd::Handlers FullScreenAd::Copy() const {
  std::lock_guard lock(mutex_);
  return handlers_;
}

void FullScreenAd::Load(const AdRequest&) {
  auto sdk = sdk_.lock();
  State expected = State::Idle;
  // Only a call that finds the ad Idle gets past this; otherwise the load is ignored and no
  // handler is called.
  if (!sdk || !state_.compare_exchange_strong(expected, State::Loading)) return;
  const double latency = sdk->KindSettings(kind_).loadLatencySeconds;
  sdk->Schedule(latency, [self = weak_from_this()] {
    auto ad = self.lock();
    // Checked before NextLoadOutcome, so an ad destroyed while loading does not use up a scripted
    // failure.
    if (!ad || ad->state_ != State::Loading) return;
    auto sdkNow = ad->sdk_.lock();
    if (!sdkNow) return;
    const auto error = sdkNow->NextLoadOutcome(ad->kind_);
    const Handlers h = ad->Copy();
    if (error) {
      ad->state_ = State::Idle;
      if (h.onFailedToLoad) h.onFailedToLoad(*error);
    } else {
      ad->state_ = State::Loaded;
      if (h.onLoaded) h.onLoaded();
    }
  });
}

void FullScreenAd::Show() {
  auto sdk = sdk_.lock();
  if (!sdk) return;
  sdk->Schedule(0, [self = weak_from_this()] {
    auto ad = self.lock();
    auto sdkNow = ad ? ad->sdk_.lock() : nullptr;
    if (!ad || !sdkNow) return;
    const Handlers h = ad->Copy();
    if (ad->state_ != State::Loaded) {
      if (h.onFailedToShow) h.onFailedToShow({AdErrorCode::NotReady, "The ad is not ready."});
      return;
    }
    // One copy of the settings serves the whole showing, so a later change does not alter its
    // countdown or reward.
    const AdKindSettings settings = sdkNow->KindSettings(ad->kind_);
    if (!sdkNow->BeginPresentation(ad, settings.durationSeconds)) {
      if (h.onFailedToShow)
        h.onFailedToShow({AdErrorCode::AlreadyShowing, "Another ad is showing."});
      return;
    }
    ad->state_ = State::Showing;
    if (h.onOpened) h.onOpened();
    if (h.onImpression) h.onImpression();
    if (h.onPaid) h.onPaid(AdValue{settings.paidValueMicros, "USD", 1});
    const bool rewarded =
        ad->kind_ == AdKind::Rewarded || ad->kind_ == AdKind::RewardedInterstitial;
    // With a duration of 5 seconds the ad dismisses itself at 2.5, and the step that grants the
    // reward is not scheduled.
    if (settings.earlyClose) {
      // The viewer leaves before the end: closed without a reward.
      sdkNow->Schedule(settings.durationSeconds / 2, [self] {
        if (auto early = self.lock()) early->Dismiss();
      });
      return;
    }
    // The end of the countdown permits closing but does not close: the ad stays Showing until
    // Dismiss or Destroy, and the reward comes before onClosed.
    sdkNow->Schedule(settings.durationSeconds, [self, rewarded, reward = settings.reward] {
      auto watched = self.lock();
      auto sdkEnd = watched ? watched->sdk_.lock() : nullptr;
      if (!watched || !sdkEnd || watched->state_ != State::Showing) return;
      sdkEnd->AllowClose();
      const Handlers end = watched->Copy();
      if (rewarded && end.onEarnedReward) end.onEarnedReward(reward);
    });
  });
}

void FullScreenAd::Dismiss() {
  State expected = State::Showing;
  // Just one caller can move Showing to Used, so onClosed runs at most once.
  if (!state_.compare_exchange_strong(expected, State::Used)) return;
  if (auto sdk = sdk_.lock()) sdk->EndPresentation();
  const Handlers h = Copy();
  if (h.onClosed) h.onClosed();
}

void FullScreenAd::Click() {
  auto sdk = sdk_.lock();
  if (!sdk || state_ != State::Showing) return;
  sdk->Schedule(0, [self = weak_from_this()] {
    auto ad = self.lock();
    if (!ad || ad->state_ != State::Showing) return;
    const Handlers h = ad->Copy();
    if (h.onClicked) h.onClicked();
  });
}

void FullScreenAd::Destroy() {
  // The exchange returns the previous state, which tells whether a presentation has to be ended.
  // Unlike Dismiss, this does not call onClosed.
  const State was = state_.exchange(State::Destroyed);
  if (was == State::Showing)
    if (auto sdk = sdk_.lock()) sdk->EndPresentation();
  ClearHandlers();
}

}  // namespace hosted::ads

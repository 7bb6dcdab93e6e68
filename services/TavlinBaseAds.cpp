/*
 * Decides when adverts may show and reports how they ended. A Show call keeps the caller's
 * callback, makes the checks its kind of advert needs and passes the request to the AdsManager
 * adapter. The adapter's events return through AdsState, possibly on another thread: listeners set
 * shared flags or post work to the main thread, and Update turns the flags into callback calls.
 * Awake must set state_ before Start subscribes. Counts, cap and gap live in the preferences and
 * so last between runs.
 */
#include "services/TavlinBaseAds.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "core/GameServices.h"
#include "core/Rounding.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/storage/Preferences.h"
#include "services/AdsManager.h"
#include "services/AdsState.h"
#include "services/Analytics.h"
#include "services/TavlinRemoteConfig.h"

namespace {

// 2050-01-01 00:00:00 UTC.
constexpr std::int64_t kStampOrigin = 2524608000;

// Stamps from GetTimeStamp fall as time passes, so the later one is the smaller. The absolute
// difference spares callers the order: 100 and 40 are 60 seconds apart either way.
std::int64_t SecondsBetween(std::int64_t a, std::int64_t b) {
  return a > b ? a - b : b - a;
}

}  // namespace

// The listeners the policy keeps on the adapter's events.
struct TavlinBaseAds::Subscriptions {
  engine::ScopedConnection rewardedVideo, banner, rewardedInter, interstitial;
  engine::ScopedConnection loadedInter, loadedRewardedVideo, loadedRewardedInter, loadedAppOpen;
};

TavlinBaseAds* TavlinBaseAds::GetInstance(engine::Engine& engine) {
  AdsState& state = AdsState::Of(engine);
  if (auto* held = state.policy.get(); held && !held->IsBeingDestroyed()) return held;
  if (auto* found = engine.FindObjectOfType<TavlinBaseAds>(true)) {
    state.policy = found;
    return found;
  }
  return nullptr;
}

void TavlinBaseAds::Awake() {
  state_ = AdsState::Shared(engine());
  if (auto* held = state_->policy.get(); held && held != this && !held->IsBeingDestroyed()) {
    // Makes Start, Update, OnApplicationPause and OnDestroy return at once, so a duplicate that
    // still receives those calls neither subscribes nor reports.
    duplicate_ = true;
    engine().Destroy(&gameObject());
    return;
  }
  state_->policy = this;
  gameObject().SetPersistent(true);
}

void TavlinBaseAds::Start() {
  if (duplicate_) return;
  ads = AdsManager::instance(engine());
  Subscribe();
  // The start counts as a showing, so the first interstitial waits out the gap too: with a gap of
  // 60, a request after 60 seconds is refused and one after 61 passes.
  state_->timeLastShowIntertitial = GetTimeStamp();
  engine().Scheduler().Start(CopyRemoteValues(), {}, this);
  engine().Scheduler().Start(ReadinessLoop(), {}, this);
  if (state_->settings.switchLogOffAtStart) engine::Log::SetEnabled(false);
}

void TavlinBaseAds::OnDestroy() {
  if (duplicate_) return;
  Unsubscribe();
  fetchSubscription_.Disconnect();
}

void TavlinBaseAds::Subscribe() {
  auto subs = std::make_shared<Subscriptions>();
  // Listeners share ownership of the flags, so one that runs while the component is being
  // destroyed still writes to live memory.
  std::shared_ptr<Flags> flags = flags_;
  std::weak_ptr<engine::MainThreadQueue> queue = engine().MainThread();
  engine::Ref<TavlinBaseAds> self(this);
  // What a listener on the SDK's thread starts runs on the main thread.
  const auto onMain = [queue, self](std::function<void(TavlinBaseAds&)> fn) {
    if (auto q = queue.lock()) {
      q->Post([self, fn = std::move(fn)] {
        // Resolved when the posted function runs, because the policy may have been destroyed since
        // the post.
        if (TavlinBaseAds* policy = self.get()) fn(*policy);
      });
    }
  };
  AdsState& s = *state_;
  // The sign of the amount decides the result: 1 sets isRewardedComplete, while 0 or less sets
  // isRewardedCancel and asks for another video. Either way the wait before app-open adverts
  // begins.
  subs->rewardedVideo = s.rewardedVideoEvent.Connect([flags, onMain](double amount) {
    if (amount > 0) {
      engine::Log::Debug("unlock item ok");
      flags->isRewardedComplete = true;
    } else {
      engine::Log::Debug("unlock item false");
      onMain([](TavlinBaseAds& policy) {
        if (AdsManager* adapter = policy.ads.get()) adapter->RequestRewardBasedVideo();
      });
      flags->isRewardedCancel = true;
    }
    onMain([](TavlinBaseAds& policy) { policy.StartAllowanceWait(); });
  });
  subs->banner = s.bannerEvent.Connect([self](float height) {
    if (TavlinBaseAds* policy = self.get()) policy->onBannerEvent(height);
  });
  subs->rewardedInter = s.rewardedInterEvent.Connect([flags, onMain](double amount) {
    if (amount > 0) {
      flags->isRewardedInterComplete = true;
    } else {
      flags->isRewardedInterCancel = true;
    }
    onMain([](TavlinBaseAds& policy) { policy.StartAllowanceWait(); });
  });
  // Listened to for the whole run rather than per showing: the end of an interstitial that
  // outlasts its 3-second guard still asks for the next load and allows app-open ads again.
  subs->interstitial = s.interstitialEvent.Connect([flags, onMain](int) {
    // The exchange lets only one of this event and the guard mark the close. If the guard fired at
    // 3 seconds and the end comes at 10, pending is already false and the callback is not called
    // again.
    if (flags->interstitialPending.exchange(false)) flags->isCloseInterstitial = true;
    onMain([](TavlinBaseAds& policy) { policy.onInterstitialEvent(); });
  });
  subs->loadedInter =
      s.loadedInterstitialEvent.Connect([flags](bool loaded) { flags->isLoadedInter = loaded; });
  subs->loadedRewardedVideo = s.loadedRewardedVideoEvent.Connect(
      [flags](bool loaded) { flags->isLoadedRewardedVideo = loaded; });
  subs->loadedRewardedInter = s.loadedRewardedInterEvent.Connect(
      [flags](bool loaded) { flags->isLoadedRewardedInter = loaded; });
  // A loaded advert starts the wait after which a resume may show it; a failed load is requested
  // again on the main thread.
  subs->loadedAppOpen = s.loadedAppOpenAdEvent.Connect([flags, onMain](bool loaded) {
    flags->isLoadedAppOpenAds = loaded;
    if (loaded) {
      onMain([](TavlinBaseAds& policy) { policy.StartAllowanceWait(); });
    } else {
      onMain([](TavlinBaseAds& policy) {
        if (AdsManager* adapter = policy.ads.get()) adapter->RequestAndLoadAppOpenAd();
      });
    }
  });
  subscriptions_ = std::move(subs);
}

void TavlinBaseAds::Unsubscribe() {
  subscriptions_.reset();  // its connections disconnect
}

// ---- Time, stores and remote values
// --------------------------------------------------------------

std::int64_t TavlinBaseAds::GetTimeStamp() const {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(engine().Time().UtcNow().time_since_epoch())
          .count();
  return kStampOrigin - now;
}

// Packs the date into one number: month 3 and day 5 add 305 to the year times 10000. Local time
// makes the daily count roll over at the player's midnight.
int TavlinBaseAds::Today() const {
  using namespace std::chrono;
  const year_month_day date{floor<days>(engine().Time().LocalNow())};
  return static_cast<int>(date.year()) * 10000 + static_cast<int>(unsigned{date.month()}) * 100 +
         static_cast<int>(unsigned{date.day()});
}

float TavlinBaseAds::DurationShowInterstitial() const {
  return GameServices::Prefs().GetFloat(kDurationKey, kDefaultDuration);
}

void TavlinBaseAds::SetDurationShowInterstitial(float seconds) {
  GameServices::Prefs().SetFloat(kDurationKey, seconds);
}

int TavlinBaseAds::LimitedRewardedAdsNo() {
  return GameServices::Prefs().GetInt(kLimitKey, kDefaultLimit);
}

void TavlinBaseAds::SetLimitedRewardedAdsNo(int count) {
  GameServices::Prefs().SetInt(kLimitKey, count);
}

// Returns the count including this showing, for the milestone test: a missing key gives 1, a
// stored 9 gives 10, and a negative value starts again at 1.
int TavlinBaseAds::NextCount(const char* key) {
  engine::Preferences& prefs = GameServices::Prefs();
  const std::int32_t stored = prefs.GetInt(key, 0);
  // A lifetime count stops at the largest int rather than wrapping to a negative one.
  const std::int32_t n = stored < 0 ? 1 : stored == INT32_MAX ? stored : stored + 1;
  prefs.SetInt(key, n);
  return n;
}

engine::Routine TavlinBaseAds::CopyRemoteValues() {
  while (!TavlinRemoteConfig::GetInstance(engine())) co_await engine::Wait(1.0);
  // A fetch that has already finished would not raise the event for a listener added now, so its
  // values are copied at once. Otherwise each later successful fetch copies them, until OnDestroy
  // disconnects.
  if (TavlinRemoteConfig::IsFetched(engine())) {
    LoadRemoteConfig();
    co_return;
  }
  // The fetch reports on the main thread; the copy writes the preference store there.
  engine::Ref<TavlinBaseAds> self(this);
  fetchSubscription_ = state_->onFetchSuccessful.Connect([self] {
    if (TavlinBaseAds* policy = self.get()) policy->LoadRemoteConfig();
  });
}

void TavlinBaseAds::LoadRemoteConfig() {
  TavlinRemoteConfig* config = TavlinRemoteConfig::GetInstance(engine());
  if (!config) return;
  // Remote values are outside input: a negative cap or gap is refused and the stored one kept.
  const int limit = config->GetIntConfig("adsLimitNumber", kDefaultLimit);
  // Zero is accepted: a cap of 0 makes IsReachVideoLimit true from the first video, since 0 >= 0.
  // A gap of 0 below still refuses a second interstitial within the same second.
  if (limit >= 0) {
    SetLimitedRewardedAdsNo(limit);
  } else {
    engine::Log::Warningf("[TavlinBaseAds] refusing the remote rewarded cap {}", limit);
  }
  const int gap = config->GetIntConfig("adsShowDuaration", static_cast<int>(kDefaultDuration));
  if (gap >= 0) {
    SetDurationShowInterstitial(static_cast<float>(gap));
  } else {
    engine::Log::Warningf("[TavlinBaseAds] refusing the remote interstitial gap {}", gap);
  }
}

engine::Routine TavlinBaseAds::ReadinessLoop() {
  while (true) {
    co_await engine::Wait(kReadinessSeconds);
    // The queries do more than feed the log: each requests a load when nothing is loaded, so this
    // loop keeps interstitials and rewarded videos being asked for.
    if (IsInterstitialAdReady()) engine::Log::Debug("ads Inter ready");
    if (IsRewardedAdReady()) engine::Log::Debug("ads video ready");
  }
}

bool TavlinBaseAds::Online() const {
  const auto& network = GameServices::Device().network;
  // A device without a network service counts as online.
  return !network || network->IsReachable();
}

bool TavlinBaseAds::isFoundAds() {
  // Answers whether the adapter was known before the call. A lookup made here serves the next
  // request; this one still gets false and takes the path for no advert.
  if (ads) return true;
  ads = AdsManager::instance(engine());
  return false;
}

// ---- Readiness ----------------------------------------------------------------------------------

bool TavlinBaseAds::IsInterstitialAdReady() {
  // Read once, so the answer and the decision to load agree even if a load event changes the flag
  // in between. A load requested here shows up only in a later query.
  const bool loaded = flags_->isLoadedInter;
  if (!loaded) {
    if (AdsManager* adapter = ads.get()) adapter->RequestInterstitial();
  }
  return loaded;
}

bool TavlinBaseAds::IsRewardedAdReady() {
  const bool loaded = flags_->isLoadedRewardedVideo;
  if (!loaded) {
    if (AdsManager* adapter = ads.get()) {
      adapter->SetNumberOfRewardedAdFail(0);
      adapter->RequestRewardBasedVideo();
    }
  }
  return loaded;
}

bool TavlinBaseAds::IsRewardedInterAdReady() {
  const bool loaded = flags_->isLoadedRewardedInter;
  if (!loaded) {
    if (AdsManager* adapter = ads.get()) adapter->RequestAndLoadRewardedInterstitialAd();
  }
  return loaded;
}

bool TavlinBaseAds::IsAppOpenAdReady() {
  const bool loaded = flags_->isLoadedAppOpenAds;
  if (!loaded) {
    if (AdsManager* adapter = ads.get()) adapter->RequestAndLoadAppOpenAd();
  }
  return loaded;
}

void TavlinBaseAds::SetInterstitialAdReady(bool value) {
  flags_->isLoadedInter = value;
}
void TavlinBaseAds::SetRewardedAdReady(bool value) {
  flags_->isLoadedRewardedVideo = value;
}
void TavlinBaseAds::SetRewardedInterAdReady(bool value) {
  flags_->isLoadedRewardedInter = value;
}
void TavlinBaseAds::SetAppOpenAdReady(bool value) {
  flags_->isLoadedAppOpenAds = value;
}

// ---- Interstitial -------------------------------------------------------------------------------

void TavlinBaseAds::ShowInterstitialAd(Callback callback, std::string_view reason) {
  InterAdsCallback = std::move(callback);
  // Called before the gap test, so even a refused request gets a load under way when none is
  // ready.
  if (IsInterstitialAdReady()) engine::Log::Debug("ads inter ready");
  const std::int64_t elapsed = SecondsBetween(GetTimeStamp(), state_->timeLastShowIntertitial);
  // The gap must be exceeded, not just reached: with a gap of 30, 30 seconds is too soon and 31 is
  // enough. Completed lets the caller carry on as if an advert had ended.
  if (static_cast<double>(DurationShowInterstitial()) >= static_cast<double>(elapsed)) {
    engine::Log::Debug("time < duration show ads. Not show");
    if (InterAdsCallback) InterAdsCallback(Constants::AdsStatus::Completed);
    return;
  }
  if (isFoundAds() && flags_->isLoadedInter) {
    const int n = NextCount(kInterShownKey);
    if (IsMilestone(n, 10)) Analytics::LogEvent("AdsInter_at_" + std::to_string(n));
    Analytics::LogEvent("AdsInter_" + std::string(reason));
    Analytics::LogEvent("AdsInter");
    state_->timeLastShowIntertitial = GetTimeStamp();
    // An earlier interstitial's guard or close flag could end this one too soon, so both are
    // cleared first. Pending is set before ShowInterstitial, so that an end reported immediately
    // is not missed.
    guard_.Cancel();
    flags_->isCloseInterstitial = false;
    flags_->interstitialPending = true;
    // An interstitial that never reports its end counts as ended after the guard.
    std::shared_ptr<Flags> flags = flags_;
    guard_ = engine().Scheduler().Delay(
        kInterstitialGuardSeconds,
        [flags] {
          if (flags->interstitialPending.exchange(false)) flags->isCloseInterstitial = true;
        },
        {}, this);
    ads->ShowInterstitial();
    // Keeps the return from this advert from opening an app-open one; the end event starts the
    // wait that lifts the block.
    isAllowShowAppOpenAds_ = false;
    return;
  }
  // Reached when nothing is loaded or the adapter was only just found. With no adapter at all, the
  // answer below is Completed instead.
  if (AdsManager* adapter = ads.get()) {
    adapter->RequestInterstitial();
    Analytics::LogEvent("AdsInterError");
    if (InterAdsCallback) InterAdsCallback(Constants::AdsStatus::NotAvailable);
    return;
  }
  engine::Log::Debug("AdsInter null");
  if (InterAdsCallback) InterAdsCallback(Constants::AdsStatus::Completed);
}

void TavlinBaseAds::onInterstitialEvent() {
  if (!IsInterstitialAdReady()) engine::Log::Debug("load inter ads");
  StartAllowanceWait();
}

// ---- Rewarded -----------------------------------------------------------------------------------

void TavlinBaseAds::ShowRewardedAd(Callback callback, std::string_view reason) {
  // A second request while a video plays is refused and changes nothing: the video on screen
  // reports to the callback already kept, and is neither counted again nor reloaded.
  if (AdsManager* adapter = ads.get(); adapter && adapter->marks().is_showing_rewarded_video) {
    engine::Log::Debug("ads video already showing");
    return;
  }
  RewardAdsCallback = std::move(callback);
  if (isFoundAds() && IsRewardedAdReady()) {
    const int n = NextCount(kVideoShownKey);
    if (IsMilestone(n, 10)) Analytics::LogEvent("AdsVideo_at_" + std::to_string(n));
    Analytics::LogEvent("AdsVideo_" + std::string(reason));
    ads->ShowRewardBasedVideo();
    isAllowShowAppOpenAds_ = false;
    return;
  }
  // Tested only after the attempt to show, so a video already loaded plays even offline. Offline
  // takes precedence over NotAvailable, which lets the facade raise OnNoInternet.
  if (!Online()) {
    if (RewardAdsCallback) RewardAdsCallback(Constants::AdsStatus::NotInternet);
    return;
  }
  if (AdsManager* adapter = ads.get()) {
    adapter->RequestRewardBasedVideo();
    Analytics::LogEvent("AdsVideoError");
  }
  // Without an adapter the caller still hears that no ad is there, rather than waiting on.
  if (RewardAdsCallback) RewardAdsCallback(Constants::AdsStatus::NotAvailable);
}

void TavlinBaseAds::ShowRewardedInterAds(Callback callback, std::string_view reason) {
  RewardInterAdsCallback = std::move(callback);
  if (isFoundAds() && IsRewardedInterAdReady()) {
    const int n = NextCount(kVideoInterShownKey);
    if (IsMilestone(n, 10)) Analytics::LogEvent("AdsVideoInter_at_" + std::to_string(n));
    Analytics::LogEvent("AdsVideoInter_" + std::string(reason));
    ads->ShowRewardedInterstitialAd();
    isAllowShowAppOpenAds_ = false;
    return;
  }
  if (!Online()) {
    if (RewardInterAdsCallback) RewardInterAdsCallback(Constants::AdsStatus::NotInternet);
    return;
  }
  if (AdsManager* adapter = ads.get()) {
    adapter->RequestAndLoadRewardedInterstitialAd();
    Analytics::LogEvent("AdsVideoInterError");
  }
  if (RewardInterAdsCallback) RewardInterAdsCallback(Constants::AdsStatus::NotAvailable);
}

// ---- Per-frame step -----------------------------------------------------------------------------

void TavlinBaseAds::Update() {
  if (duplicate_) return;
  Flags& f = *flags_;
  // Each exchange reads and clears a flag in one step, so a result set on another thread is
  // reported once. The reward flags are cleared even when no callback is kept, so an old result
  // cannot reach a later callback.
  if (f.isCloseInterstitial.exchange(false)) {
    guard_.Cancel();
    engine().Scheduler().Start(CallInterstitialNextFrame(), {}, this);
  }
  if (f.isRewardedComplete.exchange(false) && RewardAdsCallback) {
    RewardAdsCallback(Constants::AdsStatus::Completed);
  }
  if (f.isRewardedCancel.exchange(false) && RewardAdsCallback) {
    RewardAdsCallback(Constants::AdsStatus::Cancel);
  }
  if (f.isRewardedInterComplete.exchange(false) && RewardInterAdsCallback) {
    RewardInterAdsCallback(Constants::AdsStatus::Completed);
  }
  if (f.isRewardedInterCancel.exchange(false) && RewardInterAdsCallback) {
    RewardInterAdsCallback(Constants::AdsStatus::Cancel);
  }
}

engine::Routine TavlinBaseAds::CallInterstitialNextFrame() {
  co_await engine::NextFrame();
  // The answer is the same whether the advert reported its end or the guard ran out.
  if (InterAdsCallback) InterAdsCallback(Constants::AdsStatus::Completed);
}

// ---- Banner and native --------------------------------------------------------------------------

void TavlinBaseAds::ShowBannerAd(BannerCallback callback, std::string_view reason,
                                 hosted::ads::AdPosition position) {
  engine::Log::Debug("ShowBannerAds");
  BannerAdsCallback = std::move(callback);
  if (!Online()) {
    if (BannerAdsCallback) BannerAdsCallback(Constants::AdsStatus::NotInternet, 0);
    return;
  }
  if (AdsManager* adapter = ads.get()) {
    Analytics::LogEvent("adsBanner_" + std::string(reason));
    adapter->ShowBanner(position);
  }
}

void TavlinBaseAds::onBannerEvent(float height) {
  // The callback is kept after use, so each banner event passes on its height, also when a banner
  // reports more than once.
  if (!BannerAdsCallback) return;
  BannerAdsCallback(Constants::AdsStatus::Completed,
                    static_cast<int>(Rounding::RoundHalfEven(static_cast<double>(height), 0)));
}

void TavlinBaseAds::HideBannerAd() {
  if (AdsManager* adapter = ads.get()) adapter->hideBanner();
}

void TavlinBaseAds::DestroyBannerAd() {
  if (AdsManager* adapter = ads.get()) adapter->destroyBanner();
}

void TavlinBaseAds::ShowNativeAd(std::string_view reason) {
  engine::Log::Debug("** Show Native Ads at Tavlin TavlinBase Ads 1");
  AdsManager* adapter = ads.get();
  if (!adapter) return;
  engine::Log::Debug("** Show Native Ads at Tavlin TavlinBase Ads");
  Analytics::LogEvent("adsNative_" + std::string(reason));
  adapter->ShowNativeAd();
}

// ---- App-open -----------------------------------------------------------------------------------

void TavlinBaseAds::StartAllowanceWait() {
  // Until this delay has passed, OnApplicationPause shows no app-open advert.
  engine().Scheduler().Delay(
      kAppOpenAllowanceSeconds, [this] { isAllowShowAppOpenAds_ = true; }, {}, this);
}

void TavlinBaseAds::OnApplicationPause(bool paused) {
  if (duplicate_) return;
  if (paused) {
    lastTimePause = GetTimeStamp();
    return;
  }
  // Asked before the other tests, so a resume requests a missing advert even when none may be
  // shown yet.
  const bool ready = IsAppOpenAdReady();
  if (!ready || !isAllowShowAppOpenAds_) return;
  // Reaching the minimum is enough: if it were 10, 9 seconds away would show nothing and 10 would.
  if (SecondsBetween(GetTimeStamp(), lastTimePause) < kMinBackgroundSeconds) return;
  const int n = NextCount(kAppOpenShownKey);
  if (IsMilestone(n, 5)) Analytics::LogEvent("AdsAppOpen_at_" + std::to_string(n));
  if (AdsManager* adapter = ads.get()) adapter->ShowAppOpenAd();
  isAllowShowAppOpenAds_ = false;
}

// ---- Daily cap of rewarded videos ---------------------------------------------------------------

void TavlinBaseAds::IncreaseWatchRewardVideoSuccessful() {
  engine::Log::Debug("IncreaseWatchRewardVideoSuccessful");
  engine::Preferences& prefs = GameServices::Prefs();
  const int today = Today();
  // The count belongs to the day stored beside it. With 4 stored for an earlier day, this video
  // makes it 1, not 5.
  if (prefs.GetInt(kWatchedDayKey, 0) != today) {
    prefs.SetInt(kWatchedTodayKey, 1);
    prefs.SetInt(kWatchedDayKey, today);
    return;
  }
  const std::int32_t count = prefs.GetInt(kWatchedTodayKey, 0);
  prefs.SetInt(kWatchedTodayKey, count == INT32_MAX ? count : count + 1);
}

bool TavlinBaseAds::IsReachVideoLimit() {
  engine::Preferences& prefs = GameServices::Prefs();
  const int today = Today();
  // Rolls over to 0, not 1, because asking is not watching; an earlier day's full count then does
  // not block today. With a cap of 5, counts 0 to 4 give false and 5 gives true.
  if (prefs.GetInt(kWatchedDayKey, 0) != today) {
    prefs.SetInt(kWatchedTodayKey, 0);
    prefs.SetInt(kWatchedDayKey, today);
  }
  return GetWatchRewardAdsNumberToday() >= LimitedRewardedAdsNo();
}

int TavlinBaseAds::GetWatchRewardAdsNumberToday() const {
  // Reads the stored number without checking its day; the roll-over happens in the two methods
  // above.
  return GameServices::Prefs().GetInt(kWatchedTodayKey, 0);
}

int TavlinBaseAds::GetWatchRewardAdsLimited() const {
  return LimitedRewardedAdsNo();
}

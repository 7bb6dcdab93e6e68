/*
 * Decides from settings how ad loads turn out, runs delayed work on a timeline and tracks the
 * full-screen ad on show. Timeline entries run on a worker thread, or inside Advance in
 * deterministic mode; the app pause callbacks wait in a queue until RunMainThreadActions is
 * called. A presentation goes from BeginPresentation through AllowClose and CloseFullScreen to
 * EndPresentation. mutex_ may be held while the timeline's mutex is taken, so code holding the
 * timeline's mutex must not take mutex_.
 */
#include "hosted/ads/AdSdk.h"

#include <cmath>

#include "base/Log.h"
#include "hosted/ads/BannerView.h"
#include "hosted/ads/FullScreenAd.h"
#include "hosted/ads/NativeAd.h"

namespace hosted::ads {

const char* AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Rewarded:
      return "rewarded";
    case AdKind::RewardedInterstitial:
      return "rewarded interstitial";
    case AdKind::AppOpen:
      return "app open";
    case AdKind::Native:
      return "native";
  }
  return "unknown";
}

// Held by shared pointer so that the worker thread can outlive the SDK object.
struct AdSdk::Timeline {
  struct Timed {
    double due;
    std::uint64_t seq;
    std::function<void()> fn;
    // std::greater turns the heap around, so the earliest entry is on top; entries due at the same
    // moment run in the order they were pushed.
    bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };

  explicit Timeline(bool manualTime)
      : manual(manualTime), start(std::chrono::steady_clock::now()) {}

  double NowLocked() const {
    if (manual) return manualNow;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double Now() const {
    std::lock_guard lock(mutex);
    return NowLocked();
  }
  void Push(double delay, std::function<void()> fn) {
    {
      std::lock_guard lock(mutex);
      queue.push(Timed{NowLocked() + std::max(0.0, delay), nextSeq++, std::move(fn)});
    }
    wake.notify_all();
  }
  // Takes the next entry due by `limit` (or by now); null when there is none.
  std::function<void()> TakeDue(std::unique_lock<std::mutex>& lock, double limit) {
    (void)lock;
    if (queue.empty() || queue.top().due > limit) return nullptr;
    // top() is const, but moving out only fn leaves due and seq, and so the heap order, intact for
    // pop().
    auto fn = std::move(const_cast<Timed&>(queue.top()).fn);
    // The manual clock steps to the entry's due time, so delays pushed by its callback count from
    // there: in Advance(5) from 0, an entry due at 2 that pushes a delay of 1 gets 3 and still
    // runs.
    if (manual) manualNow = std::max(manualNow, queue.top().due);
    queue.pop();
    return fn;
  }
  static void Run(std::shared_ptr<Timeline> self) {
    std::unique_lock lock(self->mutex);
    while (!self->stopping) {
      if (self->queue.empty()) {
        self->wake.wait(lock);
        continue;
      }
      const double wait = self->queue.top().due - self->NowLocked();
      if (wait > 0) {
        // A push or a stop ends this wait early, and the loop then looks at the top of the queue
        // again, as an earlier entry may have arrived.
        self->wake.wait_for(lock, std::chrono::duration<double>(wait));
        continue;
      }
      auto fn = self->TakeDue(lock, self->NowLocked());
      // Callbacks run unlocked because they may push entries or read the time, which take this
      // same mutex.
      lock.unlock();
      if (fn) fn();
      fn = nullptr;  // release what the entry held before taking the lock again
      lock.lock();
    }
  }

  const bool manual;
  const std::chrono::steady_clock::time_point start;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::priority_queue<Timed, std::vector<Timed>, std::greater<>> queue;
  std::uint64_t nextSeq = 0;
  double manualNow = 0;
  bool stopping = false;
};

std::shared_ptr<AdSdk> AdSdk::Create(AdSdkSettings settings) {
  std::shared_ptr<AdSdk> sdk(new AdSdk(std::move(settings)));
  if (!sdk->settings_.deterministic) sdk->thread_ = std::thread(&Timeline::Run, sdk->timeline_);
  return sdk;
}

AdSdk::AdSdk(AdSdkSettings settings)
    : settings_(std::move(settings)),
      timeline_(std::make_shared<Timeline>(settings_.deterministic)) {}

AdSdk::~AdSdk() {
  {
    std::lock_guard lock(timeline_->mutex);
    // Set under the mutex so the worker cannot miss the wake-up between testing the flag and
    // waiting. Entries still queued are not run.
    timeline_->stopping = true;
  }
  timeline_->wake.notify_all();
  if (!thread_.joinable()) return;
  // Released from inside a notification: the thread ends by itself, owning the timeline.
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    thread_.join();
}

double AdSdk::NowSeconds() const {
  return timeline_->Now();
}

void AdSdk::Schedule(double delaySeconds, std::function<void()> fn) {
  timeline_->Push(delaySeconds, std::move(fn));
}

void AdSdk::Advance(double seconds) {
  if (!settings_.deterministic) return;
  std::unique_lock lock(timeline_->mutex);
  const double target = timeline_->manualNow + std::max(0.0, seconds);
  while (auto fn = timeline_->TakeDue(lock, target)) {
    lock.unlock();
    fn();
    fn = nullptr;
    lock.lock();
  }
  // Covers the time left after the last entry, or all of it when none was due.
  timeline_->manualNow = target;
}

void AdSdk::Initialize(std::function<void()> done) {
  // The weak handle keeps a pending initialisation from holding the SDK alive; if the SDK is gone
  // by then, done is not called.
  Schedule(settings_.initLatencySeconds, [self = weak_from_this(), done = std::move(done)] {
    auto sdk = self.lock();
    if (!sdk) return;
    {
      std::lock_guard lock(sdk->mutex_);
      sdk->initialized_ = true;
    }
    if (done) done();
  });
}

bool AdSdk::IsInitialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

void AdSdk::SetRequestConfiguration(RequestConfiguration configuration) {
  std::lock_guard lock(mutex_);
  requestConfiguration_ = std::move(configuration);
}

RequestConfiguration AdSdk::GetRequestConfiguration() const {
  std::lock_guard lock(mutex_);
  return requestConfiguration_;
}

void AdSdk::SetAppPauseOnBackground(bool pause) {
  std::lock_guard lock(mutex_);
  pauseOnBackground_ = pause;
}

void AdSdk::SetKindSettings(AdKind kind, AdKindSettings settings) {
  std::lock_guard lock(mutex_);
  settings_.kinds[static_cast<size_t>(kind)] = std::move(settings);
}

AdKindSettings AdSdk::KindSettings(AdKind kind) const {
  std::lock_guard lock(mutex_);
  return settings_.kinds[static_cast<size_t>(kind)];
}

bool AdSdk::Online() const {
  return !settings_.isOnline || settings_.isOnline();
}

std::optional<AdError> AdSdk::NextLoadOutcome(AdKind kind) {
  // Checked before the failure count, so loads tried offline or before initialisation do not use
  // up failFirstLoads. With failFirstLoads 2 and fill on, the next two loads fail and the third
  // succeeds.
  if (!Online()) return AdError{AdErrorCode::NetworkError, "The device is offline."};
  std::lock_guard lock(mutex_);
  if (!initialized_) return AdError{AdErrorCode::NotInitialized, "The SDK is not initialised."};
  auto& k = settings_.kinds[static_cast<size_t>(kind)];
  if (k.failFirstLoads > 0) {
    --k.failFirstLoads;
    return AdError{k.failureCode, k.failureMessage};
  }
  if (!k.fill) return AdError{k.failureCode, k.failureMessage};
  return std::nullopt;
}

std::shared_ptr<BannerView> AdSdk::CreateBanner(const std::string& unitId, AdPosition position) {
  return std::make_shared<BannerView>(shared_from_this(), unitId, position);
}

std::shared_ptr<FullScreenAd> AdSdk::CreateFullScreenAd(AdKind kind, const std::string& unitId) {
  if (kind == AdKind::Banner || kind == AdKind::Native) {
    base::Log::Errorf("[AdSdk] a {} ad is not a full-screen ad", AdKindName(kind));
    kind = AdKind::Interstitial;
  }
  return std::make_shared<FullScreenAd>(shared_from_this(), kind, unitId);
}

std::shared_ptr<AdLoader> AdSdk::CreateNativeAdLoader(const std::string& unitId) {
  return std::make_shared<AdLoader>(shared_from_this(), unitId);
}

bool AdSdk::BeginPresentation(const std::shared_ptr<FullScreenAd>& ad, double duration) {
  {
    std::lock_guard lock(mutex_);
    // Only a weak reference is kept, so an ad destroyed while showing does not block the next one.
    if (showing_ && !showing_->ad.expired()) return false;
    showing_ = Showing{ad, ad->Kind(), NowSeconds() + duration, false};
  }
  PostToMainThread([self = weak_from_this()] {
    if (auto sdk = self.lock(); sdk && sdk->settings_.onAppPause) sdk->settings_.onAppPause(true);
  });
  return true;
}

void AdSdk::AllowClose() {
  std::lock_guard lock(mutex_);
  if (showing_) showing_->canClose = true;
}

void AdSdk::EndPresentation() {
  {
    std::lock_guard lock(mutex_);
    // A repeated call stops here, so the resume callback is posted once per presentation.
    if (!showing_) return;
    showing_.reset();
  }
  PostToMainThread([self = weak_from_this()] {
    if (auto sdk = self.lock(); sdk && sdk->settings_.onAppPause) sdk->settings_.onAppPause(false);
  });
}

std::optional<FullScreenPresentation> AdSdk::Presentation() const {
  std::lock_guard lock(mutex_);
  if (!showing_) return std::nullopt;
  FullScreenPresentation p;
  p.kind = showing_->kind;
  p.canClose = showing_->canClose;
  // Rounded up, so 2.1 seconds left reads as 3. Once time has run out it stays 0, but closing
  // still waits for AllowClose.
  p.secondsLeft =
      p.canClose ? 0 : static_cast<int>(std::ceil(std::max(0.0, showing_->endsAt - NowSeconds())));
  return p;
}

bool AdSdk::CloseFullScreen() {
  std::shared_ptr<FullScreenAd> ad;
  {
    std::lock_guard lock(mutex_);
    if (!showing_ || !showing_->canClose) return false;
    ad = showing_->ad.lock();
  }
  if (!ad) {
    EndPresentation();
    return true;
  }
  // Dismissal runs as a timeline entry, not inside this call, and the captured pointer keeps the
  // ad alive until then.
  Schedule(0, [ad] { ad->Dismiss(); });
  return true;
}

void AdSdk::PostToMainThread(std::function<void()> action) {
  std::lock_guard lock(mainMutex_);
  mainActions_.push_back(std::move(action));
}

void AdSdk::RunMainThreadActions() {
  std::vector<std::function<void()>> actions;
  {
    // Swapping the list out lets actions post more without deadlock; those wait for the next call.
    std::lock_guard lock(mainMutex_);
    actions.swap(mainActions_);
  }
  for (auto& action : actions) action();
}

}  // namespace hosted::ads

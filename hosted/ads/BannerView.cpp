/*
 * Runs a banner's loads and taps as work scheduled on the SDK's timeline and reports the results
 * through handlers. The scheduled callbacks hold weak pointers, so a banner or SDK released in the
 * meantime ends them quietly. The state flags are atomic, while the mutex guards just the
 * handlers, which are copied out before they are called.
 */
#include "hosted/ads/BannerView.h"

#include "hosted/ads/AdSdk.h"

namespace hosted::ads {

BannerView::BannerView(std::shared_ptr<AdSdk> sdk, std::string unitId, AdPosition position)
    : sdk_(sdk),
      unitId_(std::move(unitId)),
      position_(position),
      widthPixels_(sdk->BannerWidthDp() * sdk->PixelsPerDp()),
      heightPixels_(sdk->BannerHeightDp() * sdk->PixelsPerDp()) {}

void BannerView::SetHandlers(Handlers handlers) {
  std::lock_guard lock(mutex_);
  handlers_ = std::move(handlers);
}

BannerView::Handlers BannerView::Copy() const {
  std::lock_guard lock(mutex_);
  return handlers_;
}

float BannerView::GetHeightInPixels() const {
  return heightPixels_;
}
float BannerView::GetWidthInPixels() const {
  return widthPixels_;
}

void BannerView::Load(const AdRequest&) {
  auto sdk = sdk_.lock();
  // The exchange comes last, so a refused call leaves loading_ alone; a second Load while one is
  // pending is dropped.
  if (!sdk || destroyed_ || loading_.exchange(true)) return;
  sdk->Schedule(sdk->KindSettings(AdKind::Banner).loadLatencySeconds, [self = weak_from_this()] {
    auto banner = self.lock();
    auto sdkNow = banner ? banner->sdk_.lock() : nullptr;
    if (!banner || !sdkNow || banner->destroyed_) return;
    banner->loading_ = false;
    const auto error = sdkNow->NextLoadOutcome(AdKind::Banner);
    const Handlers h = banner->Copy();
    // A failed reload leaves loaded_ as it was, so a banner loaded earlier stays visible.
    if (error) {
      if (h.onFailedToLoad) h.onFailedToLoad(*error);
      return;
    }
    banner->loaded_ = true;
    if (h.onLoaded) h.onLoaded();
    if (h.onPaid) h.onPaid(AdValue{sdkNow->KindSettings(AdKind::Banner).paidValueMicros, "USD", 1});
  });
}

void BannerView::Show() {
  visible_ = true;
}
void BannerView::Hide() {
  visible_ = false;
}

void BannerView::Destroy() {
  destroyed_ = true;
  loaded_ = false;
  SetHandlers({});
}

void BannerView::Click() {
  auto sdk = sdk_.lock();
  if (!sdk || !IsVisible()) return;
  sdk->Schedule(0, [self = weak_from_this()] {
    auto banner = self.lock();
    // Checked again because Hide or Destroy may have run since the tap was scheduled.
    if (!banner || !banner->IsVisible()) return;
    const Handlers h = banner->Copy();
    if (h.onOpened) h.onOpened();
    if (h.onClosed) h.onClosed();
  });
}

}  // namespace hosted::ads

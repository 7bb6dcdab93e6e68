/*
 * Creates native ads with drawn pictures and turns loads, taps and impressions into handler calls
 * on the SDK's timeline. AdLoader takes the outcome once the load delay is over and passes a new
 * NativeAd, with its paid value fixed at that moment, to the loaded handler. Handlers are copied
 * under the mutex and called after it is released, so they may set handlers on the same object
 * without deadlock.
 */
#include "hosted/ads/NativeAd.h"

#include "hosted/ads/AdSdk.h"

namespace hosted::ads {
namespace {

// A square of one colour with a lighter disc in it: the SDK's own drawn pictures.
AdPicture Draw(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  AdPicture p{size, size, std::vector<std::uint8_t>(static_cast<size_t>(size * size * 4))};
  // For size 64 the centre is 31.5 and the radius 22.4; the half-pixel centre keeps the disc
  // symmetric when the size is even.
  const float c = (size - 1) / 2.0f, radius = size * 0.35f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool disc = (x - c) * (x - c) + (y - c) * (y - c) <= radius * radius;
      auto* px = &p.rgba[static_cast<size_t>((y * size + x) * 4)];
      // Halving before adding 127 keeps the result in a byte: 40 becomes 147, and 255 would become
      // 254.
      px[0] = disc ? static_cast<std::uint8_t>(r / 2 + 127) : r;
      px[1] = disc ? static_cast<std::uint8_t>(g / 2 + 127) : g;
      px[2] = disc ? static_cast<std::uint8_t>(b / 2 + 127) : b;
      px[3] = 255;
    }
  }
  return p;
}

}  // namespace

NativeAd::NativeAd(std::shared_ptr<AdSdk> sdk, std::int64_t paidValueMicros)
    : sdk_(sdk),
      paidValueMicros_(paidValueMicros),
      icon_(Draw(64, 40, 140, 90)),
      adChoices_(Draw(16, 60, 120, 200)) {}

void NativeAd::SetOnClicked(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  onClicked_ = std::move(handler);
}

void NativeAd::SetOnPaid(std::function<void(const AdValue&)> handler) {
  std::lock_guard lock(mutex_);
  onPaid_ = std::move(handler);
}

void NativeAd::RegisterClickable(const std::string& part) {
  std::lock_guard lock(mutex_);
  clickable_.insert(part);
}

bool NativeAd::Tap(const std::string& part) {
  auto sdk = sdk_.lock();
  {
    std::lock_guard lock(mutex_);
    if (!sdk || !clickable_.contains(part)) return false;
  }
  sdk->Schedule(0, [self = weak_from_this()] {
    auto ad = self.lock();
    if (!ad) return;
    std::function<void()> handler;
    {
      std::lock_guard lock(ad->mutex_);
      handler = ad->onClicked_;
    }
    if (handler) handler();
  });
  // True means the click was scheduled, even if no click handler is set.
  return true;
}

void NativeAd::RecordImpression() {
  auto sdk = sdk_.lock();
  // The flag is set only once the SDK is known to exist, and later calls then stop here. The paid
  // handler is read when the scheduled work runs, so one set after that misses this impression.
  if (!sdk || impression_.exchange(true)) return;
  sdk->Schedule(0, [self = weak_from_this()] {
    auto ad = self.lock();
    if (!ad) return;
    std::function<void(const AdValue&)> handler;
    {
      std::lock_guard lock(ad->mutex_);
      handler = ad->onPaid_;
    }
    if (handler) handler(AdValue{ad->paidValueMicros_, "USD", 1});
  });
}

AdLoader::AdLoader(std::shared_ptr<AdSdk> sdk, std::string unitId)
    : sdk_(sdk), unitId_(std::move(unitId)) {}

void AdLoader::SetOnLoaded(std::function<void(std::shared_ptr<NativeAd>)> handler) {
  std::lock_guard lock(mutex_);
  onLoaded_ = std::move(handler);
}

void AdLoader::SetOnFailedToLoad(std::function<void(const AdError&)> handler) {
  std::lock_guard lock(mutex_);
  onFailed_ = std::move(handler);
}

void AdLoader::Load(const AdRequest&) {
  auto sdk = sdk_.lock();
  if (!sdk) return;
  // Pending loads are not merged: two quick calls schedule two loads, and each takes its own
  // outcome.
  sdk->Schedule(sdk->KindSettings(AdKind::Native).loadLatencySeconds, [self = weak_from_this()] {
    auto loader = self.lock();
    auto sdkNow = loader ? loader->sdk_.lock() : nullptr;
    if (!loader || !sdkNow) return;
    const auto error = sdkNow->NextLoadOutcome(AdKind::Native);
    std::function<void(std::shared_ptr<NativeAd>)> loaded;
    std::function<void(const AdError&)> failed;
    {
      std::lock_guard lock(loader->mutex_);
      loaded = loader->onLoaded_;
      failed = loader->onFailed_;
    }
    if (error) {
      if (failed) failed(*error);
    } else if (loaded) {
      // The loader keeps no reference to the ad, so the handler must store the pointer or the ad
      // is destroyed when the call ends.
      loaded(
          std::make_shared<NativeAd>(sdkNow, sdkNow->KindSettings(AdKind::Native).paidValueMicros));
    }
  });
}

}  // namespace hosted::ads

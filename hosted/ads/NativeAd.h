#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "hosted/ads/AdTypes.h"

namespace hosted::ads {

class AdSdk;

// A loaded native ad: pictures and texts the app lays out in its own panel. Taps on the parts
// the app registered count as ad clicks. Handlers are called on the SDK's thread.
class NativeAd : public std::enable_shared_from_this<NativeAd> {
 public:
  NativeAd(std::shared_ptr<AdSdk> sdk, std::int64_t paidValueMicros);

  const AdPicture& Icon() const { return icon_; }
  const AdPicture& AdChoices() const { return adChoices_; }
  const std::string& Headline() const { return headline_; }
  const std::string& Advertiser() const { return advertiser_; }
  const std::string& CallToAction() const { return callToAction_; }

  void SetOnClicked(std::function<void()> handler);
  void SetOnPaid(std::function<void(const AdValue&)> handler);
  // Names a part of the app's panel ("icon", "headline", ...) whose taps are clicks.
  void RegisterClickable(const std::string& part);
  // A tap on a part: a click when the part was registered (true), nothing otherwise.
  bool Tap(const std::string& part);
  // The panel was shown: counts the impression (and its value) once.
  void RecordImpression();

 private:
  std::weak_ptr<AdSdk> sdk_;
  std::int64_t paidValueMicros_;
  AdPicture icon_, adChoices_;
  std::string headline_ = "Number Garden", advertiser_ = "Sample Studio", callToAction_ = "Install";
  std::mutex mutex_;
  std::set<std::string> clickable_;
  std::function<void()> onClicked_;
  std::function<void(const AdValue&)> onPaid_;
  std::atomic<bool> impression_{false};
};

// Loads native ads for one unit.
class AdLoader : public std::enable_shared_from_this<AdLoader> {
 public:
  AdLoader(std::shared_ptr<AdSdk> sdk, std::string unitId);
  void SetOnLoaded(std::function<void(std::shared_ptr<NativeAd>)> handler);
  void SetOnFailedToLoad(std::function<void(const AdError&)> handler);
  void Load(const AdRequest& request);

 private:
  std::weak_ptr<AdSdk> sdk_;
  std::string unitId_;
  std::mutex mutex_;
  std::function<void(std::shared_ptr<NativeAd>)> onLoaded_;
  std::function<void(const AdError&)> onFailed_;
};

}  // namespace hosted::ads

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "hosted/ads/AdTypes.h"

namespace hosted::ads {

class AdSdk;

// An interstitial, rewarded, rewarded-interstitial or app-open ad. Handlers are called on the
// SDK's thread; set or clear them from any thread. An ad is shown at most once.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  struct Handlers {
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    std::function<void()> onOpened;  // presented on screen
    std::function<void(const AdError&)> onFailedToShow;
    std::function<void()> onClosed;                     // dismissed
    std::function<void(const Reward&)> onEarnedReward;  // rewarded kinds only
    std::function<void(const AdValue&)> onPaid;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
  };

  FullScreenAd(std::shared_ptr<AdSdk> sdk, AdKind kind, std::string unitId);

  AdKind Kind() const { return kind_; }
  const std::string& UnitId() const { return unitId_; }
  void SetHandlers(Handlers handlers);
  void ClearHandlers() { SetHandlers({}); }

  void Load(const AdRequest& request);
  bool IsLoaded() const { return state_ == State::Loaded; }
  bool IsLoading() const { return state_ == State::Loading; }
  void Show();
  // Taps on the ad while it shows count as clicks.
  void Click();
  void Destroy();

  // Called by the SDK when the panel closes it.
  void Dismiss();

 private:
  enum class State { Idle, Loading, Loaded, Showing, Used, Destroyed };
  Handlers Copy() const;

  std::weak_ptr<AdSdk> sdk_;
  AdKind kind_;
  std::string unitId_;
  std::atomic<State> state_{State::Idle};
  mutable std::mutex mutex_;
  Handlers handlers_;
};

}  // namespace hosted::ads

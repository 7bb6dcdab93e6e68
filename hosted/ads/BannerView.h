#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "hosted/ads/AdTypes.h"

namespace hosted::ads {

class AdSdk;

// A banner strip of the SDK's standard size (a setting) at the top or bottom of the screen.
// Handlers are called on the SDK's thread.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  struct Handlers {
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    std::function<void()> onOpened;  // the player tapped it and left for the ad
    std::function<void()> onClosed;  // the player came back
    std::function<void(const AdValue&)> onPaid;
  };

  BannerView(std::shared_ptr<AdSdk> sdk, std::string unitId, AdPosition position);

  void SetHandlers(Handlers handlers);
  void Load(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  // A tap on the strip: opened, then closed when the player returns.
  void Click();

  AdPosition Position() const { return position_; }
  bool IsLoaded() const { return loaded_; }
  // Loaded, shown and not destroyed: the widget layer draws the strip.
  bool IsVisible() const { return loaded_ && visible_ && !destroyed_; }
  float GetHeightInPixels() const;
  float GetWidthInPixels() const;

 private:
  Handlers Copy() const;

  std::weak_ptr<AdSdk> sdk_;
  std::string unitId_;
  AdPosition position_;
  float widthPixels_ = 0.0f;
  float heightPixels_ = 0.0f;
  std::atomic<bool> loaded_{false}, loading_{false}, visible_{true}, destroyed_{false};
  mutable std::mutex mutex_;
  Handlers handlers_;
};

}  // namespace hosted::ads

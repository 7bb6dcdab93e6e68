#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "hosted/ads/AdTypes.h"

namespace engine {
class GameObject;
class Text;
class Engine;
}  // namespace engine

class AdsManager;

// Draws what the ad SDK would put over the app on a phone: the banner strip at the top or
// bottom edge while a banner is loaded and shown, and the full-screen panel of an
// interstitial, rewarded or app-open ad with its countdown and close control. It lives in a
// persistent canvas above the screens and the popups, reads the SDK's state every frame, and
// passes the player's taps back to the SDK (a tap on the banner, the close control).
class AdOverlay : public engine::Component {
 public:
  static constexpr const char* kObjectName = "AdCanvas";
  static constexpr int kSortOrder = 30000;

  // Builds the canvas for the adapter (once per run).
  static AdOverlay* Create(engine::Engine& engine, AdsManager& adapter);

  void LateUpdate() override;

  // What the player would tap (tests and scripts reach them by name too).
  void TapBanner();
  bool TapClose();

  bool BannerVisible() const;
  bool FullScreenVisible() const;

 private:
  void Build();
  void RefreshLanguage();
  void RefreshBanner();
  void RefreshFullScreen();

  engine::Ref<AdsManager> adapter_;
  engine::Ref<engine::GameObject> banner_;
  engine::Ref<engine::GameObject> fullScreen_;
  engine::Ref<engine::Text> kindText_;
  engine::Ref<engine::Text> countdownText_;
  engine::Ref<engine::Text> closeText_;
  engine::Ref<engine::Text> noteText_;
  engine::Ref<engine::GameObject> closeButton_;
  std::optional<hosted::ads::AdPosition> bannerPosition_;
  float bannerHeight_ = 0;
  std::string lastCountdown_;
  std::string language_;
};

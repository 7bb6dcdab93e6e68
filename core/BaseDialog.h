#pragma once

#include <any>

#include "core/RealtimeCallbacks.h"

// The base of every dialog: shown by EnableHud and hidden by DisableHud, refreshed on a language
// change, and moved clear of the banner advert once, in the frame after the banner is shown.
class BaseDialog : public RealtimeCallbacks {
 public:
  void OnEnable() override;
  void OnDisable() override;
  // The banner-shown notification: the banner's height in pixels.
  virtual void HandleBannerAdCompleted(int heightPixels);
  virtual void HandleLanguageChanged(const std::any& payload);
  virtual void AdaptBanner(float points);
  void LateUpdate() override;
  void Start() override;
  virtual void DisableHud();
  virtual void EnableHud();
  virtual void RefreshUI(const std::any& payload) { (void)payload; }

  float dpi = 0;
  bool isBannerShow = false;
  float dp = 0;
  bool isAdapted = false;
};

// The close button's action: hides the topmost dialog that is shown (returns at once).
namespace DialogControllerExtension {
void CloseTopDialog(const engine::Component* caller);
}

// Analytics events without parameters, when the analytics service is there.
namespace TavlinAnalyticsExtension {
void LogEvent(const engine::Component* caller, const std::string& name);
}

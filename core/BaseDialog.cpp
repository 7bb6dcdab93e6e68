/*
 * Shows, hides and refreshes a dialog, and hands a banner's height to its layout.
 * HandleBannerAdCompleted only converts the height and raises isBannerShow; the next LateUpdate
 * calls AdaptBanner and sets isAdapted, which nothing here resets, so later banners do not move
 * the dialog again. The free functions at the end hide one dialog and forward an event name to the
 * analytics hook.
 */
#include "core/BaseDialog.h"

#include "core/CoreHooks.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/Rounding.h"
#include "core/SumoraUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void BaseDialog::OnEnable() {
  RealtimeCallbacks::OnEnable();
  EventDispatcherExtension::RegisterListener<&BaseDialog::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
  engine::Log::Debug("Run Base Dialog");
}

void BaseDialog::OnDisable() {
  RealtimeCallbacks::OnDisable();
  EventDispatcherExtension::RemoveListener<&BaseDialog::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
}

void BaseDialog::Start() {
  EnableHud();
}

void BaseDialog::EnableHud() {
  gameObject().SetActive(true);
  // The payload is an empty std::any here and on a language change, so an override must test it
  // before casting.
  RefreshUI({});
}

void BaseDialog::DisableHud() {
  gameObject().SetActive(false);
}

void BaseDialog::HandleLanguageChanged(const std::any& /*payload*/) {
  RefreshUI({});
}

void BaseDialog::HandleBannerAdCompleted(int heightPixels) {
  dpi = GameConfig::SCREEN_DPI;
  const float points = SumoraUtils::ConvertPixelToDP(static_cast<float>(heightPixels), dpi);
  engine::Log::Debug("Banner Height: " + std::to_string(heightPixels) +
                     "dp: " + std::to_string(points));
  dp = Rounding::RoundHalfEvenF(points, 0);
  isBannerShow = true;
}

void BaseDialog::LateUpdate() {
  if (isBannerShow && !isAdapted) {
    AdaptBanner(dp);
    isBannerShow = false;
    isAdapted = true;
  }
}

// The base only logs; a dialog that has to make room for the banner overrides this and receives
// the rounded dp value.
void BaseDialog::AdaptBanner(float /*points*/) {
  engine::Log::Debug("Adapt Notch...");
}

namespace DialogControllerExtension {

void CloseTopDialog(const engine::Component* caller) {
  // The caller is needed only to reach its engine, whose objects are searched.
  if (!caller) return;
  // The dialog found last is the one built last: the topmost of those shown.
  auto dialogs = caller->engine().FindObjectsOfType<BaseDialog>();
  if (dialogs.empty()) return;
  dialogs.back()->DisableHud();
}

}  // namespace DialogControllerExtension

namespace TavlinAnalyticsExtension {

void LogEvent(const engine::Component* /*caller*/, const std::string& name) {
  if (CoreHooks::Current().logEvent) CoreHooks::Current().logEvent(name);
}

}  // namespace TavlinAnalyticsExtension

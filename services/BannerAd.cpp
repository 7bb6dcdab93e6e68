/*
 * Drives the "default" banner through AdController: one component follows enable and disable, the
 * other decides once in Start.
 */
#include "services/BannerAd.h"

#include "services/AdController.h"

void BannerAd::OnEnable() {
  AdController::ShowBannerAds("default", AdController::Position::Top);
}

void BannerAd::OnDisable() {
  AdController::HideBannerAds("default");
}

void BannerAdaption::Start() {
  if (isShowBannerAD) {
    AdController::ShowBannerAds("default", AdController::Position::Top);
  } else {
    AdController::HideBannerAds("default");
  }
}

/*
 * Sends the configured store and company addresses through one static Open, which hands them to
 * the device's link opener. The button handlers ignore its result.
 */
#include "menus/URLController.h"

#include <string>

#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/LinkOpener.h"

bool URLController::Open(const std::string& url) {
  // The link opener is optional; without one the address is logged and the call returns false.
  const auto& links = GameServices::Device().links;
  if (!links) {
    engine::Log::Warning("[URLController] No link opener: " + url + " stays closed");
    return false;
  }
  return links->Open(url);
}

void URLController::OpenPlayStoreURL() {
  Open(GameConfig::REMOTE_ANDROID_URL());
}

void URLController::OpenAppStoreURL() {
  Open(GameConfig::REMOTE_IOS_URL());
}

void URLController::OpenWebURL() {
  Open(GameConfig::REMOTE_COMPANY_URL());
}

void URLController::RateUs() {
  // A desktop is not Android.
  Open(GameConfig::REMOTE_IOS_URL());
}

/*
 * Decides when adverts may show and passes the requests on to TavlinAdvertising. A start time on
 * the monotonic clock spaces the interstitials, and a count of screens, compared with the screen
 * that last asked for a banner, lets a scene load hide a banner left from an earlier screen.
 * OnEnable starts the interval and subscribes to both the not-ready signal and scene loads;
 * OnDisable undoes the subscriptions. The helpers for trimming an id and finding the host's
 * address use none of this state.
 */
#include "services/AdController.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/SceneExtension.h"
#include "core/ToastUI.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/TavlinAdvertising.h"

AdController* AdController::Find() {
  if (AdController* held = Held()) return held;
  auto* engine = engine::Engine::Current();
  return engine ? engine->FindObjectOfType<AdController>() : nullptr;
}

void AdController::OnEnable() {
  // A later duplicate destroys itself when it wakes and takes part in nothing.
  if (Held() != this) return;
  // The interval starts here, so the first interstitial also waits its full length.
  startTime_ = engine().Time().Monotonic();
  engine::Ref<AdController> self(this);
  notReadySubscription_ = TavlinAdvertising::OnAdsNoReady().Connect([self] {
    if (AdController* controller = self.get()) controller->HandleNotReady();
  });
  // The device's unique identifier and the host's address identify the player: neither is
  // written to the log.
  loadedListener_ =
      engine().Scenes().AddLoadedListener([self](const std::string&, engine::LoadSceneMode mode) {
        if (AdController* controller = self.get()) {
          controller->HandleSceneLoaded(mode == engine::LoadSceneMode::Single);
        }
      });
}

void AdController::OnDisable() {
  notReadySubscription_.Disconnect();
  engine().Scenes().RemoveLoadedListener(loadedListener_);
  loadedListener_ = 0;
}

// With screens_ at 3, a request during a load notes 4; the finished load raises screens_ to 4 and
// the banner stays. A request on the displayed screen notes 3, and the next single load hides the
// banner.
void AdController::NoteBannerAsked() {
  // Asked for while a screen is being built: that screen's; otherwise the one on display.
  bannerScreen_ = engine().Scenes().IsLoading() ? screens_ + 1 : screens_;
}

void AdController::HandleSceneLoaded(bool single) {
  // An additive load does not raise screens_. A 4 noted during it goes back to 3; left alone, it
  // would match the next single load and keep the banner one screen too long.
  if (!single) {
    // An added part of the screen asks for the screen it joins.
    if (bannerScreen_ == screens_ + 1) bannerScreen_ = screens_;
    return;
  }
  ++screens_;
  if (bannerScreen_ != screens_) HideBannerAds("default");
}

// Asking has an effect: a true answer uses up the interval, so call it just when an advert is to
// follow.
bool AdController::CheckInterval() {
  const double now = engine().Time().Monotonic();
  if (now - startTime_ >= static_cast<double>(GameConfig::REMOTE_INTERSTITIAL_AD_FREQUENCY())) {
    startTime_ = now;
    return true;
  }
  return false;
}

void AdController::ResetInterval() {
  startTime_ = engine().Time().Monotonic();
}

void AdController::ShowInterstitialAds(std::string_view reason) {
  if (CheckInterval()) TavlinAdvertising::ShowInterstitialAd(reason);
}

void AdController::ShowBannerAds(std::string_view reason, Position position) {
  Instance().NoteBannerAsked();
  TavlinAdvertising::ShowBannerAd(reason, position);
}

void AdController::HideBannerAds(std::string_view /*reason*/) {
  TavlinAdvertising::HideBannerAd("banner_reason");
}

void AdController::DestroyBannerAds(std::string_view /*reason*/) {
  TavlinAdvertising::DestroyBannerAd("banner_reason");
}

std::string AdController::AutoTrimId(std::string_view id) {
  // The parameter is unsigned because isspace is undefined for negative values, which a plain char
  // can hold for non-ASCII bytes.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(id.begin(), id.end(), blank);
  // base() gives the position after the last non-blank: "  ab " yields 2 and 4. For a blank id
  // begin is the end and end is the start, hence the comparison below.
  auto end = std::find_if_not(id.rbegin(), id.rend(), blank).base();
  return begin < end ? std::string(begin, end) : std::string();
}

std::string AdController::GetLocalIPv4() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string found;
  for (ifaddrs* entry = list; entry && found.empty(); entry = entry->ifa_next) {
    // getifaddrs may list an interface without an address, so the pointer is tested before the
    // family is read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if ((ntohl(address->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text))) found = text;
  }
  freeifaddrs(list);
  return found;
}

void AdController::HandleNotReady() {
  if (ToastUI* toast = ToastUI::Instance()) {
    toast->Show(GameText::Translate("Text_title_ad_notready", true));
  }
}

void AdController::HandleInterstitialAdCompleted() {
  if (interType == InterType::LoadScene) {
    SceneExtension::LoadLevel(this, sceneToLoad, engine::LoadSceneMode::Single);
  }
}

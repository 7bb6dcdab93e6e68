#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ServiceFixture.h"
#include "core/GameServices.h"
#include "engine/core/Signal.h"
#include "engine/device/DeviceServices.h"
#include "engine/storage/Preferences.h"
#include "hosted/ads/AdSdk.h"
#include "hosted/ads/BannerView.h"
#include "services/AdOverlay.h"
#include "services/AdsManager.h"
#include "services/AdsState.h"
#include "services/TavlinAdvertising.h"
#include "services/TavlinBaseAds.h"

// The service object over a deterministic ad SDK whose time follows the frames, on a device
// whose network can be switched off. Every load takes 0.5 s and a full-screen ad counts down
// 5 s before it may be closed (the SDK's defaults).
class AdsFixture : public ServiceFixture {
 protected:
  using AdKind = hosted::ads::AdKind;

  AdsFixture() {
    network = GameServices::Device().network;
    hosted::ads::AdSdkSettings settings;
    settings.deterministic = true;
    settings.pixelsPerDp = 2.0f;
    settings.isOnline = [n = network] { return n->IsReachable(); };
    sdk = hosted::ads::AdSdk::Create(std::move(settings));
    AdsState::UseSdk(engine, sdk, true);
  }

  // Boots the service object, lets the cloud check finish and the SDK initialise and load.
  void BootAds() {
    Boot();
    RunCheck();
    StepSeconds(1.0);
  }

  // Changes how loads of one kind turn out from now on.
  template <typename Fn>
  void Kind(AdKind kind, Fn change) {
    hosted::ads::AdKindSettings settings = sdk->KindSettings(kind);
    change(settings);
    sdk->SetKindSettings(kind, settings);
  }

  TavlinBaseAds& Policy() { return *TavlinBaseAds::GetInstance(engine); }
  AdsManager& Adapter() { return *AdsManager::instance(engine); }
  AdOverlay& Overlay() { return *engine.FindObjectOfType<AdOverlay>(true); }
  AdsState& State() { return AdsState::Of(engine); }
  engine::Preferences& Prefs() { return GameServices::Prefs(); }

  // The facade's events in the order they were raised.
  struct FacadeEvents {
    std::vector<std::string> seen;
    std::vector<int> bannerHeights;

    explicit FacadeEvents(AdsState& s) {
      Add(s.RewardedAdCompleted, "RewardedAdCompleted");
      Add(s.RewardedAdSkipped, "RewardedAdSkipped");
      Add(s.RewardedInterAdCompleted, "RewardedInterAdCompleted");
      Add(s.RewardedInterAdSkipped, "RewardedInterAdSkipped");
      Add(s.InterstitialAdCompleted, "InterstitialAdCompleted");
      Add(s.OnAdsNoReady, "OnAdsNoReady");
      Add(s.OnNoInternet, "OnNoInternet");
      banner = s.BannerAdCompleted.Connect([this](int height) {
        seen.push_back("BannerAdCompleted");
        bannerHeights.push_back(height);
      });
    }

   private:
    void Add(engine::Signal<>& signal, std::string name) {
      ids.push_back(signal.Connect([this, name] { seen.push_back(name); }));
    }
    std::vector<engine::ScopedConnection> ids;
    engine::ScopedConnection banner;
  };

  // Shows a full-screen ad to its end and closes it with the drawn close control.
  void WatchToTheEnd() {
    StepSeconds(0.2);
    ASSERT_TRUE(Overlay().FullScreenVisible()) << "the advert is drawn";
    StepSeconds(5.5);
    ASSERT_TRUE(Overlay().TapClose()) << "the countdown is over";
    StepSeconds(0.3);
  }

  std::shared_ptr<engine::NetworkReachability> network;
  std::shared_ptr<hosted::ads::AdSdk> sdk;
};

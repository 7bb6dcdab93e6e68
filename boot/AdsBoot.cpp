#include "boot/AdsBoot.h"

#include <string>

#include "core/CoreHooks.h"
#include "engine/core/Engine.h"
#include "engine/core/Signal.h"
#include "minigame2048/Minigame2048AdSeams.h"
#include "services/AdController.h"
#include "services/AdDemand.h"
#include "services/AdsManager.h"
#include "services/RewardedAdSeams.h"
#include "services/TavlinAdvertising.h"

namespace AdsBoot {
namespace {

using Result = Minigame2048AdSeams::RewardedResult;

// Shows a rewarded advert and reports the first of the facade's results for it, once: a
// watched video reports completed and then skipped, and only the completion counts. When no
// advert is loaded the ad controller's toast tells the player (it is made here if no screen
// has made it yet), so the caller shows none of its own.
void ShowRewardedOnce(const std::string& reason, std::function<void(Result)> done) {
  AdController::Instance();
  struct Pending {
    std::function<void(Result)> done;
    engine::ScopedConnection completed, skipped, noReady, noInternet;
    bool finished = false;
  };
  auto pending = std::make_shared<Pending>();
  pending->done = std::move(done);
  auto finish = [pending](Result result) {
    if (pending->finished) return;
    pending->finished = true;
    pending->completed.Disconnect();
    pending->skipped.Disconnect();
    pending->noReady.Disconnect();
    pending->noInternet.Disconnect();
    if (pending->done) pending->done(result);
  };
  // Subscribed first: a request may report before it returns.
  pending->completed =
      TavlinAdvertising::RewardedAdCompleted().Connect([finish] { finish(Result::Completed); });
  pending->skipped =
      TavlinAdvertising::RewardedAdSkipped().Connect([finish] { finish(Result::Skipped); });
  pending->noReady =
      TavlinAdvertising::OnAdsNoReady().Connect([finish] { finish(Result::NotReady); });
  pending->noInternet =
      TavlinAdvertising::OnNoInternet().Connect([finish] { finish(Result::NoInternet); });
  TavlinAdvertising::ShowRewardedAd(reason);
}

}  // namespace

void InstallHooks(engine::Engine& e) {
  CoreHooks& core = CoreHooks::Of(e);
  core.showInterstitial = [](const std::string& placement) {
    AdController::Instance().ShowInterstitialAds(placement);
  };
  core.fullScreenAdShowing = [] {
    engine::Engine* engine = engine::Engine::Current();
    AdsManager* adapter = engine ? AdsManager::instance(*engine) : nullptr;
    return adapter && adapter->IsFullScreenAdShowing();
  };
  RewardedAdSeams& seams = RewardedAdSeams::Of(e);
  seams.advertisingExists = [] { return TavlinAdvertising::GetInstance() != nullptr; };
  seams.subscribeRewardedAdCompleted = [](std::function<void()> callback) {
    return TavlinAdvertising::RewardedAdCompleted().Connect(std::move(callback));
  };
  // The 2048 screen: the undo offer's rewarded advert and the bottom banner.
  Minigame2048AdSeams& minigame = Minigame2048AdSeams::Of(e);
  minigame.showRewardedAd = ShowRewardedOnce;
  minigame.showBannerAds = [](const std::string& placement) {
    AdController::ShowBannerAds(placement, AdController::Position::Bottom);
  };
  minigame.destroyBannerAds = [] { AdController::DestroyBannerAds("default"); };
}

void Register(engine::Engine& engine) {
  InstallHooks(engine);
  AdDemand::Register(engine);
}

}  // namespace AdsBoot

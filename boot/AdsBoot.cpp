#include "boot/AdsBoot.h"

#include <string>

#include "core/CoreHooks.h"
#include "engine/core/Engine.h"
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
    int completed = 0, skipped = 0, noReady = 0, noInternet = 0;
    bool finished = false;
  };
  auto pending = std::make_shared<Pending>();
  pending->done = std::move(done);
  auto finish = [pending](Result result) {
    if (pending->finished) return;
    pending->finished = true;
    TavlinAdvertising::RewardedAdCompleted().Unsubscribe(pending->completed);
    TavlinAdvertising::RewardedAdSkipped().Unsubscribe(pending->skipped);
    TavlinAdvertising::OnAdsNoReady().Unsubscribe(pending->noReady);
    TavlinAdvertising::OnNoInternet().Unsubscribe(pending->noInternet);
    if (pending->done) pending->done(result);
  };
  // Subscribed first: a request may report before it returns.
  pending->completed =
      TavlinAdvertising::RewardedAdCompleted().Subscribe([finish] { finish(Result::Completed); });
  pending->skipped =
      TavlinAdvertising::RewardedAdSkipped().Subscribe([finish] { finish(Result::Skipped); });
  pending->noReady =
      TavlinAdvertising::OnAdsNoReady().Subscribe([finish] { finish(Result::NotReady); });
  pending->noInternet =
      TavlinAdvertising::OnNoInternet().Subscribe([finish] { finish(Result::NoInternet); });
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
    return TavlinAdvertising::RewardedAdCompleted().Subscribe(std::move(callback));
  };
  seams.unsubscribeRewardedAdCompleted = [](int id) {
    TavlinAdvertising::RewardedAdCompleted().Unsubscribe(id);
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

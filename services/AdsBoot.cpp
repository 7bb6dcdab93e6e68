/*
 * Fills the callback hooks of the core and match code with calls into the ad services, then
 * registers AdDemand with the engine. Each hook finds its target when it is called, so installing
 * the hooks creates no ad object.
 */
#include "services/AdsBoot.h"

#include <string>

#include "core/CoreHooks.h"
#include "match/MatchModeSeams.h"
#include "services/AdController.h"
#include "services/AdDemand.h"
#include "services/TavlinAdvertising.h"

namespace AdsBoot {

void InstallHooks() {
  CoreHooks::showInterstitial = [](const std::string& placement) {
    AdController::Instance().ShowInterstitialAds(placement);
  };
  MatchModeSeams& seams = MatchModeSeams::Get();
  seams.advertisingExists = [] { return TavlinAdvertising::GetInstance() != nullptr; };
  // The id returned here is the one unsubscribeRewardedAdCompleted takes back.
  seams.subscribeRewardedAdCompleted = [](std::function<void()> callback) {
    return TavlinAdvertising::RewardedAdCompleted().Subscribe(std::move(callback));
  };
  seams.unsubscribeRewardedAdCompleted = [](int id) {
    TavlinAdvertising::RewardedAdCompleted().Unsubscribe(id);
  };
}

void Register(engine::Engine& engine) {
  InstallHooks();
  AdDemand::Register(engine);
}

}  // namespace AdsBoot

#include "cloud/CloudBoot.h"

#include "cloud/BackendController.h"
#include "cloud/NetworkCloud.h"
#include "core/CoreHooks.h"
#include "engine/core/Engine.h"
#include "match/MatchSeams.h"

namespace CloudBoot {

void InstallHooks() {
  MatchSeams::Get().uploadElo = [] { BackendController::Instance().UploadElo(); };
  CoreHooks::updateUserDocument = [](const std::string& userId,
                                     const std::map<std::string, std::string>& fields) {
    hosted::Fields update;
    for (const auto& [name, value] : fields) update[name] = value;
    NetworkCloud::Instance().UpdateDatabase(userId, update);
  };
}

void Register(engine::Engine& engine) {
  InstallHooks();
  // The cloud set-up starts once the first screen has loaded and signs in 2 seconds later.
  engine.Scenes().AddStartHook(engine::StartHookStage::AfterFirstLoad,
                               [](engine::Engine&) { NetworkCloud::Instance().SetUpCloud(); });
}

}  // namespace CloudBoot

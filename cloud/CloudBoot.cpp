/*
 * Fills two hooks that other parts call, sending the rating upload to BackendController and user
 * document changes to NetworkController.
 */
#include "cloud/CloudBoot.h"

#include "cloud/BackendController.h"
#include "core/CoreHooks.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "match/MatchSeams.h"
#include "online/NetworkController.h"

namespace CloudBoot {

void InstallHooks() {
  MatchSeams::Get().uploadElo = [] { BackendController::Instance().UploadElo(); };
  CoreHooks::updateUserDocument = [](const std::string& userId,
                                     const std::map<std::string, std::string>& fields) {
    // Every value arrives as text and stays a text field; a number passed as "12" is not
    // converted.
    hosted::Fields update;
    for (const auto& [name, value] : fields) update[name] = value;
    NetworkController::Instance().UpdateDatabase(userId, update);
  };
}

void Register(engine::Engine& /*engine*/) {
  InstallHooks();
}

}  // namespace CloudBoot

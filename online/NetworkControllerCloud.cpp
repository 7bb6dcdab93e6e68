// The cloud part of the network controller: sign-in, the player's user document, avatar
// storage and the remote settings. The real-time core calls into it at the steps below.
#include "engine/core/Log.h"
#include "online/NetworkController.h"

void NetworkController::InitCloud() {
  engine::Log::Debug("[NetworkController] No cloud client in this build");
}

void NetworkController::GetUserID(const std::string& key, const std::string& /*value*/,
                                  std::function<void(const std::string&)> done) {
  engine::Log::Warningf("[NetworkController] No cloud client to look up a player by {}", key);
  if (done) done(std::string());
}

void NetworkController::UploadAvatar(const std::string& /*userId*/) {
  engine::Log::Warning("[NetworkController] No cloud client to upload the avatar");
}

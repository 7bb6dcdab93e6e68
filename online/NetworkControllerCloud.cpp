// The cloud part of the network controller: sign-in, the player's user document, avatar
// storage and the remote settings. The real-time core calls into it at the steps below.
#include "engine/core/Log.h"
#include "online/NetworkController.h"

void NetworkController::InitCloud() {
  engine::Log::Debug("[NetworkController] No cloud client in this build");
}

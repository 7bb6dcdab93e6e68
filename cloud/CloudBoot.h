#pragma once

namespace engine {
class Engine;
}

// The cloud and back-end part of the game's start-up: the calls other parts left for it (the
// rating upload after an online match, the nickname update of the user document). The network
// controller's start hook starts the cloud set-up itself.
namespace CloudBoot {

void Register(engine::Engine& engine);
void InstallHooks();

}  // namespace CloudBoot

#pragma once

namespace engine {
class Engine;
}

// The cloud and back-end part of the game's start-up: the calls other parts left for it (the
// rating upload after an online match, the nickname update of the user document) and the start
// of the cloud set-up once the first screen has loaded.
namespace CloudBoot {

void Register(engine::Engine& engine);
// The calls alone (tests that build no boot screen).
void InstallHooks();

}  // namespace CloudBoot

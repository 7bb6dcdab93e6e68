#pragma once

namespace engine {
class Engine;
}

// The cloud and back-end part of the game's start-up: the calls other parts left for it (the
// rating upload after an online match, the nickname update of the user document) and its start
// hooks.
namespace CloudBoot {

void Register(engine::Engine& engine);

}  // namespace CloudBoot

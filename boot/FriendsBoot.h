#pragma once

namespace engine {
class Engine;
}

// The friend service's part of the game's start-up: the start menu makes sure the service
// exists on its first run.
namespace FriendsBoot {
void Register(engine::Engine& engine);
}

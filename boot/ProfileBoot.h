#pragma once

namespace engine {
class Engine;
}

// Registers the profile, statistics and settings screens, their popups and templates.
namespace ProfileBoot {
void Register(engine::Engine& engine);
}

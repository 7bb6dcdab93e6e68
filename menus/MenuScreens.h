#pragma once

namespace engine {
class Engine;
}

// Registers the menu screens (start menu, training and two-player select) and the popup host's
// template.
namespace MenuScreens {
void Register(engine::Engine& engine);
}

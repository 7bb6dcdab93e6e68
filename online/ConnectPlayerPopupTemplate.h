#pragma once

namespace engine {
class Engine;
}

// Registers the named popup "Connection" (the search for an opponent) with the popup package.
void RegisterConnectPlayerPopup(engine::Engine& engine);

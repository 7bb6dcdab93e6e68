#pragma once

namespace engine {
class Engine;
}

// Registers the match screens on an engine: the popup host's template, the answer button
// templates, the in-match popups and the training scenes, and connects the pause request of
// the core foundation to the popup host.
namespace MatchScreensBoot {

void Register(engine::Engine& engine);

}  // namespace MatchScreensBoot

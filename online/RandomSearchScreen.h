#pragma once

namespace engine {
class Engine;
}

// A bare screen that starts a random search for an opponent when it first runs, hosting the
// room states as the online lobby does: how a scripted run (`scene OnlineRandomSearch`) goes
// online while no lobby screen is there to start from.
namespace RandomSearchScreen {

inline constexpr const char* kSceneName = "OnlineRandomSearch";

void Build(engine::Engine& engine);
void Register(engine::Engine& engine);

}  // namespace RandomSearchScreen

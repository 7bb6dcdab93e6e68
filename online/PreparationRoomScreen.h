#pragma once

namespace engine {
class Engine;
}

// The preparation room's screen: the versus panel of the player and the opponent, the status
// line and the search button, with the connection that finds the opponent.
namespace PreparationRoomScreen {

inline constexpr const char* kSceneName = "PreparationRoom";

void Build(engine::Engine& engine);
void Register(engine::Engine& engine);

}  // namespace PreparationRoomScreen

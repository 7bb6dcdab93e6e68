#pragma once

namespace engine {
class Engine;
}

// The online lobby's screen (SceneOnlineSelect): the carousel of the online question types,
// the difficulty card, the random-opponent button and the challenge by id.
namespace OnlineSelectScreen {

void Build(engine::Engine& engine);
void Register(engine::Engine& engine);

}  // namespace OnlineSelectScreen

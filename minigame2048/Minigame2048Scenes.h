#pragma once

namespace engine {
class Engine;
}

// The 2048 screens: the board screen (scene 8 "SceneTrainingMinigame2048") with its win and lose
// popups, the result screen (scene 5 "SceneGameOverMinigame2048"), the tile and preview-board
// templates and the undo-offer popup "AdDemand2048".
namespace Minigame2048Scenes {

void BuildGame(engine::Engine& engine);
void BuildGameOver(engine::Engine& engine);
// Registers the scenes, the templates and the popup.
void Register(engine::Engine& engine);

}  // namespace Minigame2048Scenes

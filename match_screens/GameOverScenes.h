#pragma once

namespace engine {
class Engine;
}

// The result screens of training ("SceneGameOverTraining") and of the two-player mode
// ("SceneGameOverTwoPlayer"): their dialogs, the question-by-question result lists, and the
// retry, replay and home buttons.
namespace GameOverScenes {

void BuildTraining(engine::Engine& engine);
void BuildTwoPlayer(engine::Engine& engine);
// Registers both scenes under their names.
void Register(engine::Engine& engine);

}  // namespace GameOverScenes

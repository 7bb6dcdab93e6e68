#pragma once

namespace engine {
class Engine;
}

// The screens of a training match: scene 6 "SceneTrainingTrueFalse" and scene 7
// "SceneTrainingMultipleChoice". Each holds the match rules, the HUD with its question card,
// answer buttons, score, best score and time bar, the mascot, the pause button (Escape) and one
// countdown that sends the ready signal.
namespace TrainingScenes {

void BuildTrueFalse(engine::Engine& engine);
void BuildMultipleChoice(engine::Engine& engine);
// Registers both scenes under their names.
void Register(engine::Engine& engine);

}  // namespace TrainingScenes

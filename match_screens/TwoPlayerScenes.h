#pragma once

namespace engine {
class Engine;
}

// The screens of a two-player match on one device: scene 9 "SceneTwoPlayerTrueFalse" and scene
// 10 "SceneTwoPlayerMultipleChoice". Player 1 plays on the lower half, player 2 on the upper
// half turned round to face the other side of the table; each half has its question card, its
// answer buttons with key shortcuts (player 1: A/D or 1-4, player 2: Left/Right or 7-0) and its
// score. The mascot and the pause button (Escape) sit on the middle line.
namespace TwoPlayerScenes {

void BuildTrueFalse(engine::Engine& engine);
void BuildMultipleChoice(engine::Engine& engine);
// Registers both scenes under their names.
void Register(engine::Engine& engine);

}  // namespace TwoPlayerScenes

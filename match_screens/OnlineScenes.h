#pragma once

namespace engine {
class Engine;
}

// The screens of an online duel, built in code: the true/false and multiple-choice match
// screens and the result screen with its rematch.
namespace OnlineScenes {

void BuildTrueFalse(engine::Engine& engine);
void BuildMultipleChoice(engine::Engine& engine);
void BuildGameOver(engine::Engine& engine);
// Registers the three screens under their scene names, the online lobby, and the screen that
// starts a random search.
void Register(engine::Engine& engine);

}  // namespace OnlineScenes

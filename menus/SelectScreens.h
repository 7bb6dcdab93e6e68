#pragma once

namespace engine {
class Engine;
}

// The mode select screens of training and of two players on one screen.
namespace SelectScreens {
void BuildTrainingSelect(engine::Engine& engine);
void BuildTwoPlayerSelect(engine::Engine& engine);
}  // namespace SelectScreens

#pragma once

namespace engine {
class Engine;
}

// The game's start-up on an engine: the boot screen (with RootManager), every screen id, the
// stored templates of the core managers and the start hooks, in this order:
//  1. before the first screen loads: the default avatar picture and name;
//  2. the boot screen loads ("Boot");
//  3. after it has loaded: the game configuration, PlayerController and SoundManager (and the
//     start hooks other parts of the game add);
//  4. their first runs: RootManager loads the start menu (single mode) in the next frame,
//     PlayerController checks the nickname, SoundManager applies its switches.
namespace GameBoot {

inline constexpr const char* kBootScene = "Boot";

// Registers everything on the engine; call once before engine.Boot(kBootScene).
void RegisterGame(engine::Engine& engine);

}  // namespace GameBoot

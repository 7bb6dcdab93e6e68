#pragma once

namespace engine {
class Engine;
}

// The advertising part of the game's start-up: the second-chance popup and the calls other
// parts left for the ad offers (the interstitial between screens, the facade's presence and
// its rewarded-advert completion for the training match, the 2048 screen's undo offer and
// bottom banner).
namespace AdsBoot {

void Register(engine::Engine& engine);
void InstallHooks(engine::Engine& engine);

}  // namespace AdsBoot

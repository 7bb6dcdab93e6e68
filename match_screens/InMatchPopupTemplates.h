#pragma once

namespace engine {
class Engine;
}

// The layouts of the in-match popups ("Pause", "OpponentDisconnected",
// "OpponentDisconnectedForever", "NetworkError"), registered with the popup package.
namespace InMatchPopupTemplates {

void Register(engine::Engine& engine);

}  // namespace InMatchPopupTemplates

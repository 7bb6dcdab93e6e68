#pragma once

namespace engine {
class Engine;
}

// How long the incoming-challenge popup waits for an answer before it closes (and refuses).
inline constexpr float kInviteRoomAutoHideSeconds = 15.0f;

// Registers the named popup "InviteRoom" with the popup package.
void RegisterInviteRoomPopup(engine::Engine& engine);

#pragma once

namespace engine {
class Engine;
}

// The cloud and back-end part of the game's start-up: the calls other parts left for it (the
// rating upload after an online match, the nickname update of the user document) and the road
// to the chat service, and the popups of the challenges. The network controller's start hook starts
// the cloud set-up itself.
namespace CloudBoot {

void Register(engine::Engine& engine);
void InstallHooks(engine::Engine& engine);
// Installs the chat connection of the running game (the game's services connection and the
// chat tokens of the back-end login) unless one is installed already. Nothing connects here:
// the services connection is opened on the chat client's first connect.
void InstallChatConnection(engine::Engine& engine);

}  // namespace CloudBoot

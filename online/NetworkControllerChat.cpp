// The chat part of the network controller: the chat connection, challenge invitations and push
// messages. The real-time core calls into it at the steps below.
#include "core/EventDispatcher.h"
#include "core/PlayerData.h"
#include "engine/core/Log.h"
#include "online/NetworkController.h"

void NetworkController::ConnectChat(const std::string& userId) {
  engine::Log::Debugf("[NetworkController] No chat client in this build (user {})", userId);
}

void NetworkController::EnableChat() {}
void NetworkController::DisableChat() {}
void NetworkController::ServiceChat() {}
void NetworkController::EnablePush() {}
void NetworkController::DisablePush() {}

void NetworkController::InviteRoom() {
  EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnInviteRoom, this,
                                        std::any(PlayerData::_TempIdWhoInvited));
}

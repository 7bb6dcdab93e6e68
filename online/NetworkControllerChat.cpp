// The chat part of the network controller: the chat connection and challenge invitations live
// in NetworkControllerChat, a component on the controller's own object; the real-time core calls
// into it at the steps below. Push messages are the NetworkControllerPush component's, made here
// when the controller is first enabled.
#include "cloud/NetworkControllerChat.h"

#include "core/EventDispatcher.h"
#include "core/PlayerData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "online/NetworkController.h"

namespace {

NetworkControllerChat& ChatOf(NetworkController& controller) {
  if (auto* chat = controller.gameObject().GetComponent<NetworkControllerChat>()) return *chat;
  return *controller.gameObject().AddComponent<NetworkControllerChat>();
}

}  // namespace

void NetworkController::ConnectChat(const std::string& userId) {
  ChatOf(*this).ConnectChat(userId);
}

// The chat component enables and disables with this object and services its client each frame.
void NetworkController::EnableChat() {
  ChatOf(*this);
}
void NetworkController::DisableChat() {}
void NetworkController::ServiceChat() {}
// The push component enables and disables with this object.
void NetworkController::EnablePush() {
  Push();
}
void NetworkController::DisablePush() {}

void NetworkController::SetInviteAvailable(bool available) {
  ChatOf(*this).isInviteAvailable = available;
}

void NetworkController::InviteRoom() {
  EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnInviteRoom, this,
                                        std::any(PlayerData::_TempIdWhoInvited));
}

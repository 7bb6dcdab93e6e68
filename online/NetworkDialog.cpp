/*
 * Turns the stages of an online search into one line of text. Each network callback runs the base
 * dialog's handler first and then overwrites the label through SetStatus, so the latest stage
 * stays visible.
 */
#include "online/NetworkDialog.h"

#include "core/GameServices.h"
#include "core/PrefabHelper.h"
#include "engine/device/DeviceServices.h"
#include "engine/ui/Text.h"

void NetworkDialog::EnableHud() {
  BaseDialog::EnableHud();
  if (!GameServices::Device().network->IsReachable()) SetStatus(kNoNetwork);
  if (!disconnectButton.empty()) {
    PrefabHelper::Instantiate(disconnectButton, &gameObject(), true, false);
  }
}

void NetworkDialog::RefreshUI(const std::any& payload) {
  // The pointer form of any_cast gives null on a mismatch instead of throwing. The match is exact:
  // a bare string literal is held as const char* and changes nothing.
  if (const auto* text = std::any_cast<std::string>(&payload)) SetStatus(*text);
}

void NetworkDialog::SetStatus(const std::string& text) {
  if (engine::Text* label = statusText.get()) label->SetText(text);
}

void NetworkDialog::OnConnectedToMaster() {
  BaseDialog::OnConnectedToMaster();
  SetStatus(kConnected);
}

void NetworkDialog::OnJoinRandomFailed(int returnCode, const std::string& message) {
  BaseDialog::OnJoinRandomFailed(returnCode, message);
  SetStatus(kFinding);
}

void NetworkDialog::OnJoinedRoom() {
  BaseDialog::OnJoinedRoom();
  SetStatus(kWaiting);
}

void NetworkDialog::OnPlayerEnteredRoom(const hosted::realtime::Player& newPlayer) {
  BaseDialog::OnPlayerEnteredRoom(newPlayer);
  SetStatus(kStarting);
}

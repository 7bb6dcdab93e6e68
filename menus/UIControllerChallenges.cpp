#include "cloud/InviteRoomPopup.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "menus/UIController.h"
#include "online/ConnectPlayerPopup.h"

void UIController::ShowInvitation(const std::string& name, const std::string& room) {
  engine::Log::Debug("Show Invite Popup");
  engine::Popup* shown = engine::Popups::Of(engine()).Show(InviteRoomPopup::kPopupName);
  InviteRoomPopup* content = shown ? shown->GetComponent<InviteRoomPopup>() : nullptr;
  if (!content) {
    engine::Log::Error("[UIController] The popup InviteRoom has no invitation content");
    return;
  }
  content->UpdateInfo(name, room);
}

ConnectPlayerPopup* UIController::ShowConnectPlayerPopup() {
  engine::Popup* shown = engine::Popups::Of(engine()).Show(ConnectPlayerPopup::kPopupName);
  ConnectPlayerPopup* content = shown ? shown->GetComponent<ConnectPlayerPopup>() : nullptr;
  if (!content) engine::Log::Error("[UIController] The popup Connection has no connection content");
  return content;
}

ConnectPlayerPopup* UIController::ShowPrivateConnectPopup(const std::string& roomName) {
  ConnectPlayerPopup* content = ShowConnectPlayerPopup();
  engine::Log::Debug("[UIController] Connect to the private room " + roomName);
  return content;
}

#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "menus/UIController.h"
#include "online/ConnectPlayerPopup.h"

ConnectPlayerPopup* UIController::ShowConnectPlayerPopup() {
  engine::Popup* popup = engine::Popups::Of(engine()).Show(ConnectPlayerPopup::kPopupName);
  return popup ? popup->GetComponent<ConnectPlayerPopup>() : nullptr;
}

ConnectPlayerPopup* UIController::ShowPrivateConnectPopup(const std::string& roomName) {
  ConnectPlayerPopup* popup = ShowConnectPlayerPopup();
  engine::Log::Debug("[UIController] Connect to the private room " + roomName);
  return popup;
}

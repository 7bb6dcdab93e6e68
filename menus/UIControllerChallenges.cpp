#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "menus/UIController.h"
#include "online/ConnectPlayerPopup.h"

ConnectPlayerPopup* UIController::ShowPrivateConnectPopup(const std::string& roomName) {
  engine::Popup* popup = ShowConnectPlayerPopup();
  engine::Log::Debug("[UIController] Connect to the private room " + roomName);
  return popup ? popup->GetComponent<ConnectPlayerPopup>() : nullptr;
}

/*
 * Opens the connect-player popup on the host's own engine, either plain or for a given private
 * room name, and hands the caller the popup that Open or OpenPrivate returns.
 */
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "menus/UIController.h"
#include "online/ConnectPlayerPopup.h"
#include "online/PrivateRoomConnection.h"

ConnectPlayerPopup* UIController::ShowConnectPlayerPopup() {
  return ConnectPlayerPopup::Open(engine());
}

ConnectPlayerPopup* UIController::ShowPrivateConnectPopup(const std::string& roomName) {
  return ConnectPlayerPopup::OpenPrivate(engine(), roomName);
}

#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "menus/UIController.h"
#include "online/ConnectPlayerPopup.h"
#include "online/PrivateRoomConnection.h"

ConnectPlayerPopup* UIController::ShowConnectPlayerPopup() {
  engine::Popup* popup = engine::Popups::Of(engine()).Show(ConnectPlayerPopup::kPopupName);
  return popup ? popup->GetComponent<ConnectPlayerPopup>() : nullptr;
}

ConnectPlayerPopup* UIController::ShowPrivateConnectPopup(const std::string& roomName) {
  ConnectPlayerPopup* popup = ShowConnectPlayerPopup();
  const std::string& lobby = SceneEnums::GetSceneString(SceneEnums::SceneID::SceneOnlineSelect);
  // In the lobby its own room state joins the room; elsewhere a connection object does.
  if (engine().Scenes().ActiveSceneName() == lobby) return popup;
  engine::GameObject* object = engine().CreateObject(PrivateRoomConnection::kObjectName);
  auto* connection = object->AddComponent<PrivateRoomConnection>();
  connection->SetPopup(popup);
  connection->Connect(roomName);
  if (popup) popup->Show();
  return popup;
}

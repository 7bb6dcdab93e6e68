/*
 * Joins the room of an accepted challenge by name. Connect always starts from a closed connection:
 * if the client is still connected it only asks for a disconnect, and OnDisconnected calls it
 * again. From there the path runs through OnConnectedToMaster, which joins the room, to
 * OnJoinedRoom, which opens the game scene.
 */
#include "cloud/NetworkControllerChat.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "online/NetworkController.h"
#include "online/RoomState.h"
#include "online/RoomStateHost.h"
#include "online/RoomTrace.h"
#include "services/Analytics.h"

namespace rt = hosted::realtime;

void ConnectPrivateState::Connect() {
  const NetworkControllerChat* chat = NetworkControllerChat::Held();
  engine::Log::Debug(std::string("Connecting to Private Room") +
                     (chat && chat->isInviteAvailable ? "True" : "False"));
  // Read anew on each attempt, so a retry uses the name held at that time.
  room = PlayerData::_TempPrivateRoomName;
  rt::RealtimeClient& client = GameServices::Realtime();
  if (client.IsConnected()) {
    engine::Log::Debug("Still Connect. Try to disconnect");
    client.Disconnect();
    // Connecting goes on from OnDisconnected, not from here.
    return;
  }
  engine::Log::Debug("Private Room Connect");
  ConnectOnline(/*setNickName=*/false);
}

void ConnectPrivateState::OnDisconnected(rt::DisconnectCause cause) {
  engine::Log::Debug(std::string("Join Private Disconnected") + rt::DisconnectCauseName(cause));
  // The disconnect this state asked for is followed by the connection at once; any later one
  // waits longer each time, and a few of them end the attempt.
  if (!reconnected_) {
    // Set before Connect, so the next disconnect takes the delayed path below.
    reconnected_ = true;
    Connect();
    return;
  }
  if (!ScheduleRetry([this] { Connect(); }) && host_.looks.playFail) host_.looks.playFail();
}

void ConnectPrivateState::OnConnectedToMaster() {
  engine::Log::Debug("Join Private Room: " + room);
  GameServices::Realtime().JoinRoom(room);
  RoomTrace::ChatPublic("Want to join" + room);
}

void ConnectPrivateState::OnJoinedRoom() {
  // A successful join gives later disconnects a full set of retries again.
  ResetRetries();
  engine::Log::Debug("Join Private Room Success");
  Analytics::LogEvent("mode_online_invite_success");
  SceneExtension::GoToInGameScene(ModeEnums::Type::Online,
                                  ModeController::Instance().CurrentQuestionType());
}

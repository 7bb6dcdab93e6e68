#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/QuestionEnums.h"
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

void PrivateRoomState::Connect() {
  pending_ = false;
  inGame_ = false;
  ResetRetries();
  // A challenge without a room name of its own gets one: the name is the room's only key.
  if (PlayerData::_TempCreatedPrivateRoom.empty()) {
    PlayerData::_TempCreatedPrivateRoom = NewRoomName();
  }
  ConnectOnline();
}

void PrivateRoomState::OnConnectedToMaster() {
  CreateRoom();
}

void PrivateRoomState::CreateRoom() {
  const std::string& name = PlayerData::_TempCreatedPrivateRoom;
  engine::Log::Debug("Temp Private Room assign: " + name);
  rt::RoomOptions options;
  options.isVisible = false;
  options.isOpen = true;
  options.maxPlayers = 2;
  options.publishUserId = true;
  options.playerTtl = 1000;
  options.emptyRoomTtl = 0;
  options.customRoomProperties = RoomProperties();
  // The invisible room admits by name only the player the invitation goes to.
  if (!PlayerData::_TempIdWhoInvited.empty())
    options.expectedUsers = {PlayerData::_TempIdWhoInvited};
  GameServices::Realtime().CreateRoom(name, options, rt::TypedLobby::Default());
  // The trace names the room: it stays in the local debug log unless a developer publishes
  // the traces.
  RoomTrace::ChatPublic("Create Room " + name);
}

void PrivateRoomState::OnCreateRoomFailed(int code, const std::string& message) {
  RoomState::OnCreateRoomFailed(code, message);
  if (code == rt::ErrorCode::NameExists) PlayerData::_TempCreatedPrivateRoom = NewRoomName();
  if (!ScheduleRetry([this] { CreateRoom(); })) host_.HandlePlayerNotAccept();
}

void PrivateRoomState::OnCreatedRoom() {
  rt::RealtimeClient& client = GameServices::Realtime();
  ResetRetries();
  // The inviter loads the match screen itself when the invited player comes.
  client.SetAutomaticallySyncScene(false);
  pending_ = true;
  StartTimer(COROUTINE_PLAYER_NOT_ACCEPT, quitCountdown, engine::Segment::Update,
             [this] { host_.HandlePlayerNotAccept(); });
  if (inviteOnCreated) NetworkController::Instance().InviteRoom();
}

void PrivateRoomState::OnPlayerEnteredRoom(const rt::Player& player) {
  // Only the invited player, known by the user id the room publishes, starts the match.
  if (player.userId != PlayerData::_TempIdWhoInvited || PlayerData::_TempIdWhoInvited.empty()) {
    engine::Log::Warningf("[PrivateRoomState] Actor {} is not the invited player; ignored",
                          player.actorNumber);
    return;
  }
  if (inGame_) return;
  inGame_ = true;
  pending_ = false;
  rt::RealtimeClient& client = GameServices::Realtime();
  // Both are in: nobody else may enter.
  client.SetRoomOpen(false);
  const QuestionEnums::Type type = ModeController::Instance().CurrentQuestionType();
  engine::Log::Debug("On Player Entered Room Private: " + QuestionEnums::GetTypeName(type));
  Analytics::LogEvent("mode_online_invite_success");
  Analytics::LogEvent("mode_online_with_friend");
  SceneExtension::GoToInGameScene(ModeEnums::Type::Online, type);
  RoomState::OnPlayerEnteredRoom(player);
}

void PrivateRoomState::OnDisconnected(rt::DisconnectCause /*cause*/) {
  pending_ = false;
  host_.engine().Scheduler().Kill(COROUTINE_PLAYER_NOT_ACCEPT);
}

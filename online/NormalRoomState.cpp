#include "core/GameConfig.h"
#include "core/GameMessages.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "online/RoomState.h"
#include "online/RoomStateHost.h"
#include "services/Analytics.h"

namespace rt = hosted::realtime;

void NormalRoomState::StartBotWait() {
  host_.engine().Scheduler().Kill(COROUTINE_BOT_TAG);
  StartTimer(COROUTINE_BOT_TAG, GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(),
             engine::Segment::FixedUpdate,
             [this] { GameMessages::Send(WAIT_TOO_LONG_EVENT, &host_.gameObject()); });
}

bool NormalRoomState::AloneInRoom() {
  const rt::Room* room = GameServices::Realtime().CurrentRoom();
  return room && room->PlayerCount() == 1;
}

void NormalRoomState::ScheduleLook() {
  const double interval = host_.engine().Random().Range(static_cast<float>(kShortestLookInterval),
                                                        static_cast<float>(kLongestLookInterval));
  host_.engine().Scheduler().Kill(COROUTINE_LOOK_AGAIN_TAG);
  StartTimer(COROUTINE_LOOK_AGAIN_TAG, interval, engine::Segment::Update, [] {
    // Two searches that each made a room at the same moment would wait alone until the bot
    // comes: the younger room's player finds the older one and moves there. Only the younger
    // ever finds the other, so the two never both leave.
    if (!AloneInRoom()) return;
    GameServices::Realtime().FindOlderRoom(LobbyFilter(), 2, GetTypedLobby());
  });
}

void NormalRoomState::OnOlderRoomFound(const std::string& roomName) {
  if (!AloneInRoom() || !movingTo_.empty()) return;
  if (roomName.empty()) {
    ScheduleLook();
    return;
  }
  engine::Log::Debug("[NormalRoomState] Moving to the older waiting room " + roomName);
  movingTo_ = roomName;
  GameServices::Realtime().LeaveRoom(false);
}

void NormalRoomState::OnJoinRoomFailed(int code, const std::string& message) {
  RoomState::OnJoinRoomFailed(code, message);
  if (movingTo_.empty()) return;
  // The older room filled or went meanwhile: search again from the lobby.
  movingTo_.clear();
  GameServices::Realtime().JoinRandomRoom(LobbyFilter(), 2, rt::MatchmakingMode::FillRoom,
                                          GetTypedLobby());
}

void NormalRoomState::OnConnectedToMaster() {
  rt::RealtimeClient& client = GameServices::Realtime();
  if (!movingTo_.empty()) {
    // Back on the master after leaving the own room: the bot wait goes on as it was.
    client.JoinRoom(movingTo_);
    return;
  }
  StartBotWait();
  engine::Log::Debugf("Region: {0}, Room Count: {1}", client.CloudRegion(), client.CountOfRooms());
  const std::string filter = LobbyFilter();
  engine::Log::Debug("SQL Lobby Filter : " + filter);
  client.JoinRandomRoom(filter, 2, rt::MatchmakingMode::FillRoom, GetTypedLobby());
}

void NormalRoomState::OnJoinRandomFailed(int /*code*/, const std::string& /*message*/) {
  CreateRoom();
}

void NormalRoomState::CreateRoom() {
  if (roomName_.empty()) roomName_ = NewRoomName();
  rt::RoomOptions options;
  options.isVisible = true;
  options.isOpen = true;
  options.maxPlayers = 2;
  options.publishUserId = true;
  options.customRoomProperties = RoomProperties();
  options.customRoomPropertiesForLobby = {DIFFICULTY_PROP_KEY, QUESTION_TYPE_PROP_KEY};
  GameServices::Realtime().CreateRoom(roomName_, options, GetTypedLobby());
}

void NormalRoomState::OnCreateRoomFailed(int code, const std::string& message) {
  RoomState::OnCreateRoomFailed(code, message);
  // Another room took the name: the next attempt draws a new one.
  if (code == rt::ErrorCode::NameExists) roomName_.clear();
  // Whatever happens, the bot wait still runs and hands over to the bot.
  ScheduleRetry([this] { CreateRoom(); });
}

void NormalRoomState::OnJoinedRoom() {
  rt::RealtimeClient& client = GameServices::Realtime();
  ResetRetries();
  movingTo_.clear();
  engine::Log::Debug("Joined Room: " + client.GameVersion() + client.CloudRegion());
  // The joiner follows the master's screen loads.
  client.SetAutomaticallySyncScene(true);
  const rt::Room* room = client.CurrentRoom();
  if (!client.IsMasterClient() && room) {
    if (const rt::Player* master = room->GetPlayer(room->masterClientId)) {
      PlayerData::_TempOpponentName = master->nickName;
    }
    GameMessages::Send(PLAYER_JOINED_EVENT, &host_.gameObject());
  }
  if (room && room->PlayerCount() > 1) {
    host_.engine().Scheduler().Kill(COROUTINE_BOT_TAG);
  } else if (room) {
    ScheduleLook();
  }
}

void NormalRoomState::OnPlayerEnteredRoom(const rt::Player& player) {
  if (!player.nickName.empty()) PlayerData::_TempOpponentName = player.nickName;
  const rt::Room* room = GameServices::Realtime().CurrentRoom();
  if (room && room->PlayerCount() > 1) {
    host_.engine().Scheduler().Kill(COROUTINE_BOT_TAG);
    host_.engine().Scheduler().Kill(COROUTINE_LOOK_AGAIN_TAG);
    host_.engine().Scheduler().Kill(COROUTINE_GO_TO_SCENE);
    StartTimer(COROUTINE_GO_TO_SCENE, GameConfig::REMOTE_ONLINE_GOTOINGAME_TIME(),
               engine::Segment::Update, [] {
                 SceneExtension::GoToInGameScene(ModeEnums::Type::Online,
                                                 ModeController::Instance().CurrentQuestionType());
               });
    Analytics::LogEvent("mode_online_with_random");
  }
  RoomState::OnPlayerEnteredRoom(player);
}

void NormalRoomState::OnPlayerLeftRoom(const rt::Player& player) {
  RoomState::OnPlayerLeftRoom(player);
  // Alone again before the match screen: back to searching. The room stays open in the lobby
  // for the next player, and the bot takes over if nobody comes.
  const rt::Room* room = GameServices::Realtime().CurrentRoom();
  if (!room || room->PlayerCount() > 1) return;
  engine::Log::Debug("[NormalRoomState] The opponent left before the match: searching again");
  host_.engine().Scheduler().Kill(COROUTINE_GO_TO_SCENE);
  StartBotWait();
  ScheduleLook();
  if (host_.looks.playSearching) host_.looks.playSearching();
}

/*
 * Runs the online room flow against a bot, with the realtime client in offline mode. Callbacks
 * drive it: the connection leads to CreateRoom, joining the room starts a timer, and the timer
 * loads the next scene.
 */
#include "core/GameConfig.h"
#include "core/GameMessages.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "core/SumoraUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeControllerExtension.h"
#include "online/RoomState.h"
#include "online/RoomStateHost.h"

namespace rt = hosted::realtime;

void BotRoomState::Connect() {
  rt::RealtimeClient& client = GameServices::Realtime();
  if (client.IsConnected()) return;  // the offline connection is already there
  client.SetNickName(PlayerData::LoadNickName());
  client.Settings().fixedRegion = "asia";
  client.SetOfflineMode(true);
  client.ConnectUsingSettings();
}

void BotRoomState::OnDisconnected(rt::DisconnectCause /*cause*/) {
  // Whatever the cause, the state connects again.
  Connect();
}

void BotRoomState::OnConnectedToMaster() {
  CreateRoom();
}

void BotRoomState::CreateRoom() {
  // Work still scheduled under the bot tag is ended before the room is made.
  host_.engine().Scheduler().Kill(COROUTINE_BOT_TAG);
  engine::Log::Debug("[PreparationController] Create offline room...");
  rt::RoomOptions options;
  options.isVisible = false;
  options.isOpen = true;
  // A single seat is enough: the local player takes it, and the opponent is only a generated name.
  options.maxPlayers = 1;
  options.publishUserId = false;
  options.customRoomProperties = RoomProperties();
  GameServices::Realtime().CreateRoom(kOfflineRoomName, options, rt::TypedLobby::Default());
}

void BotRoomState::OnJoinedRoom() {
  // Set before the event goes out, so its listeners can already read the name.
  PlayerData::_TempOpponentName = SumoraUtils::GenerateDefaultPlayerName();
  GameMessages::Send(PLAYER_JOINED_EVENT, &host_.gameObject());
  StartTimer(COROUTINE_GO_TO_SCENE, GameConfig::REMOTE_ONLINE_GOTOINGAME_TIME(),
             engine::Segment::SlowUpdate, [this] { LoadLevel(); });
}

void BotRoomState::LoadLevel() {
  // Bot mode is switched on before the load, so the next scene starts with it set.
  ModeControllerExtension::SetBotActive(&host_, true);
  const std::string& scene = SceneEnums::GetSceneString(PlayerData::NextScene);
  engine::Log::Debug("Next Scene: " + scene);
  GameServices::Realtime().LoadLevel(scene);
}

/*
 * Takes the stored room name through disconnecting, connecting and joining, each step started by
 * the callback of the one before. Connect(roomName) starts the chain and OnConnectedToMaster asks
 * for the room. OnJoinedRoom then ends in the match screen, while OnDisconnected decides between
 * connecting at once, waiting and giving up. The flags disconnectAsked_ and joined_ tell a wanted
 * disconnect from a lost one, and a finished join from a cancelled one.
 */
#include "online/PrivateRoomConnection.h"

#include <algorithm>
#include <cmath>

#include "cloud/NetworkControllerChat.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "online/ConnectPlayerPopup.h"
#include "online/RoomTrace.h"
#include "services/Analytics.h"
#include "services/ServicesConnection.h"

namespace rt = hosted::realtime;

PrivateRoomConnection* PrivateRoomConnection::Find() {
  return GameServices::Engine().FindObjectOfType<PrivateRoomConnection>();
}

void PrivateRoomConnection::SetPopup(ConnectPlayerPopup* /*popup*/) {}

void PrivateRoomConnection::Connect(const std::string& roomName) {
  const NetworkControllerChat* chat = NetworkControllerChat::Held();
  engine::Log::Debug(std::string("Connecting to Private Room") +
                     (chat && chat->isInviteAvailable ? "True" : "False"));
  room = roomName;
  // The count covers the whole join: reaching the master does not clear it, only a new call with a
  // room name does.
  retries_ = 0;
  rt::RealtimeClient& client = GameServices::Realtime();
  if (client.IsConnected()) {
    engine::Log::Debug("Still Connect. Try to disconnect");
    // Set before the call, so that the callback finds the flag even if it runs inside
    // Disconnect().
    disconnectAsked_ = true;
    client.Disconnect();  // the disconnect callback connects again
    return;
  }
  Connect();
}

void PrivateRoomConnection::Connect() {
  engine::Log::Debug("Private Room Connect");
  rt::RealtimeClient& client = GameServices::Realtime();
  ServicesConnection::PrepareRealtime();
  // The room publishes user ids: the inviter knows this player by the id it invited.
  client.SetUserId(std::to_string(PlayerData::UniqueId()));
  // RoomState::ConnectOnline uses the same region for the inviter; the two must stay equal for the
  // room name to be found.
  client.Settings().fixedRegion = "asia";
  client.SetOfflineMode(false);
  client.ConnectUsingSettings();
}

void PrivateRoomConnection::OnDisconnected(rt::DisconnectCause cause) {
  engine::Log::Debug(std::string("Join Private Disconnected") + rt::DisconnectCauseName(cause));
  if (disconnectAsked_) {
    disconnectAsked_ = false;
    Connect();
    return;
  }
  if (retries_ >= kMaxRetries) {
    engine::Log::Warningf("[PrivateRoomConnection] Gave up after {} retries", retries_);
    if (ConnectPlayerPopup* popup = ConnectPlayerPopup::Find()) popup->PlayFail();
    return;
  }
  // With retries_ from 0 to 5 the waits are 1, 2, 4, 8, 16 and 30 s, the last cut down from 32.
  // The seventh unrequested disconnect finds retries_ at 6 and gives up.
  const double delay = std::min(kLongestRetryDelay, kFirstRetryDelay * std::pow(2.0, retries_));
  ++retries_;
  engine::Log::Debugf("[PrivateRoomConnection] Retry {} in {} s", retries_, delay);
  engine().Scheduler().Start(ReconnectAfter(delay), COROUTINE_RECONNECT_TAG, this);
}

engine::Routine PrivateRoomConnection::ReconnectAfter(double seconds) {
  co_await engine::Wait(seconds);
  Connect();
}

void PrivateRoomConnection::OnConnectedToMaster() {
  engine::Log::Debug("Join Private Room: " + room);
  GameServices::Realtime().JoinRoom(room);
  RoomTrace::ChatPublic("Want to join" + room);
}

void PrivateRoomConnection::OnJoinRoomFailed(int returnCode, const std::string& message) {
  // The room is gone or full: the join is not tried again, the connection stays up.
  engine::Log::Debug("Join Private Room Failed" + std::to_string(returnCode) + message);
  if (ConnectPlayerPopup* popup = ConnectPlayerPopup::Find()) popup->PlayFail();
}

void PrivateRoomConnection::OnJoinedRoom() {
  // Must be set before the match screen loads: OnDestroy reads it, and would otherwise drop the
  // connection the match needs.
  joined_ = true;
  const rt::Room* current = GameServices::Realtime().CurrentRoom();
  engine::Log::Debug("On Player Entered Room Private: " +
                     QuestionEnums::GetTypeName(PlayerData::InvitationQuestionType) + "  " +
                     (current ? current->name : room));
  engine::Log::Debug("Join Private Room Success");
  if (ConnectPlayerPopup* popup = ConnectPlayerPopup::Find()) popup->PlaySuccess();
  Analytics::LogEvent("invite_success");
  SceneExtension::GoToInGameScene(ModeEnums::Type::Online, PlayerData::InvitationQuestionType);
}

void PrivateRoomConnection::OnDestroy() {
  if (joined_) return;
  // Not in the room yet: whatever is still on its way must not take this player there.
  rt::RealtimeClient* client = engine().Service<rt::RealtimeClient>();
  // Compares the state instead of asking IsConnected(), so an attempt still in progress is dropped
  // too.
  if (client && client->State() != rt::ClientState::Disconnected) {
    engine::Log::Debug("[PrivateRoomConnection] Join given up: disconnect");
    client->Disconnect();
  }
}

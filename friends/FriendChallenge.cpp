// The friend challenge: a private room of the challenger's own, the friend invited privately
// once the room is joined, and the relay of the real-time callbacks that belong to it.
#include "cloud/Data.h"
#include "cloud/NetworkControllerChat.h"
#include "core/GameMessages.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "friends/FriendChallengeHost.h"
#include "friends/FriendController.h"
#include "friends/FriendIdentity.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/BotMessage.h"
#include "online/ConnectPlayerPopup.h"
#include "online/OnlineSelectUI.h"
#include "online/RoomState.h"

namespace rt = hosted::realtime;
namespace Id = FriendIdentity;

// ---- The challenge host -----------------------------------------------------------------------

void FriendChallengeHost::OnEnable() {
  previousRoomType_ = currentRoomType();
  RoomStateHost::OnEnable();
  engine::Ref<FriendChallengeHost> self(this);
  // After the host's own handling of the cancel (which drops the connection): the challenge
  // is over and its host goes.
  cancelListener_ =
      GameMessages::AddListener(CANCEL_MATCHING_EVENT, this, [self](const GameMessage&) {
        FriendChallengeHost* host = self.get();
        if (!host) return;
        if (FriendController* service = FriendController::Held()) {
          if (service->challengeHost() == host) service->EndChallenge();
        }
      });
}

void FriendChallengeHost::OnDisable() {
  GameMessages::RemoveListener(cancelListener_);
  cancelListener_ = 0;
  RoomStateHost::OnDisable();
}

void FriendChallengeHost::OnDestroy() {
  rt::RealtimeClient& client = GameServices::Realtime();
  if (!matchStarted && !released && client.IsConnected()) {
    engine::Log::Debug("[FriendController]: The challenge ended before the friend came");
    client.Disconnect();
  }
  currentRoomType() = previousRoomType_;
}

// ---- Starting a challenge ---------------------------------------------------------------------

bool FriendController::ChallengeFriend(const std::string& identity) {
  if (BLOCK_CHALLENGE_FRIEND) return false;
  if (!Id::IsIdentity(identity) || !Id::FindById(_tempFriendOnline, Id::IdPart(identity)))
    return false;
  _tempOpponentNameID = identity;
  PlayerData::_TempOpponentName = std::string(Id::NickName(identity));
  BotMessage::ResetBot();
  PlayerData::_TempMatchWithBotCount = 0;
  PlayWithOpponent();
  return true;
}

void FriendController::PlayWithOpponent() {
  const std::string friendId(Id::IdPart(_tempOpponentNameID));
  if (friendId.empty()) {
    engine::Log::Warning("[FriendController] No friend to challenge");
    return;
  }
  EndChallenge();
  IPopupHost* popups = PopupHost::Instance(engine());
  ConnectPlayerPopup* popup = popups ? ConnectPlayerPopup::Open(engine()) : nullptr;
  if (popup) popup->PlaySearching();

  // In the online lobby the lobby's own host drives the challenge, so only one private state
  // acts on the connection; elsewhere a host of this screen's own does.
  RoomStateHost* host = nullptr;
  OnlineSelectUI* lobby = OnlineSelectUI::Instance();
  if (lobby && lobby->host) {
    host = lobby->host.get();
    lobby->connectPlayerPopup = popup;
    ownHost_ = false;
  } else {
    engine::GameObject* object = engine().CreateObject(FriendChallengeHost::kObjectName);
    FriendChallengeHost* own = object->AddComponent<FriendChallengeHost>();
    auto look = [](void (ConnectPlayerPopup::*play)()) {
      return [play] {
        if (ConnectPlayerPopup* shown = ConnectPlayerPopup::Find()) (shown->*play)();
      };
    };
    own->looks.playSearching = look(&ConnectPlayerPopup::PlaySearching);
    own->looks.playSuccess = look(&ConnectPlayerPopup::PlaySuccess);
    own->looks.playFail = look(&ConnectPlayerPopup::PlayFail);
    own->looks.playFailInvite = look(&ConnectPlayerPopup::PlayFailInvite);
    host = own;
    ownHost_ = true;
  }
  challengeHost_ = host;
  // A challenge by id to the friend (a room named afresh, only the friend may start the match);
  // the invitation is the private one, sent once the room is joined.
  host->StartChallenge(friendId);
  if (auto* state = dynamic_cast<PrivateRoomState*>(host->joinState()))
    state->inviteOnCreated = false;
}

RoomState* FriendController::joinState() const {
  RoomStateHost* host = challengeHost_.get();
  if (!host) return nullptr;
  // The lobby's host may have moved on to another kind of search.
  return dynamic_cast<PrivateRoomState*>(host->joinState());
}

void FriendController::EndChallenge() {
  RoomStateHost* host = challengeHost_.get();
  challengeHost_ = nullptr;
  challengeRoomJoined_ = false;
  auto* own = ownHost_ ? dynamic_cast<FriendChallengeHost*>(host) : nullptr;
  ownHost_ = false;
  if (!own) return;  // the lobby's host goes on with the lobby
  // Now, not when the object goes at the end of the frame: a new challenge may connect first.
  own->released = true;
  rt::RealtimeClient& client = GameServices::Realtime();
  if (!own->matchStarted && client.IsConnected()) client.Disconnect();
  engine().Destroy(&own->gameObject());
}

void FriendController::HandleRefusedChallenge(const std::any& payload) {
  const Data* data = std::any_cast<Data>(&payload);
  RoomStateHost* host = challengeHost_.get();
  if (!data || !host || !joinState()) return;
  // Ends a pending challenge to this very friend, and nothing else.
  host->HandleRefuseMessage(data->userId);
}

// ---- Relay of the real-time callbacks ---------------------------------------------------------

void FriendController::OnConnectedToMaster() {
  ChatPublic("Connect master ");
  engine::Log::Debug("[FriendController]: OnConnectedToMaster");
}

void FriendController::OnCreatedRoom() {
  ChatPublic("CreateRoom");
  engine::Log::Debug("[FriendController]: OnCreatedRoom");
}

void FriendController::OnCreateRoomFailed(int returnCode, const std::string& message) {
  ChatPublic("JoinRoom fail");
  engine::Log::Debugf("[FriendController]: OnCreateRoomFailed {} {}", returnCode, message);
}

void FriendController::OnJoinedRoom() {
  const rt::Room* room = GameServices::Realtime().CurrentRoom();
  const std::string name = room ? room->name : std::string();
  ChatPublic("Join room " + name);
  engine::Log::Debug("[FriendController]: OnJoinedRoom " + name);
  if (!joinState() || name.empty() || name != PlayerData::_TempCreatedPrivateRoom) return;
  challengeRoomJoined_ = true;
  NetworkControllerChat::Instance().SendInvitePrivately(
      std::string(Id::IdPart(_tempOpponentNameID)));
}

void FriendController::OnPlayerEnteredRoom(const rt::Player& newPlayer) {
  engine::Log::Debug("[FriendController]: OnPlayerEnteredRoom " + newPlayer.nickName);
  if (!joinState()) return;
  // Only the invited friend counts: the private state ignores anyone else.
  if (newPlayer.userId.empty() || newPlayer.userId != PlayerData::_TempIdWhoInvited) return;
  if (auto* own = dynamic_cast<FriendChallengeHost*>(challengeHost_.get()))
    own->matchStarted = true;
  if (!newPlayer.nickName.empty()) PlayerData::_TempOpponentName = newPlayer.nickName;
  TryChangeOpponentName.Emit();
}

void FriendController::OnPlayerLeftRoom(const rt::Player& otherPlayer) {
  engine::Log::Debug("[FriendController]: OnPlayerLeftRoom " + otherPlayer.nickName);
}

void FriendController::OnJoinRoomFailed(int returnCode, const std::string& message) {
  ChatPublic("JoinRoom fail");
  // The failure look is the host's (its looks show on the connection popup of the screen).
  engine::Log::Debugf("[FriendController]: OnJoinRoomFailed {} {}", returnCode, message);
}

void FriendController::OnJoinRandomFailed(int returnCode, const std::string& message) {
  engine::Log::Debugf("[FriendController]: OnJoinRandomFailed {} {}", returnCode, message);
}

void FriendController::OnDisconnected(rt::DisconnectCause cause) {
  ChatPublic("DIsconnect");
  // An unexpected cause opens the network error popup through the host, which then leaves its
  // state alone; its own disconnects reach the state.
  engine::Log::Debug(std::string("[FriendController]: OnDisconnected ") +
                     rt::DisconnectCauseName(cause));
}

void FriendController::OnLeftRoom() {
  ChatPublic("LeftRoom");
  engine::Log::Debug("[FriendController]: OnLeftRoom");
  // The room the challenge was for is gone; a match it started goes on without the relay.
  // (A room left before the challenge joined its own is an earlier one.)
  if (challengeRoomJoined_) EndChallenge();
}

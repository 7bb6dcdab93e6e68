/*
 * Owns the one active room state, replaces it when the way of finding an opponent changes, and
 * passes the real-time callbacks on to it. States answer through game messages or by calling the
 * host, which then plays looks, switches state or disconnects. The kind of room is kept apart from
 * the state object, in currentRoomType(), and several handlers test it before they act. Installing
 * a state does not connect it: the Start and Join methods call Connect() afterwards, while the
 * handover to the bot relies on the disconnect callback.
 */
#include "online/RoomStateHost.h"

#include "core/GameMessages.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/BotMessage.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "online/NetworkController.h"
#include "services/Analytics.h"

namespace rt = hosted::realtime;

// The value is a function-local static, one per thread, so it outlives any single host: the next
// host enabled on that thread starts from the kind left here.
RoomType& RoomStateHost::currentRoomType() {
  static thread_local RoomType type = RoomType::Normal;
  return type;
}

void RoomStateHost::Start() {
  // Normal is installed whatever kind currentRoomType() held, unlike in OnEnable, which takes that
  // kind over.
  ChangeState(RoomType::Normal);
  ModeControllerExtension::SetBotActive(this, false);
}

void RoomStateHost::OnEnable() {
  RealtimeCallbacks::OnEnable();
  // Clears the old connection and state first; ChangeState then builds a new state for the
  // remembered kind.
  SetToDefault();
  ChangeState(currentRoomType());
  // The listeners hold a reference that is checked at each message, so one that arrives after the
  // host is gone does nothing.
  engine::Ref<RoomStateHost> self(this);
  auto bind = [self](void (RoomStateHost::*handler)(const GameMessage&)) {
    return [self, handler](const GameMessage& message) {
      if (RoomStateHost* host = self.get()) (host->*handler)(message);
    };
  };
  listeners_[0] = GameMessages::AddListener(RoomState::WAIT_TOO_LONG_EVENT, this,
                                            bind(&RoomStateHost::HandleWaitTooLong));
  listeners_[1] = GameMessages::AddListener(RoomState::PLAYER_JOINED_EVENT, this,
                                            bind(&RoomStateHost::HandlePlayerJoined));
  listeners_[2] = GameMessages::AddListener(RoomState::PLAYER_LEFT_EVENT, this,
                                            bind(&RoomStateHost::HandlePlayerLeft));
  listeners_[3] = GameMessages::AddListener(CANCEL_MATCHING_EVENT, this,
                                            bind(&RoomStateHost::HandleCancelMatching));
  NetworkController::Instance().isCheckInternet = true;
}

void RoomStateHost::OnDisable() {
  for (int& id : listeners_) {
    GameMessages::RemoveListener(id);
    id = 0;
  }
  // Held() can give null, and then there is no flag to clear.
  if (NetworkController* network = NetworkController::Held()) network->isCheckInternet = false;
  KillTimers();
  RealtimeCallbacks::OnDisable();
}

// Lists every timer tag RoomState declares. A new tag must be added here, or its timer could fire
// after the state it captured has been destroyed.
void RoomStateHost::KillTimers() {
  engine::Scheduler& scheduler = engine().Scheduler();
  scheduler.Kill(RoomState::COROUTINE_BOT_TAG);
  scheduler.Kill(RoomState::COROUTINE_GO_TO_SCENE);
  scheduler.Kill(RoomState::COROUTINE_PLAYER_NOT_ACCEPT);
  scheduler.Kill(RoomState::COROUTINE_RETRY_TAG);
  scheduler.Kill(RoomState::COROUTINE_LOOK_AGAIN_TAG);
}

void RoomStateHost::SetToDefault() {
  PlayerData::_TempIsReplay = false;
  PlayerData::_TempIsOpponentHangIn = false;
  rt::RealtimeClient& client = GameServices::Realtime();
  if (client.IsConnected()) client.Disconnect();
  // Until ChangeState installs the next state the pointer is null, and the callbacks below skip
  // the forwarding.
  joinState_.reset();
  ModeControllerExtension::SetBotActive(this, false);
}

// Assigning the new state destroys the old one, so code of the old state that leads here must not
// touch its members afterwards. A value outside the enum keeps the current state, but its timers
// are already stopped.
void RoomStateHost::ChangeState(RoomType roomType) {
  // Timers of the state being left must not act for the next one.
  KillTimers();
  switch (roomType) {
    case RoomType::Private:
      joinState_ = std::make_unique<PrivateRoomState>(*this);
      break;
    case RoomType::Normal:
      joinState_ = std::make_unique<NormalRoomState>(*this);
      break;
    case RoomType::Bot:
      joinState_ = std::make_unique<BotRoomState>(*this);
      break;
    case RoomType::ConnectPrivate:
      joinState_ = std::make_unique<ConnectPrivateState>(*this);
      break;
    default:
      return;
  }
  debugRoomState = RoomTypeName(roomType);
  ChangeRoomType(roomType);
}

// Fixes the match scene now, from the current question type, and clears the bot data of an earlier
// search. It does not connect; StartNormal does.
void RoomStateHost::PlayRandom() {
  PlayerData::NextScene = SceneExtension::GetSceneID(
      ModeEnums::Type::Online, ModeController::Instance().CurrentQuestionType());
  BotMessage::ResetBot();
  PlayerData::_TempMatchWithBotCount = 0;
  Play(looks.playSearching);
}

void RoomStateHost::StartNormal() {
  ChangeState(RoomType::Normal);
  joinState_->Connect();
}

void RoomStateHost::StartChallenge(const std::string& invitedId) {
  Analytics::LogEvent("invite_start");
  ChangeState(RoomType::Private);
  PlayerData::_TempIsReplay = false;
  PlayerData::_TempIsOpponentHangIn = false;
  ModeControllerExtension::SetBotActive(this, false);
  // The invited id and the room name must be in place before Connect(): PrivateRoomState keeps a
  // name that is not empty, and reserves the room for this id when it creates it.
  PlayerData::_TempIdWhoInvited = invitedId;
  // A room name of its own for every challenge.
  PlayerData::_TempCreatedPrivateRoom = RoomState::NewRoomName();
  joinState_->Connect();
}

void RoomStateHost::JoinInvitation() {
  ChangeState(RoomType::ConnectPrivate);
  joinState_->Connect();
}

// Ends a challenge after the 30-second wait, a refusal or the last failed room creation. The
// pending flag is cleared first, so a second refusal is ignored.
void RoomStateHost::HandlePlayerNotAccept() {
  if (auto* challenge = dynamic_cast<PrivateRoomState*>(joinState_.get()))
    challenge->EndChallenge();
  rt::RealtimeClient& client = GameServices::Realtime();
  if (client.IsConnected()) client.Disconnect();
  if (currentRoomType() == RoomType::Private) Play(looks.playFailInvite);
  GameMessages::Send(RoomState::PLAYER_LEFT_EVENT, &gameObject());
}

void RoomStateHost::HandleRefuseMessage(const std::string& senderId) {
  const auto* challenge = dynamic_cast<PrivateRoomState*>(joinState_.get());
  // The challenge is pending only once the room is created, so an earlier refusal is ignored. With
  // "42" invited, a refusal from "17" is ignored, and so is a second one from "42". The empty
  // check keeps a missing sender from matching an empty invited id.
  if (currentRoomType() != RoomType::Private || !challenge || !challenge->IsChallengePending() ||
      senderId.empty() || senderId != PlayerData::_TempIdWhoInvited) {
    engine::Log::Warningf("[RoomStateHost] Ignored a refusal from {}: no challenge to it",
                          senderId);
    return;
  }
  HandlePlayerNotAccept();
  // Without this the 30-second wait could still run out and report the same failure again.
  engine().Scheduler().Kill(RoomState::COROUTINE_PLAYER_NOT_ACCEPT);
}

void RoomStateHost::Play(const std::function<void()>& look) const {
  // A look may be left unset, as on the bare search screen, and calling an empty std::function
  // would throw.
  if (look) look();
}

// ---- Game messages ----------------------------------------------------------------------------

void RoomStateHost::HandleWaitTooLong(const GameMessage& /*message*/) {
  if (currentRoomType() != RoomType::Normal) return;  // only a random search hands over
  engine::Log::Debug("Handle Wait Too Long");
  // The bot state goes in before the disconnect, so the disconnect callback reaches it and not the
  // search being left.
  ChangeState(RoomType::Bot);
  GameServices::Realtime().Disconnect();
}

void RoomStateHost::HandlePlayerJoined(const GameMessage& /*message*/) {
  // The wait must end here, or HandlePlayerNotAccept would cut the connection after the opponent
  // has come.
  engine().Scheduler().Kill(RoomState::COROUTINE_PLAYER_NOT_ACCEPT);
  engine::Log::Debug("Handle Player Joined " + PlayerData::_TempOpponentName);
  Play(looks.playSuccess);
}

void RoomStateHost::HandlePlayerLeft(const GameMessage& /*message*/) {
  engine::Log::Debug("Handle Player Left ");
}

void RoomStateHost::HandleCancelMatching(const GameMessage& /*message*/) {
  engine::Log::Debug("cancel_online");
  // Read before ChangeState, which moves the host to the Normal kind.
  const bool challenge = currentRoomType() == RoomType::Private;
  // Nothing that was waiting may go on: no bot match, no match screen.
  KillTimers();
  ChangeState(RoomType::Normal);
  rt::RealtimeClient& client = GameServices::Realtime();
  // By now the Normal state is in place, and its inherited OnDisconnected does nothing, so the
  // cancelled search does not connect again.
  if (client.IsConnected()) client.Disconnect();
  if (challenge) Analytics::LogEvent("cancel_invite");
}

// ---- Real-time callbacks ----------------------------------------------------------------------

void RoomStateHost::OnConnectedToMaster() {
  debugCallback = "OnConnectedToMaster";
  if (joinState_) joinState_->OnConnectedToMaster();
}

void RoomStateHost::OnDisconnected(rt::DisconnectCause cause) {
  debugCallback = "OnDisconnected";
  if (cause != rt::DisconnectCause::None && cause != rt::DisconnectCause::ClientRequested) {
    // A connection lost without asking: matchmaking stops here.
    engine::Log::Warningf("[RoomStateHost] Disconnected: {}", rt::DisconnectCauseName(cause));
    // The state is not told of a lost connection, and a retry still waiting is stopped with the
    // other timers. Disconnects the game asked for go on to the state below, which may use them to
    // take its next step.
    KillTimers();
    if (IPopupHost* popups = PopupHost::Instance(engine())) popups->ShowNetworkDisconnectPopUp();
    return;
  }
  if (joinState_) joinState_->OnDisconnected(cause);
}

void RoomStateHost::OnCreatedRoom() {
  debugCallback = "OnCreatedRoom";
  if (joinState_) joinState_->OnCreatedRoom();
}

void RoomStateHost::OnCreateRoomFailed(int returnCode, const std::string& message) {
  debugCallback = "OnCreateRoomFailed";
  if (joinState_) joinState_->OnCreateRoomFailed(returnCode, message);
}

void RoomStateHost::OnJoinedRoom() {
  debugCallback = "OnJoinedRoom";
  if (joinState_) joinState_->OnJoinedRoom();
}

void RoomStateHost::OnJoinRoomFailed(int returnCode, const std::string& message) {
  debugCallback = "OnJoinRoomFailed";
  // A random search joins by name only to move to an older waiting room; when that room has
  // gone meanwhile, the search goes on without a failure look.
  if (!joinState_ || joinState_->Type() != RoomType::Normal) Play(looks.playFail);
  if (joinState_) joinState_->OnJoinRoomFailed(returnCode, message);
}

void RoomStateHost::OnJoinRandomFailed(int returnCode, const std::string& message) {
  debugCallback = "OnJoinRandomFailed";
  if (joinState_) joinState_->OnJoinRandomFailed(returnCode, message);
}

void RoomStateHost::OnOlderRoomFound(const std::string& roomName) {
  debugCallback = "OnOlderRoomFound";
  if (joinState_) joinState_->OnOlderRoomFound(roomName);
}

void RoomStateHost::OnPlayerEnteredRoom(const rt::Player& newPlayer) {
  debugCallback = "OnPlayerEnteredRoom";
  if (joinState_) joinState_->OnPlayerEnteredRoom(newPlayer);
}

// For a state that keeps the base behaviour this comes back as PLAYER_LEFT_EVENT, which
// HandlePlayerLeft only logs.
void RoomStateHost::OnPlayerLeftRoom(const rt::Player& otherPlayer) {
  debugCallback = "OnPlayerLeftRoom";
  if (joinState_) joinState_->OnPlayerLeftRoom(otherPlayer);
}

#include "match/OnlineQuestionController.h"

#include <cmath>

#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/MatchModeSeams.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "match/OnlineController.h"

using EventEnums::EventID;
using hosted::realtime::ReceiverGroup;

namespace {

bool Raise(const engine::Component* caller, EventID id, const std::any& payload,
           ReceiverGroup receivers) {
  return RealtimeNetworkExtension::RaiseEvent(
      caller, id, payload, hosted::realtime::SendOptions::SendReliable(), receivers);
}

int LocalActor() {
  return GameServices::Realtime().LocalPlayer().actorNumber;
}

// The actor the opponent-gone popups name: nobody is left on the other side.
constexpr int kOpponentGoneActor = 999;

int64_t NowTicks(const engine::Engine& e) {
  return static_cast<int64_t>(
      std::llround(e.Time().Monotonic() * OnlineQuestionController::kTicksPerSecond));
}

}  // namespace

void OnlineQuestionController::Awake() {
  ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
}

void OnlineQuestionController::OnEnable() {
  // A new match: the previous opponent's rating must not stand in for this one's.
  PlayerData::_TempOpponentElo = 0;
  PlayerData::_TempOpponentMatchCount = 0;
  opponentRatingReceived_ = false;
  BotMatch::BeginMatch();
  QuestionController::OnEnable();
  // A silent peer or service is noticed within a few pings, not after the connection's own
  // long limit: the other side's waiting time is only seconds.
  GameServices::Realtime().SetSilenceTimeout(
      static_cast<std::int64_t>(std::lround(GameConfig::onlineSilenceTimeout * 1000.0f)));
}

void OnlineQuestionController::OnDisable() {
  GameServices::Realtime().SetSilenceTimeout(0);
  QuestionController::OnDisable();
}

void OnlineQuestionController::Start() {
  QuestionController::Start();
  if (auto& seam = MatchModeSeams::Current().setCheckInternet) seam(true);
  PlayerData::_TempYouHangIn = false;
  BotMatch::OnBotMatchStart();
}

void OnlineQuestionController::CreateQuestion() {
  const std::vector<int> operations = ModeController::Instance().GetAllOperators();
  engine::Log::Debugf("Entity Count: {}", operations.size());
  CreateQuestionFrom(operations);
}

void OnlineQuestionController::HandleOnEndGame(const std::any& payload) {
  const bool endedBefore = isEndGame;
  QuestionController::HandleOnEndGame(payload);
  if (!endedBefore && isEndGame) {
    // Nobody is waited for any more.
    if (auto& seam = MatchModeSeams::Current().hideOpponentDisconnectedPopup) seam();
    SceneExtension::LoadLevel(this, SceneEnums::SceneID::SceneGameOverOnline,
                              engine::LoadSceneMode::Single);
  }
}

void OnlineQuestionController::HandleOnEloValueCame(const std::any& payload) {
  QuestionController::HandleOnEloValueCame(payload);
  const auto* message = std::any_cast<EloMessage>(&payload);
  if (message && !RealtimeNetworkExtension::IsLocalPlayer(this, message->actorNumber)) {
    opponentRatingReceived_ = true;
  }
}

int OnlineQuestionController::CalculateNewDeltaElo(int difficultyModeIndex, bool isWin) {
  if (!ModeControllerExtension::IsBotEnabled(this) && !opponentRatingReceived_) {
    // Without the opponent's rating there is nothing to rate against.
    engine::Log::Warning("[QuestionController] No rating of the opponent came: rating kept");
    PlayerData::_TempPlayerDeltaElo = 0;
    PlayerData::_TempOpponentDeltaElo = 0;
    return 0;
  }
  return QuestionController::CalculateNewDeltaElo(difficultyModeIndex, isWin);
}

void OnlineQuestionController::OnApplicationQuit() {
  const int actor = LocalActor();
  // The room's copy of the end never comes back to a process that is going: the quitter's own
  // defeat, match count and rating change are stored here first.
  if (!isEndGame) QuestionController::HandleOnEndGame(std::any(actor));
  Raise(this, EventID::OnEndGame, actor, ReceiverGroup::All);
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  client.SendAllOutgoingCommands();
  if (client.InRoom()) client.LeaveRoom(true);
}

void OnlineQuestionController::OnApplicationPause(bool paused) {
  if (paused) {
    if (!PlayerData::_TempYouHangIn && !PlayerData::_TempIsOpponentHangIn) CallHangIn();
  } else if (PlayerData::_TempYouHangIn) {
    ReturnFromHangIn();
  }
}

void OnlineQuestionController::CallHangIn() {
  PlayerData::_TempYouHangIn = true;
  Raise(this, EventID::OnHangIn, true, ReceiverGroup::Others);
  EventDispatcherExtension::PostEvent(this, EventID::OnPause, this, true);
  GameServices::Realtime().SendAllOutgoingCommands();
  hangInCountdownTime = NowTicks(engine());
}

void OnlineQuestionController::ReturnFromHangIn() {
  const double away =
      static_cast<double>(NowTicks(engine()) - hangInCountdownTime) / kTicksPerSecond;
  engine::Log::Debugf("[HangIn] hangInCountdownTime {}", away);
  if (away > GameConfig::REMOTE_ONLINE_WAITING_FOR_OPPONENT_DISCONNECTED_TIME()) {
    Raise(this, EventID::OnAbandon, LocalActor(), ReceiverGroup::All);
    return;
  }
  engine::Log::Debug("[HangIn] Un pause HangIn");
  PlayerData::_TempYouHangIn = false;
  if (auto& seam = MatchModeSeams::Current().hideOpponentDisconnectedPopup) seam();
  EventDispatcherExtension::PostEvent(this, EventID::OnPause, this, false);
  Raise(this, EventID::OnHangIn, false, ReceiverGroup::Others);
}

void OnlineQuestionController::OnPlayerLeftRoom(const hosted::realtime::Player& otherPlayer) {
  engine::Log::Debugf("[OnlineQuestionController] PlayerData has left... {}",
                      otherPlayer.actorNumber);
  if (ModeControllerExtension::IsBotEnabled(this) ||
      RealtimeNetworkExtension::IsLocalPlayer(this, otherPlayer.actorNumber) || isEndGame)
    return;
  if (auto& seam = MatchModeSeams::Current().showOpponentDisconnectedForeverPopUp) seam();
  // Nobody is left to play against: the match ends here, as a win by the opponent's
  // abandonment (unless it was decided already), and no further question comes.
  HandleOnEndGame(std::any(kOpponentGoneActor));
}

void OnlineQuestionController::OnLeftRoom() {
  // Left without asking means the connection went: the disconnect that follows says so.
  engine::Log::Debug("[OnlineHUD] On Left room");
}

void OnlineQuestionController::OnDisconnected(hosted::realtime::DisconnectCause cause) {
  using hosted::realtime::DisconnectCause;
  const bool asked = cause == DisconnectCause::ClientRequested || cause == DisconnectCause::None;
  if (!asked) {
    if (ModeControllerExtension::IsBotEnabled(this) || isEndGame) return;
    engine::Log::Warningf("[OnlineQuestionController] The connection was lost: {}",
                          hosted::realtime::DisconnectCauseName(cause));
    // This side cannot play on: the match ends for it as its own abandonment, as the other
    // side records it, and the popup host tells the player the connection went.
    QuestionController::HandleOnEndGame(std::any(LocalActor()));
    if (auto& seam = MatchModeSeams::Current().showNetworkDisconnectPopUp) seam();
    return;
  }
  if (cause != DisconnectCause::ClientRequested || !ModeControllerExtension::IsBotEnabled(this))
    return;
  engine::Log::Debug("Disconnect By Client. Reconnect");
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  client.Settings().startInOfflineMode = true;
  client.ConnectUsingSettings();
}

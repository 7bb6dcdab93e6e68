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
}

void OnlineQuestionController::Start() {
  QuestionController::Start();
  if (auto& seam = MatchModeSeams::Get().setCheckInternet) seam(true);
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
  if (auto& seam = MatchModeSeams::Get().hideOpponentDisconnectedPopup) seam();
  EventDispatcherExtension::PostEvent(this, EventID::OnPause, this, false);
  Raise(this, EventID::OnHangIn, false, ReceiverGroup::Others);
}

void OnlineQuestionController::OnPlayerLeftRoom(const hosted::realtime::Player& otherPlayer) {
  engine::Log::Debugf("[OnlineQuestionController] PlayerData has left... {}",
                      otherPlayer.actorNumber);
  if (ModeControllerExtension::IsBotEnabled(this) ||
      RealtimeNetworkExtension::IsLocalPlayer(this, otherPlayer.actorNumber))
    return;
  if (auto& seam = MatchModeSeams::Get().showOpponentDisconnectedForeverPopUp) seam();
}

void OnlineQuestionController::OnLeftRoom() {
  engine::Log::Debug("[OnlineHUD] On Left room");
  if (ModeControllerExtension::IsBotEnabled(this)) return;
  if (auto& seam = MatchModeSeams::Get().showOpponentDisconnectedPopup) seam();
}

void OnlineQuestionController::OnDisconnected(hosted::realtime::DisconnectCause cause) {
  if (cause != hosted::realtime::DisconnectCause::ClientRequested ||
      !ModeControllerExtension::IsBotEnabled(this))
    return;
  engine::Log::Debug("Disconnect By Client. Reconnect");
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  client.Settings().startInOfflineMode = true;
  client.ConnectUsingSettings();
}

/*
 * Prepares a match played on one device. Awake records the mode and clears the bot flag on the
 * shared ModeController, OnEnable subscribes to the end of the countdown, and Start connects the
 * real-time client offline. When the countdown message arrives, the view supplied by the subclass
 * is activated.
 */
#include "match/TrainingController.h"

#include "core/GameMessages.h"
#include "core/GameServices.h"
#include "core/RealtimeNetworkExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/Countdown.h"
#include "match/ModeController.h"

void LocalModeController::OnEnable() {
  RealtimeCallbacks::OnEnable();
  // The listener captures this object, so its handle is kept for OnDisable to remove it.
  countdownListener_ =
      GameMessages::AddListener(Countdown::COUNTDOWN_END_EVENT, this,
                                [this](const GameMessage& message) { OnCountDownEnd(message); });
}

void LocalModeController::OnDisable() {
  GameMessages::RemoveListener(countdownListener_);
  RealtimeCallbacks::OnDisable();
}

void LocalModeController::Start() {
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  // Set before connecting, because ConnectUsingSettings works from these settings.
  client.Settings().startInOfflineMode = true;
  client.ConnectUsingSettings();
}

void LocalModeController::OnCountDownEnd(const GameMessage& /*message*/) {
  engine::Log::Debug("OnCountDownEnd");
  // The view is a reference that may be empty, in which case the message has no effect.
  if (engine::GameObject* view = View()) view->SetActive(true);
}

void LocalModeController::SendEvent() {
  RealtimeNetworkExtension::RaiseEvent(this, EventEnums::EventID::OnCountdownCompleted,
                                       GameServices::Realtime().LocalPlayer().actorNumber,
                                       hosted::realtime::SendOptions::SendReliable(),
                                       hosted::realtime::ReceiverGroup::MasterClient);
}

void TrainingController::Awake() {
  ModeController& modes = ModeController::Instance();
  modes.CurrentMode = ModeEnums::Type::Training;
  engine::Log::Debug("Set Mode");
  modes.IsBot = false;
}

void TwoPlayerController::Awake() {
  ModeController& modes = ModeController::Instance();
  modes.CurrentMode = ModeEnums::Type::TwoPlayer;
  modes.IsBot = false;
}

/*
 * Starts an online match screen and keeps the count of bot matches. Start settles whether the
 * opponent is the bot and moves a bot match onto the offline client, directly or through
 * OnDisconnected. When the countdown ends, its message leads to the ready signal for the master
 * client.
 */
#include "match/OnlineController.h"

#include "core/GameMessages.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/RealtimeNetworkExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/Bot.h"
#include "match/BotController.h"
#include "match/Countdown.h"
#include "match/MatchAnalytics.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "match/RandomSource.h"
#include "services/AnalyticsEvents.h"

namespace BotMatch {
namespace {
// Each thread has its own copy, so the BotMatch functions agree only when called from the same
// thread.
thread_local bool counted = false;
}  // namespace

// Has to run before the match's first OnBotMatchStart; a reset after it would let the same match
// be counted twice.
void BeginMatch() {
  counted = false;
}

void OnBotMatchStart() {
  if (!ModeControllerExtension::IsBotEnabled(nullptr)) return;
  // Only the count is guarded: a second call in the same match still reaches ChooseBot.
  if (!counted) {
    counted = true;
    PlayerData::_TempMatchWithBotCount += 1;
  }
  const ModeEnums::Type mode = ModeEnums::Type::Online;
  const QuestionEnums::Type type = ModeControllerExtension::GetCurrentQuestionType(nullptr);
  EngineRandomSource random(GameServices::Engine().Random());
  Bot::ChooseBot(PlayerData::LoadDifficulty(), PlayerData::LoadRatio(mode, type) * 100.0f,
                 PlayerData::LoadTotalMatch(mode, type), PlayerData::LoadElo(), random);
}

bool IsCounted() {
  return counted;
}

int MatchNumber() {
  // Gives the same number before and after counting: with two earlier matches it is 2 + 1 = 3,
  // then 3 + 0 = 3.
  return PlayerData::_TempMatchWithBotCount + (counted ? 0 : 1);
}

}  // namespace BotMatch

namespace {

// Connects the real-time client in offline mode (a match against the bot runs there).
void ConnectOffline() {
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  // Set before connecting, because ConnectUsingSettings works from these settings.
  client.Settings().startInOfflineMode = true;
  client.ConnectUsingSettings();
}

}  // namespace

void OnlineController::Awake() {
  ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
}

void OnlineController::OnEnable() {
  RealtimeCallbacks::OnEnable();
  BotMatch::BeginMatch();
  // The callback captures this, so the id is kept for OnDisable to remove it.
  countdownListener_ =
      GameMessages::AddListener(Countdown::COUNTDOWN_END_EVENT, this,
                                [this](const GameMessage& message) { OnCountDownEnd(message); });
}

void OnlineController::OnDisable() {
  GameMessages::RemoveListener(countdownListener_);
  RealtimeCallbacks::OnDisable();
}

void OnlineController::Start() {
  if (Countdown* c = countdown.get()) c->StartCountdown();
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  ModeController& modes = ModeController::Instance();
  if (!client.IsConnected()) {
    modes.IsBot = true;
    ConnectOffline();
  } else if (modes.IsBot) {
    client.Disconnect();  // reconnected offline by the disconnect callback
  }
  if (!modes.IsBot) {
    MatchAnalytics::LogEvent(AnalyticsEvents::kPlayOnlineWithRealPlayer);
    return;
  }
  // Read before OnBotMatchStart, so a bot first chosen there is not named in this log line; with
  // no bot the name is empty.
  Bot* bot = BotController::CurrentBot();
  engine::Log::Debug("[QuestionController] Bot is " + (bot ? bot->botName : std::string()));
  BotMatch::OnBotMatchStart();
}

void OnlineController::OnDisconnected(hosted::realtime::DisconnectCause cause) {
  // Other causes, or a requested disconnect in a human match, do not reconnect here.
  if (cause == hosted::realtime::DisconnectCause::ClientRequested &&
      ModeController::Instance().IsBot) {
    ConnectOffline();
  }
}

void OnlineController::OnCountDownEnd(const GameMessage& message) {
  engine::Log::Debug("OnCountDownEnd");
  // If the source is gone or has no parent, nothing is hidden and the ready signal still goes out.
  if (engine::GameObject* source = message.source.get()) {
    if (engine::GameObject* parent = source->parent()) parent->SetActive(false);
  }
  if (Countdown* c = countdown.get()) c->KillCountdown();
  SendEvent();
}

void OnlineController::SendEvent() {
  RealtimeNetworkExtension::RaiseEvent(this, EventEnums::EventID::OnCountdownCompleted,
                                       GameServices::Realtime().LocalPlayer().actorNumber,
                                       hosted::realtime::SendOptions::SendReliable(),
                                       hosted::realtime::ReceiverGroup::MasterClient);
}

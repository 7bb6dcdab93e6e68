/*
 * Shows the result of an online match and runs the agreement on a rematch. The result is read from
 * the temporary PlayerData fields. Acceptances travel as OnAcceptReplay events that carry an actor
 * number: the rematch button raises the local player's over the network, the bot's are posted
 * locally, and both the dialog and the button listen. The dialog gathers distinct actors and
 * starts the rematch, while the button only changes its caption and lock. A departed opponent, a
 * lost connection and an unwilling bot all end in the button's HandlePlayerLeftRoom. Retry instead
 * leaves the room and has the dialog load the online selection.
 */
#include "match_screens/OnlineGameOverDialog.h"

#include <fmt/format.h>

#include "core/AudioEnums.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/ModeEnums.h"
#include "core/PlayerData.h"
#include "core/QuestionEnums.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "services/AdController.h"
#include "services/Analytics.h"
#include "uikit/HudText.h"
#include "uikit/SkeletonGraphic.h"

using EventEnums::EventID;
namespace rt = hosted::realtime;

namespace {

int LocalActor() {
  return GameServices::Realtime().LocalPlayer().actorNumber;
}

std::string SignedDelta(int value) {
  // Zero takes the plus sign too: 12 gives "+12", 0 gives "+0", and -7 gives "-7" because the
  // number brings its own minus.
  return value >= 0 ? fmt::format("+{}", value) : fmt::format("{}", value);
}

std::string Term(const char* term) {
  return GameText::Translate(term, true);
}

}  // namespace

// ---- Bot chances ------------------------------------------------------------------------------

int GameOverDialogOnline::BotAskChance(int botMatches) {
  // Counts outside 1 to 3, 0 included, fall to the default of 10.
  switch (botMatches) {
    case 1:
      return 50;
    case 2:
      return 30;
    case 3:
      return 20;
    default:
      return 10;
  }
}

int GameOverDialogOnline::BotRespondChance(int botMatches) {
  // Higher than the ask chance until both reach 10, and one match slower to get there: after three
  // bot matches the bot accepts at 30 but asks at 20.
  switch (botMatches) {
    case 1:
      return 80;
    case 2:
      return 50;
    case 3:
      return 30;
    case 4:
      return 20;
    default:
      return 10;
  }
}

bool GameOverDialogOnline::GenerateBotAsk(int botMatches) {
  // After one bot match the chance is 50, so draws of 1 to 50 ask and 51 to 100 do not.
  return engine().Random().Range(1, 100) <= BotAskChance(botMatches);
}

bool GameOverDialogOnline::GenerateBotRespond(int botMatches) {
  return engine().Random().Range(1, 100) <= BotRespondChance(botMatches);
}

// ---- Lifecycle --------------------------------------------------------------------------------

void GameOverDialogOnline::OnEnable() {
  BaseDialog::OnEnable();
  EventDispatcherExtension::RegisterListener<&GameOverDialogOnline::HandleAcceptReplay>(
      this, EventID::OnAcceptReplay);
  EventDispatcherExtension::RegisterListener<&GameOverDialogOnline::HandleRetry>(this,
                                                                                 EventID::OnRetry);
  SoundManager::Instance().PlayMusic(MusicName::Results);
}

void GameOverDialogOnline::OnDisable() {
  BaseDialog::OnDisable();
  // Each removal must name the same handler and event as its registration in OnEnable.
  EventDispatcherExtension::RemoveListener<&GameOverDialogOnline::HandleAcceptReplay>(
      this, EventID::OnAcceptReplay);
  EventDispatcherExtension::RemoveListener<&GameOverDialogOnline::HandleRetry>(this,
                                                                               EventID::OnRetry);
  // The bot has two pending paths, the offer routine stopped by tag and the delayed answer stopped
  // by handle. Both must end here, or an acceptance could be posted after the dialog has closed.
  engine().Scheduler().Kill(ASK_COROUTINE_TAG);
  botAnswer_.Cancel();
  PlayerData::_TempOpponentRegion.clear();
}

void GameOverDialogOnline::Start() {
  BaseDialog::Start();
  Analytics::SetCurrentScreen("scene_OnlineGameOver");
}

// Null when the object is not set or carries no RevengeButton, so callers test the result.
RevengeButton* GameOverDialogOnline::Revenge() const {
  engine::GameObject* object = revengeButton.get();
  return object ? object->GetComponent<RevengeButton>() : nullptr;
}

void GameOverDialogOnline::EnableHud() {
  BaseDialog::EnableHud();
  AdController::ShowBannerAds("default", AdController::Position::Top);
  // Either flag rules the rematch out: the bot makes no offer, and the button is hidden below in
  // bot matches and duels alike.
  const bool hungIn = PlayerData::_TempIsOpponentHangIn || PlayerData::_TempYouHangIn;
  if (ModeControllerExtension::IsBotEnabled(this)) {
    if (!hungIn) {
      const double delay = engine().Random().Range(1.0f, 4.0f);
      // Started under the tag so that the player's own request, or closing the dialog, can stop
      // the offer.
      engine().Scheduler().Start(AskRoutine(delay), ASK_COROUTINE_TAG, this,
                                 engine::Segment::SlowUpdate);
    }
  } else {
    const rt::RealtimeClient& client = GameServices::Realtime();
    const rt::Room* room = client.CurrentRoom();
    // The opponent may have gone before the dialog opened. With no room, or only one player in it,
    // the button starts in its "has left" state.
    if (!room || room->PlayerCount() <= 1) {
      if (RevengeButton* button = Revenge()) button->HandlePlayerLeftRoom();
    }
  }
  if (hungIn) {
    if (engine::GameObject* object = revengeButton.get()) object->SetActive(false);
  }
}

// ---- Result -----------------------------------------------------------------------------------

bool GameOverDialogOnline::IsVictory() const {
  // Zero means that nobody abandoned. Any other value decides the result alone and the scores are
  // ignored: an opponent who leaves while ahead 5 to 3 still loses.
  const int abandoner = PlayerData::_TempAbandonActorNumber;
  if (abandoner != 0) return !RealtimeNetworkExtension::IsLocalPlayer(this, abandoner);
  return PlayerData::_TempScoreLocalPlayer > PlayerData::_TempScorePlayer2;  // a tie loses
}

void GameOverDialogOnline::RefreshUI(const std::any& /*payload*/) {
  HudText::SetText(opponentPlayerName, PlayerData::_TempOpponentName, engine::kStyleNormal, 0,
                   &GameConfig::EnglishFont(), false);
  HudText::SetText(localPlayerName, PlayerData::LoadNickName(), engine::kStyleNormal, 0,
                   &GameConfig::EnglishFont(), false);
  HudText::Set(localPlayerScoreDesc, fmt::format("{}", PlayerData::_TempScoreLocalPlayer));
  HudText::Set(rivalPlayerScoreDesc, fmt::format("{}", PlayerData::_TempScorePlayer2));
  HudText::Set(localPlayerEloDelta, SignedDelta(PlayerData::_TempPlayerDeltaElo));
  HudText::Set(opponentEloDelta, SignedDelta(PlayerData::_TempOpponentDeltaElo));
  // Hidden first on every refresh, since only a win by abandonment shows it again.
  if (opponentAbandonDesc) opponentAbandonDesc->gameObject().SetActive(false);

  const QuestionEnums::Type type = ModeController::Instance().CurrentQuestionType();
  const std::string prefix = "mode_online_" + QuestionEnums::GetTypeLogString(type);
  const int abandoner = PlayerData::_TempAbandonActorNumber;
  // Both branches play a sound and log an event, so calling RefreshUI again repeats them along
  // with the texts.
  if (IsVictory()) {
    SoundManagerExtension::PlayAudioSound(this, AudioEnums::SoundId::Win);
    if (SkeletonGraphic* brain = localBrain.get()) brain->SetAnimation(0, localVictory, true);
    if (SkeletonGraphic* brain = rivalBrain.get()) brain->SetAnimation(0, enemyLose, true);
    HudText::SetText(localGameOverTitle, Term("victory"));
    HudText::SetText(rivalGameOverTitle, Term("defeat"));
    HudText::SetColor(localGameOverTitle, colorVictory);
    HudText::SetColor(rivalGameOverTitle, colorDefeat);
    // In this branch a nonzero abandoner can only be the opponent, because IsVictory returns false
    // when it is the local player.
    if (abandoner != 0 && opponentAbandonDesc) {
      opponentAbandonDesc->gameObject().SetActive(true);
      HudText::SetText(opponentAbandonDesc, "(" + Term("Text_title_popup_abandon") + ")");
    }
    Analytics::LogEvent(prefix + "_win");
  } else {
    SoundManagerExtension::PlayAudioSound(this, AudioEnums::SoundId::Lose);
    if (SkeletonGraphic* brain = localBrain.get()) brain->SetAnimation(0, localLose, true);
    if (SkeletonGraphic* brain = rivalBrain.get()) brain->SetAnimation(0, enemyVictory, true);
    HudText::SetText(localGameOverTitle, Term("defeat"));
    HudText::SetText(rivalGameOverTitle, Term("victory"));
    HudText::SetColor(localGameOverTitle, colorDefeat);
    HudText::SetColor(rivalGameOverTitle, colorVictory);
    Analytics::LogEvent(prefix + "_lose");
  }
}

void GameOverDialogOnline::SetVictoryText(const engine::Ref<engine::Graphic>& text) {
  HudText::SetText(text, Term("victory"));
}

void GameOverDialogOnline::SetDefeatText(const engine::Ref<engine::Graphic>& text) {
  HudText::SetText(text, Term("defeat"));
}

// ---- Rematch ----------------------------------------------------------------------------------

engine::Routine GameOverDialogOnline::AskRoutine(double delay) {
  // The bot's offer in two stages: after the first wait it asks or gives up, and after a second
  // wait of 15 to 20 seconds the button closes in either case. The routine is killed if the player
  // asks during the first wait.
  co_await engine::Wait(delay);
  if (GenerateBotAsk(PlayerData::_TempMatchWithBotCount)) {
    // Set before the event goes out, so that a later tap by the player counts as the answer and
    // does not schedule a second reply from the bot.
    botAsked = true;
    EventDispatcherExtension::PostEvent(this, EventID::OnAcceptReplay, this, std::any(kBotActor));
  } else if (RevengeButton* button = Revenge()) {
    button->HandlePlayerLeftRoom();
  }
  co_await engine::Wait(engine().Random().Range(15.0f, 20.0f));
  // The offer expires.
  if (RevengeButton* button = Revenge()) button->HandlePlayerLeftRoom();
}

bool GameOverDialogOnline::IsRematchActor(const engine::Component* caller, std::int32_t actor) {
  // The local player passes before any room lookup, so this holds in a bot match and without a
  // room. The rematch button uses the same test, which keeps it and the dialog agreed on whose
  // acceptance counts.
  if (RealtimeNetworkExtension::IsLocalPlayer(caller, actor)) return true;
  if (ModeControllerExtension::IsBotEnabled(caller)) return actor == kBotActor;
  const rt::Room* room = GameServices::Realtime().CurrentRoom();
  return room && room->GetPlayer(actor) != nullptr;
}

void GameOverDialogOnline::HandleAcceptReplay(const std::any& payload) {
  // The pointer form of any_cast gives null instead of throwing when the payload is not exactly an
  // int32_t, so senders must put that type in.
  const auto* actor = std::any_cast<std::int32_t>(&payload);
  if (!actor) return;
  if (!IsRematchActor(this, *actor)) {
    engine::Log::Warningf("[GameOverDialogOnline] Ignored a rematch acceptance of actor {}",
                          *actor);
    return;
  }
  // Each side counts once, however often it taps or its acceptance comes.
  if (!accepted_.insert(*actor).second) return;
  acceptCount = static_cast<int>(accepted_.size());
  const bool local = RealtimeNetworkExtension::IsLocalPlayer(this, *actor);
  // The bot replies only to the local player's acceptance, only if it did not ask first, and only
  // once.
  if (!botAsked && local && !botResponding_ && ModeControllerExtension::IsBotEnabled(this)) {
    // The player asked first: the bot answers a few seconds later.
    botResponding_ = true;
    // The offer routine has to stop here. Left running, it could draw on its own or expire and
    // close the button while the answer is still pending.
    engine().Scheduler().Kill(ASK_COROUTINE_TAG);
    engine::Ref<GameOverDialogOnline> self(this);
    botAnswer_ = engine().Scheduler().Delay(
        engine().Random().Range(2.0f, 6.0f),
        [self] {
          GameOverDialogOnline* dialog = self.get();
          if (!dialog) return;
          // On a yes the posted event comes back into HandleAcceptReplay. The set then goes from
          // the local player alone to the local player and 999, the count reaches 2 and the
          // rematch starts.
          if (dialog->GenerateBotRespond(PlayerData::_TempMatchWithBotCount)) {
            EventDispatcherExtension::PostEvent(dialog, EventID::OnAcceptReplay, dialog,
                                                std::any(kBotActor));
          } else if (RevengeButton* button = dialog->Revenge()) {
            button->HandlePlayerLeftRoom();
          }
        },
        {}, this);
  }
  // Two acceptances are not enough by themselves: the local player must be one of them, so nobody
  // is taken into a rematch without having tapped.
  const bool localIn = accepted_.count(LocalActor()) > 0;
  if (acceptCount >= 2 && localIn) StartRematch();
}

void GameOverDialogOnline::StartRematch() {
  // A further accepted actor would bring the count check here again; the flag keeps it to one load
  // and one log entry.
  if (rematchStarted_) return;
  rematchStarted_ = true;
  Analytics::LogEvent("mode_replay_online");
  rt::RealtimeClient& client = GameServices::Realtime();
  // In a room whose screens follow the master, the master's load brings the other side along;
  // loading on both sides would load the match screen twice on the follower.
  if (client.InRoom() && client.AutomaticallySyncScene() && !client.IsMasterClient() &&
      !ModeControllerExtension::IsBotEnabled(this)) {
    engine::Log::Debug("[GameOverDialogOnline] Rematch: following the master's screen");
    return;
  }
  // Reached in a bot match, by the master, by a client whose screens do not follow the master, and
  // by a client outside a room.
  SceneExtension::GoToInGameScene(this, ModeEnums::Type::Online,
                                  ModeController::Instance().CurrentQuestionType());
}

void GameOverDialogOnline::HandleRetry(const std::any& /*payload*/) {
  rt::RealtimeClient& client = GameServices::Realtime();
  // Covers a client that is connected but not in a room, which RetryButton leaves connected.
  if (client.IsConnected()) client.Disconnect();
  SceneExtension::LoadLevelSynced(this, SceneEnums::SceneID::SceneOnlineSelect);
}

// ---- Rematch button ---------------------------------------------------------------------------

void RevengeButton::OnEnable() {
  BaseButton::OnEnable();
  EventDispatcherExtension::RegisterListener<&RevengeButton::HandleAcceptReplay>(
      this, EventID::OnAcceptReplay);
}

void RevengeButton::OnDisable() {
  BaseButton::OnDisable();
  EventDispatcherExtension::RemoveListener<&RevengeButton::HandleAcceptReplay>(
      this, EventID::OnAcceptReplay);
}

void RevengeButton::Start() {
  BaseButton::Start();
  RefreshUI();
}

void RevengeButton::RefreshUI() {
  // A button the dialog has already put in its "has left" state keeps that caption.
  if (hasLeft_) {
    SetCaption("Text_desc_button_revenge_state_hasleft", 15);
  } else {
    SetCaption("Text_desc_button_revenge", 0);
  }
}

void RevengeButton::SetCaption(const char* term, int lineLimit) {
  (void)lineLimit;  // the text layer wraps right-to-left lines itself
  HudText::SetText(revengeTitle, Term(term));
}

// Takes finished text, whereas SetCaption takes a term and translates it.
void RevengeButton::SetRevengeDesc(const std::string& status) {
  HudText::SetText(revengeTitle, status);
}

void RevengeButton::Interact() {
  PlayerData::_TempIsReplay = true;
  // Locked at once: a second tap must not count twice.
  Disable();
  rt::RealtimeClient& client = GameServices::Realtime();
  const rt::Room* room = client.CurrentRoom();
  // Alone in the room there is nobody to ask, so the tap closes the button and leaves, and no
  // acceptance is sent.
  if (room && !ModeControllerExtension::IsBotEnabled(this) && room->PlayerCount() <= 1) {
    HandlePlayerLeftRoom();
    client.Disconnect();
    return;
  }
  // Addressed to all receivers, the sender included, because the dialog and this button learn of
  // the player's own tap only through the event. Sent to the others alone, the local side would
  // never be counted.
  RealtimeNetworkExtension::RaiseEvent(this, EventID::OnAcceptReplay, std::any(LocalActor()),
                                       rt::SendOptions::SendReliable(), rt::ReceiverGroup::All);
}

void RevengeButton::HandleAcceptReplay(const std::any& payload) {
  const auto* actor = std::any_cast<std::int32_t>(&payload);
  // Once the button is in its "has left" state, a late acceptance no longer changes the caption.
  if (!actor || hasLeft_ || !GameOverDialogOnline::IsRematchActor(this, *actor)) return;
  // Separate from the dialog's count: this one counts events, so a repeat from the same actor
  // raises it too.
  ++acceptCount;
  if (acceptCount != 1) return;  // only the first acceptance changes the button
  // If the player was first, the button waits, locked. If the other side was first, it stays open
  // for the player to answer; that tap locks it in Interact, and the caption stays because the
  // second acceptance returns above.
  if (RealtimeNetworkExtension::IsLocalPlayer(this, *actor)) {
    SetCaption("Text_desc_button_revenge_state_waiting", 20);
    Disable();
  } else {
    SetCaption("Text_desc_button_revenge_state_accept", 17);
  }
  isBlink = true;
}

void RevengeButton::HandlePlayerLeftRoom() {
  isBlink = false;
  // Nothing in this class sets the flag back, so the state is final for the button. RefreshUI
  // reads it, which keeps the caption right even when this runs before Start.
  hasLeft_ = true;
  SetCaption("Text_desc_button_revenge_state_hasleft", 15);
  Disable();
}

void RevengeButton::Update() {
  rt::RealtimeClient& client = GameServices::Realtime();
  const rt::Room* room = client.CurrentRoom();
  // Checked on each update besides the OnPlayerLeftRoom callback. A bot match is exempt, since the
  // bot need not be a player in the room.
  if (room && room->PlayerCount() <= 1 && !ModeControllerExtension::IsBotEnabled(this)) {
    HandlePlayerLeftRoom();
    client.Disconnect();
    return;
  }
  // A button already tapped is not interactable and is passed over here; OnDisconnected closes it
  // whatever its state. The hasLeft_ test keeps this from repeating on each update.
  if (!client.IsConnected() && !hasLeft_ && IsInteractable()) HandlePlayerLeftRoom();
}

void RevengeButton::OnPlayerLeftRoom(const rt::Player& /*otherPlayer*/) {
  HandlePlayerLeftRoom();
}

void RevengeButton::OnDisconnected(rt::DisconnectCause /*cause*/) {
  HandlePlayerLeftRoom();
}

// ---- Retry button -----------------------------------------------------------------------------

void RetryButton::Interact() {
  rt::RealtimeClient& client = GameServices::Realtime();
  if (client.InRoom()) {
    // Turned off before disconnecting, so that a screen load by the master cannot carry this
    // client along while it is leaving.
    client.SetAutomaticallySyncScene(false);
    client.Disconnect();
  }
  const ModeEnums::Type mode = ModeControllerExtension::GetCurrentMode(this);
  const QuestionEnums::Type type = ModeController::Instance().CurrentQuestionType();
  Analytics::LogEvent("mode_" + ModeEnums::GetModeLogString(mode) + "_" +
                      QuestionEnums::GetTypeLogString(type) + "_replay");
  // Posted last, because the dialog's HandleRetry answers by loading the selection screen; the
  // mode and question type are read and logged before that.
  EventDispatcherExtension::PostEvent(this, EventID::OnRetry, this);
}

void RetryButton::RefreshUI() {
  if (title) HudText::SetText(title, Term("Text_desc_button_retry"));
}

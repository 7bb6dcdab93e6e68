/*
 * Runs the HUD of an online match by reacting to match events and to the opponent's emotions. The
 * overrides pass each event to BaseUI and add the second player's side: score, mirrored buttons,
 * mascot and pause popup. Scores, timer and the opponent's stored name are read from PlayerData,
 * while answers and questions arrive as typed payloads that are ignored when the type does not
 * fit. Enabling and disabling must stay paired, since one subscribes what the other removes. The
 * two subclasses set the question type and decide, through FindMirror, which mirrored button
 * stands for an answer.
 */
#include "match_screens/OnlineUI.h"

#include <fmt/format.h>

#include "core/BaseDialog.h"
#include "core/CoroutineUtils.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/PrefabHelper.h"
#include "core/RealtimeNetworkExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/EmotionController.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "match/OnlineController.h"
#include "match_screens/EmotionEffect.h"
#include "match_screens/ResultButton.h"
#include "online/NetworkController.h"
#include "services/Analytics.h"
#include "uikit/HudText.h"
#include "uikit/SkeletonGraphic.h"

using EventEnums::EventID;

namespace {

// Switching on goes through Instance(), but switching off uses Held(), which can be null. A HUD
// being torn down then simply does nothing when no controller is held.
void SetCheckInternet(bool check) {
  if (check) {
    NetworkController::Instance().isCheckInternet = true;
  } else if (NetworkController* network = NetworkController::Held()) {
    network->isCheckInternet = false;
  }
}

}  // namespace

// ---- Lifecycle --------------------------------------------------------------------------------

void OnlineUI::Awake() {
  BaseUI::Awake();
  // Both subclasses call this Awake before they set their question type, so the mode is already
  // Online at that point.
  ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
}

void OnlineUI::OnEnable() {
  BaseUI::OnEnable();
  EventDispatcherExtension::RegisterListener<&OnlineUI::HandleHangInEvent>(this, EventID::OnHangIn);
  SetCheckInternet(true);
  DisplayOpponentName();
  // What stays on screen: the name in the English font.
  HudText::SetText(opponentName, PlayerData::_TempOpponentName, engine::kStyleNormal, 0,
                   &GameConfig::EnglishFont(), false);
  if (SkeletonGraphic* mascot = brain.get()) mascot->gameObject().SetActive(GameConfig::IsBrain);
  EmotionController::Instance().Init();
  engine::Ref<OnlineUI> self(this);
  // The callback holds a Ref instead of a bare this and tests it, so an emotion that arrives when
  // the HUD is gone is dropped. The returned handle is needed to unsubscribe in OnDisable.
  emotionHandle_ = EmotionController::OnEmotionCameSubscribe([self](EmotionType type) {
    if (OnlineUI* hud = self.get()) hud->SpawnOpponentEmotion(type);
  });
  RegisterEmotionButtonEvent();
}

// Undoes what OnEnable set up: the hang-in listener, the connection check and the emotion
// subscription. A subscription left behind would be doubled on the next enable, and one emotion
// would show two bubbles.
void OnlineUI::OnDisable() {
  BaseUI::OnDisable();
  EventDispatcherExtension::RemoveListener<&OnlineUI::HandleHangInEvent>(this, EventID::OnHangIn);
  SetCheckInternet(false);
  EmotionController::OnEmotionCameUnsubscribe(emotionHandle_);
  emotionHandle_ = 0;
}

void OnlineUI::Start() {
  BaseUI::Start();
  Analytics::SetCurrentScreen("scene_OnlineInGame");
  period = 0.1f;
  PlayIdle();
  // Without a connection the match is played against the bot; a bot match reached from the
  // lobby runs on an offline client in a room, which is left for a client outside any room (the
  // mode controller reconnects it offline).
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  // Three cases: without a connection the bot is switched on and the client starts offline;
  // connected with the bot enabled, the client disconnects; connected against a person, nothing
  // changes. The offline setting has to be written before ConnectUsingSettings, which works from
  // those settings.
  if (!client.IsConnected()) {
    ModeControllerExtension::SetBotActive(this, true);
    client.Settings().startInOfflineMode = true;
    client.ConnectUsingSettings();
  } else if (ModeControllerExtension::IsBotEnabled(this)) {
    client.Disconnect();
    engine::Log::Debug("[OnlineUI] Trace: HAHA disconnect ");
  }
  // Asked again rather than placed in a branch above, because the first branch may have just
  // switched the bot on. Both ways into a bot match end here.
  if (ModeControllerExtension::IsBotEnabled(this)) BotMatch::OnBotMatchStart();
}

void OnlineUI::Update() {
  // The timer is polled each update, so code that changes _TempTimer needs no event to move the
  // bar.
  if (engine::Slider* slider = timeSlider.get()) slider->SetValue(PlayerData::_TempTimer);
}

// ---- Match events -----------------------------------------------------------------------------

void OnlineUI::InitParameters() {
  BaseUI::InitParameters();
  if (engine::Slider* slider = timeSlider.get()) {
    // The range is set before the value, so the current time is placed on a scale of 0 to the full
    // question time.
    slider->SetMinValue(0);
    slider->SetMaxValue(ModeControllerExtension::GetTime(this));
    slider->SetValue(PlayerData::_TempTimer);
  }
  // The match runs: nobody else finds the room any more.
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  if (client.InRoom()) client.SetRoomVisible(false);
}

void OnlineUI::RefreshUI(const std::any& payload) {
  BaseUI::RefreshUI(payload);
  // The score comes from PlayerData, not from the payload, which is why HandleCompleteQuestion can
  // refresh with an empty one.
  HudText::Set(rivalScore, fmt::format("{}", PlayerData::_TempScorePlayer2));
}

void OnlineUI::HandleCreateQuestion(const std::any& payload) {
  // While the answers count as created, the whole event is skipped, so neither set of buttons is
  // built a second time.
  if (isCreateAnswer) return;
  if (const auto* message = std::any_cast<QuestionMessage>(&payload)) {
    PlayIdle();
    if (!cloneResultParent) return;
    // Built in the same order and with the same values as the player's own buttons.
    ListResultViewClone =
        CreateResultList(message->CollectResults(), message->corrrectResult,
                         cloneResultParent.get(), cloneResultPrefab, /*isPlayer2=*/true, true);
    // The opponent's copies only display picks; disabling them keeps the local player from
    // answering through them.
    DisableAll(ListResultViewClone);
  }
  BaseUI::HandleCreateQuestion(payload);
}

void OnlineUI::HandlePlayerAnswered(const std::any& payload) {
  BaseUI::HandlePlayerAnswered(payload);
  const auto* answer = std::any_cast<AnswerMessage>(&payload);
  if (!answer) return;
  // The mascot stands for one side, so the same answer can be good or bad news for it. If it
  // stands for Enemy, a correct local answer plays the failed animation and a correct opponent
  // answer the win. A wrong local answer counts as good news for the opponent's mascot, but a
  // wrong opponent answer triggers no animation.
  const bool local = RealtimeNetworkExtension::IsLocalPlayer(this, answer->actorNumber);
  if (local && answer->isCorrect) {
    if (engine::Graphic* label = score.get()) AnimationExtension::Pop(label->gameObject());
    if (animIdleSides == AnimIdleSides::Local) {
      PlayWin();
    } else {
      PlayFailed();
    }
  } else if (local || answer->isCorrect) {
    if (animIdleSides == AnimIdleSides::Local) {
      PlayFailed();
    } else {
      PlayWin();
    }
  }
}

void OnlineUI::HandleTimeUp(const std::any& payload) {
  BaseUI::HandleTimeUp(payload);
  // The master completes the question for both; a second completion would only be dropped.
  if (!RealtimeNetworkExtension::IsMaster(this)) return;
  // Sent to All, so the master receives the completion too and both devices finish the question
  // through the same event. The empty AnswerMessage carries no player's answer.
  RealtimeNetworkExtension::RaiseEvent(this, EventID::OnCompleteQuestion, AnswerMessage{},
                                       hosted::realtime::SendOptions::SendReliable(),
                                       hosted::realtime::ReceiverGroup::All);
}

void OnlineUI::HandleCompleteQuestion(const std::any& payload) {
  // The timer is back at its full value before the refresh and the base run, so neither sees the
  // time left over from the finished question.
  PlayerData::_TempTimer = ModeControllerExtension::GetTime(this);
  RefreshUI({});
  BaseUI::HandleCompleteQuestion(payload);
}

void OnlineUI::HandleEndGame(const std::any& payload) {
  BaseUI::HandleEndGame(payload);
}

void OnlineUI::HandleHangIn(const std::any& payload) {
  const auto* away = std::any_cast<bool>(&payload);
  if (!away) return;
  // The bot never leaves the app: in a bot match the player's own hang-in is posted locally,
  // and the match rules pause for it themselves.
  if (ModeControllerExtension::IsBotEnabled(this)) return;
  // The flag is stored before the pause event is posted, so a listener that reads it gets the new
  // state. The pause is also posted before the popup host is looked up, so it happens even without
  // one.
  PlayerData::_TempIsOpponentHangIn = *away;
  EventDispatcherExtension::PostEvent(this, EventID::OnPause, this, std::any(*away));
  IPopupHost* popups = PopupHost::Instance(engine());
  if (!popups) return;
  if (*away) {
    popups->ShowOpponentDisconnectedPopup();
  } else {
    popups->HideOpponentDisconnectedPopup();
  }
}

// ---- Opponent's picks -------------------------------------------------------------------------

bool OnlineUI::IsOpponentAnswer(const AnswerMessage& answer) const {
  return !RealtimeNetworkExtension::IsLocalPlayer(this, answer.actorNumber);
}

void OnlineUI::ShowOpponentWrongPick(const std::any& payload) {
  const auto* answer = std::any_cast<AnswerMessage>(&payload);
  if (!answer || !IsOpponentAnswer(*answer)) return;
  // An answer with no matching mirror changes nothing on screen.
  if (ResultButton* mirror = FindMirror(*answer)) mirror->ChangeColor();
}

void OnlineUI::ShowOpponentAnswer(const std::any& payload) {
  const auto* answer = std::any_cast<AnswerMessage>(&payload);
  if (!answer || !IsOpponentAnswer(*answer)) return;
  ResultButton* mirror = FindMirror(*answer);
  if (!mirror) return;
  // A wrong answer is only coloured. A correct one also pops the rival score and dims the player's
  // own button with the same result: if the opponent took 12, the local 12 fades.
  mirror->ChangeColor();
  if (!answer->isCorrect) return;
  if (engine::Graphic* label = rivalScore.get()) AnimationExtension::Pop(label->gameObject());
  for (const auto& own : ListResultView) {
    ResultButton* button = own.get();
    if (button && button->Result() == mirror->Result()) button->DimOpacity();
  }
}

// ---- Emotions ---------------------------------------------------------------------------------

std::array<engine::Ref<engine::Button>*, 12> OnlineUI::EmotionButtons() {
  // The position in this array is cast straight to EmotionType, both here and where the buttons
  // are built, so the order must follow the enum. Index 5, for example, is HappinessButton2.
  // Pointers to the fields are returned so that the builder can fill them.
  return {&FearButton,       &FearButton2,       &AngerButton,   &AngerButton2,
          &HappinessButton,  &HappinessButton2,  &SadnessButton, &SadnessButton2,
          &ExcitementButton, &ExcitementButton2, &ProudButton,   &ProudButton2};
}

void OnlineUI::RegisterEmotionButtonEvent() {
  // One listener per button, however often the screen is enabled.
  if (emotionButtonsRegistered_) return;
  emotionButtonsRegistered_ = true;
  const auto buttons = EmotionButtons();
  engine::Ref<OnlineUI> self(this);
  for (size_t i = 0; i < buttons.size(); ++i) {
    engine::Button* button = buttons[i]->get();
    if (!button) continue;
    const auto type = static_cast<EmotionType>(i);
    button->onClick.ConnectPersistent([self, type] {
      if (OnlineUI* hud = self.get()) hud->OnEmotionBtnClick(type);
    });
  }
}

void OnlineUI::OnEmotionBtnClick(EmotionType type) {
  const double now = engine().Time().time();
  // Clicks within the interval are dropped and do not restart it. After one sent at 10.0, a click
  // at 12.0 is still refused and one at 12.1 goes through.
  if (now - lastClickTime <= kEmotionInterval) return;
  SpawnEmotion(SpawnMyEmotionPlace.get(), type);
  EmotionController::Instance().SendEmotion(type);
  lastClickTime = now;
}

void OnlineUI::SpawnMyEmotion(EmotionType type) {
  SpawnEmotion(SpawnMyEmotionPlace.get(), type);
}

void OnlineUI::SpawnOpponentEmotion(EmotionType type) {
  SpawnEmotion(SpawnOpponentEmotionPlace.get(), type);
}

void OnlineUI::SpawnEmotion(engine::GameObject* holder, EmotionType type) {
  // No feeling (the bot often draws none) shows no bubble: an empty card would say nothing.
  const auto value = static_cast<int32_t>(type);
  // Anything negative, or at or beyond None, is turned away together with a missing holder, before
  // a bubble is created.
  if (!holder || value < 0 || value >= static_cast<int32_t>(EmotionType::None)) return;
  engine::GameObject* bubble = PrefabHelper::Instantiate(EmotionPrefab, holder, true, true);
  if (!bubble) return;
  if (auto* effect = bubble->GetComponent<EmotionEffect>()) effect->ShowEmotion(type);
}

// ---- Names and mascot -------------------------------------------------------------------------

void OnlineUI::DisplayOpponentName() {
  // The stored name is the fallback. Against a person in a room, the nickname of the first
  // non-local player replaces it unless it is empty.
  std::string name = PlayerData::_TempOpponentName;
  const hosted::realtime::Room* room = GameServices::Realtime().CurrentRoom();
  if (!ModeControllerExtension::IsBotEnabled(this) && room) {
    for (const auto& [actor, player] : room->players) {
      if (player.isLocal) continue;
      if (!player.nickName.empty()) name = player.nickName;
      break;
    }
  }
  HudText::SetText(opponentName, name);
}

void OnlineUI::PlaySide(const std::string& local, const std::string& enemy, bool loop) {
  if (!GameConfig::IsBrain) return;
  SkeletonGraphic* mascot = brain.get();
  if (!mascot) return;
  // Picks the animation of the side the mascot currently stands for and plays it on track 0, in
  // place of the previous one. Idle loops; reactions play once.
  mascot->SetAnimation(0, animIdleSides == AnimIdleSides::Local ? local : enemy, loop);
}

void OnlineUI::PlayIdle() {
  // Draws the mascot's side anew, at the start and with each question. The side then stays put, so
  // the reactions to that question's answers match the idle shown.
  animIdleSides = engine().Random().Range(0, 1) == 0 ? AnimIdleSides::Local : AnimIdleSides::Enemy;
  PlaySide(animLocalIdle, animEnemyIdle, true);
}

void OnlineUI::PlayWin() {
  PlaySide(animLocalCorrect, animEnemyCorrect, false);
}

void OnlineUI::PlayFailed() {
  PlaySide(animLocalWrong, animEnemyWrong, false);
}

std::string OnlineUI::RandomAnim(const std::vector<std::string>& list) {
  // Range includes its upper bound, hence size - 1: three entries give 0 to 2. An empty list would
  // ask for 0 to -1, so it returns early with an empty string.
  if (list.empty()) return {};
  return list[static_cast<size_t>(engine().Random().Range(0, static_cast<int>(list.size()) - 1))];
}

// ---- True/false -------------------------------------------------------------------------------

void OnlineTrueFalseUI::Awake() {
  OnlineUI::Awake();
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Boolean);
}

void OnlineTrueFalseUI::Start() {
  OnlineUI::Start();
  TavlinAnalyticsExtension::LogEvent(this, "mode_online_truefalse_start");
}

void OnlineTrueFalseUI::RefreshUI(const std::any& payload) {
  OnlineUI::RefreshUI(payload);
  // Only a question changes the statement; the empty refresh at the end of a question leaves the
  // old result visible.
  if (const auto* message = std::any_cast<QuestionMessage>(&payload)) {
    HudText::Set(result, NumberText(message->result1));
  }
}

void OnlineTrueFalseUI::HandlePlayerAnswered(const std::any& payload) {
  OnlineUI::HandlePlayerAnswered(payload);
  ShowOpponentAnswer(payload);
}

void OnlineTrueFalseUI::HandleResultUpdate(const std::any& payload) {
  ShowOpponentWrongPick(payload);
}

ResultButton* OnlineTrueFalseUI::FindMirror(const AnswerMessage& answer) {
  for (const auto& ref : ListResultViewClone) {
    // Matches by correctness, not by number: a wrong answer finds the first mirror whose IsCorrect
    // is false. This relies on one button for each outcome.
    if (ResultButton* button = ref.get(); button && button->IsCorrect == answer.isCorrect) {
      return button;
    }
  }
  return nullptr;
}

// ---- Multiple choice --------------------------------------------------------------------------

void OnlineMultipleChoicesUI::Awake() {
  OnlineUI::Awake();
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Chronometer);
}

void OnlineMultipleChoicesUI::Start() {
  OnlineUI::Start();
  TavlinAnalyticsExtension::LogEvent(this, "mode_online_multiplechoice_start");
}

void OnlineMultipleChoicesUI::HandlePlayerAnswered(const std::any& payload) {
  OnlineUI::HandlePlayerAnswered(payload);
  ShowOpponentAnswer(payload);
}

void OnlineMultipleChoicesUI::HandleResultUpdate(const std::any& payload) {
  ShowOpponentWrongPick(payload);
}

ResultButton* OnlineMultipleChoicesUI::FindMirror(const AnswerMessage& answer) {
  for (const auto& ref : ListResultViewClone) {
    // Here several buttons can be wrong, so the chosen number decides. The result is converted to
    // float for the comparison; whole numbers up to 16,777,216 convert exactly. With equal
    // results, the first button is taken.
    if (ResultButton* button = ref.get();
        button && static_cast<float>(button->Result()) == answer.answerNumber) {
      return button;
    }
  }
  return nullptr;
}

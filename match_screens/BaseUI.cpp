/*
 * Turns the match events of the dispatcher into the visible state of one question round and keeps
 * the answer countdown running. A created question fills the answer list, slides the title panel
 * in and, the first time only, starts the timer; a completed one slides the panel out, locks the
 * answers and lets the next question through. PlayerData::_TempTimer carries the remaining time
 * between InitParameters, the timer routine and its restarts, while isCreateAnswer decides whether
 * a new question may be shown. InitParameters has to run before the first question, since it sets
 * the starting time and the panel's rest position.
 */
#include "match_screens/BaseUI.h"

#include <fmt/format.h>

#include <cmath>

#include "core/BaseButton.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/OperationEnums.h"
#include "core/PlayerData.h"
#include "core/PrefabHelper.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/MatchMessages.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/AnswerKeys.h"
#include "match_screens/ResultButton.h"
#include "uikit/HudText.h"
#include "uikit/SkeletonGraphic.h"

using EventEnums::EventID;

namespace {

constexpr float kPanelMoveSeconds = 0.3f;

// A period given in single precision, waited as the decimal it stands for: 0.1f is a hair above
// 0.1, which would cost one extra engine step per wait.
double Decimal(float seconds) {
  // 0.1f widens to about 0.1000000015; times 1e6 and rounded that is 100000, and the division
  // gives the double 0.1. A period below half a microsecond becomes 0.
  return std::round(static_cast<double>(seconds) * 1e6) / 1e6;
}

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------------

void BaseUI::OnEnable() {
  RealtimeCallbacks::OnEnable();
  using namespace EventDispatcherExtension;
  // Apart from HandleQuestionTypeChanged the handlers are virtual, so a derived screen's override
  // gets the event without registering again. OnDisable must remove the same pairs of handler and
  // event.
  RegisterListener<&BaseUI::HandleTimeUp>(this, EventID::OnTimeUp);
  RegisterListener<&BaseUI::HandleResultUpdate>(this, EventID::OnResultUpdate);
  RegisterListener<&BaseUI::HandleCompleteQuestion>(this, EventID::OnCompleteQuestion);
  RegisterListener<&BaseUI::HandleCreateQuestion>(this, EventID::OnCreateQuestion);
  RegisterListener<&BaseUI::HandleEndGame>(this, EventID::OnEndGame);
  RegisterListener<&BaseUI::HandlePause>(this, EventID::OnPause);
  RegisterListener<&BaseUI::HandlePlayerAnswered>(this, EventID::OnPlayerAnswered);
  RegisterListener<&BaseUI::HandleQuestionTypeChanged>(this, EventID::OnChangedQuestionType);
  SoundManager::Instance().PlayMusic(MusicName::Game);
}

void BaseUI::OnDisable() {
  RealtimeCallbacks::OnDisable();
  using namespace EventDispatcherExtension;
  RemoveListener<&BaseUI::HandleTimeUp>(this, EventID::OnTimeUp);
  RemoveListener<&BaseUI::HandleResultUpdate>(this, EventID::OnResultUpdate);
  RemoveListener<&BaseUI::HandleCompleteQuestion>(this, EventID::OnCompleteQuestion);
  RemoveListener<&BaseUI::HandleCreateQuestion>(this, EventID::OnCreateQuestion);
  RemoveListener<&BaseUI::HandleEndGame>(this, EventID::OnEndGame);
  RemoveListener<&BaseUI::HandlePause>(this, EventID::OnPause);
  RemoveListener<&BaseUI::HandlePlayerAnswered>(this, EventID::OnPlayerAnswered);
  RemoveListener<&BaseUI::HandleQuestionTypeChanged>(this, EventID::OnChangedQuestionType);
  // Stops the countdown together with the screen, so that it does not go on writing _TempTimer
  // after the listeners are gone.
  engine().Scheduler().Kill(TIMER_COROUTINE_TAG);
}

void BaseUI::Start() {
  if (SkeletonGraphic* mascot = brain.get()) mascot->gameObject().SetActive(GameConfig::IsBrain);
  InitParameters();
}

void BaseUI::SendEvent() {
  RealtimeNetworkExtension::RaiseEvent(this, EventID::OnCountdownCompleted,
                                       std::any(GameServices::Realtime().LocalPlayer().actorNumber),
                                       hosted::realtime::SendOptions{},
                                       hosted::realtime::ReceiverGroup::MasterClient);
}

void BaseUI::InitParameters() {
  period = 1;
  PlayerData::_TempTimer = ModeControllerExtension::GetTime(this);
  PrefabHelper::DestroyAllChilds(resultParent.get());
  if (engine::GameObject* panel = questionTitle.get()) {
    const engine::Vec3 local = panel->transform().localPosition;
    // Only x comes from the configured positions; y and z stay as laid out. startPosition is kept
    // because HandleCompleteQuestion puts the panel back there after its exit.
    startPosition = {questionTitlePositions.x, local.y, local.z};
    panel->transform().localPosition = startPosition;
  }
  ListResultView.clear();
  isCreateAnswer = false;
  HudText::Set(number1, "");
  HudText::Set(number2, "");
  HudText::Set(symbol, "");
  // The empty payload holds no QuestionMessage, so only the score is redrawn and the panel stays
  // at rest.
  RefreshUI({});
}

// ---- Match events -------------------------------------------------------------------------------

void BaseUI::HandlePause(const std::any& payload) {
  // The pointer form of any_cast yields null for an empty or differently typed payload instead of
  // throwing, so anything but a bool is ignored.
  const bool* paused = std::any_cast<bool>(&payload);
  if (!paused) return;
  if (*paused) {
    engine().Scheduler().Pause(TIMER_COROUTINE_TAG);
  } else {
    engine().Scheduler().Resume(TIMER_COROUTINE_TAG);
  }
}

void BaseUI::HandleCreateQuestion(const std::any& payload) {
  if (engine::GameObject* panel = questionTitle.get()) panel->SetActive(true);
  isHandleAnswer = false;
  // The previous question has not completed yet: this one is not shown.
  if (isCreateAnswer) return;
  // Later questions do not start the timer here: HandleCompleteQuestion restarts it in modes that
  // reset the time per question, and elsewhere one count runs on across questions.
  if (isFirstStart) {
    ResetTimer(PlayerData::_TempTimer, period, TIMER_COROUTINE_TAG,
               ModeControllerExtension::IsInfiniteTime(this));
    isFirstStart = false;
  }
  if (const auto* message = std::any_cast<QuestionMessage>(&payload)) {
    if (!resultParent) return;
    ListResultView = CreateResultList(message->CollectResults(), message->corrrectResult,
                                      resultParent.get(), resultPrefab, false, true);
  }
  isCreateAnswer = true;
  RefreshUI(payload);
}

void BaseUI::HandleResultUpdate(const std::any& /*payload*/) {}

void BaseUI::HandlePlayerAnswered(const std::any& /*payload*/) {}

void BaseUI::HandleCompleteQuestion(const std::any& /*payload*/) {
  if (engine::GameObject* panel = questionTitle.get()) {
    engine::Vec3 exit = panel->transform().localPosition;
    exit.x = questionTitlePositions.z;
    // The tween finishes after this method has returned, so the callback holds a Ref and checks it
    // instead of capturing this. The jump back to startPosition lets the next question enter from
    // the rest side again.
    engine::Ref<BaseUI> self(this);
    engine()
        .Tweens()
        .Move(*panel, exit, kPanelMoveSeconds)
        .SetEase(engine::Ease::InFlash)
        .OnComplete([self] {
          BaseUI* hud = self.get();
          if (hud && hud->questionTitle) {
            hud->questionTitle->transform().localPosition = hud->startPosition;
          }
        });
  }
  DisableAll(ListResultView);
  if (ModeControllerExtension::IsResetTimeEachQuestion(this)) {
    ResetTimer(PlayerData::_TempTimer, period, TIMER_COROUTINE_TAG,
               ModeControllerExtension::IsInfiniteTime(this));
  }
  isCreateAnswer = false;
}

void BaseUI::HandleEndGame(const std::any& /*payload*/) {
  engine::Log::Debug("[BaseUI] End game");
}

void BaseUI::HandleTimeUp(const std::any& /*payload*/) {
  DisableAll(ListResultView);
}

void BaseUI::RefreshUI(const std::any& payload) {
  const int target = ModeControllerExtension::GetNumberOfQuestion(this);
  const int current = static_cast<int>(PlayerData::_TempScoreLocalPlayer);
  // With a target of 10 the colour changes from 8 points on, as 10 - 8 is 2. The cast drops
  // fractions, so 7.9 counts as 7. Nothing in this method sets the former colour back.
  if (!ModeControllerExtension::IsTrainingMode(this) && target - current <= 2) {
    HudText::SetColor(score, warningColor);
  }
  HudText::Set(score, fmt::format("{:.0f}", PlayerData::_TempScoreLocalPlayer));
  const auto* message = std::any_cast<QuestionMessage>(&payload);
  if (!message) return;
  HudText::Set(number1, NumberText(message->number1));
  HudText::Set(number2, NumberText(message->number2));
  HudText::Set(symbol, DoSpaceString(message->number1, message->number2) +
                           OperationEnums::GetOperationSymbol(
                               static_cast<OperationEnums::Operation>(message->operatorIndex)));
  if (engine::GameObject* panel = questionTitle.get()) {
    engine::Vec3 shown = panel->transform().localPosition;
    shown.x = questionTitlePositions.y;
    engine().Tweens().Move(*panel, shown, kPanelMoveSeconds).SetEase(engine::Ease::InFlash);
  }
}

// ---- Answer timer
// --------------------------------------------------------------------------------

void BaseUI::StartTimer(float countdown, float timerPeriod, const std::string& tag) {
  // Starting does not stop a timer already running under the tag. Two of them would both write
  // _TempTimer, which is why ResetTimer kills first.
  engine::Ref<BaseUI> self(this);
  engine().Scheduler().Start(EnumeratorTimer(countdown, timerPeriod,
                                             [self] {
                                               if (BaseUI* hud = self.get()) {
                                                 RealtimeNetworkExtension::RaiseEvent(
                                                     hud, EventID::OnTimeUp, std::any{},
                                                     hosted::realtime::SendOptions{},
                                                     hosted::realtime::ReceiverGroup::All);
                                               }
                                             }),
                             tag, &gameObject(), engine::Segment::FixedUpdate);
}

// Each pass waits one step, subtracts it and publishes the rest: 3 seconds with a step of 1
// publish 2, 1 and 0. The count lives in the local duration, so a value written to _TempTimer from
// outside is overwritten at the next step unless the timer is restarted with it. The body runs at
// least once, even for a duration of 0, and a step of 0 ends the loop after one pass.
engine::Routine BaseUI::EnumeratorTimer(float duration, float timerPeriod,
                                        std::function<void()> onDone) {
  const float step = timerPeriod;
  do {
    co_await engine::Wait(Decimal(step));
    duration -= step;
    // Steps of 0.1 do not add up exactly in floating point: a remainder far below one step
    // is the count reaching zero, not another step to wait.
    if (std::abs(duration) < step * 1e-3f) duration = 0;
    PlayerData::_TempTimer = duration;
  } while (duration > 0 && step > 0);
  // Every client running the timer counts for itself, but only the master reports the end. Its
  // event goes to all, so the others need not raise their own.
  if (RealtimeNetworkExtension::IsMaster(this) && onDone) onDone();
}

void BaseUI::KillTimer(const std::string& tag, const std::function<void()>& onComplete) {
  engine().Scheduler().Kill(tag);
  if (onComplete) onComplete();
}

void BaseUI::PauseTimer(const std::string& tag) {
  const int count = engine().Scheduler().Pause(tag);
  engine::Log::Debugf("[BaseUI] Paused {} timers tagged {}", count, tag);
}

void BaseUI::ResumeTimer(const std::string& tag) {
  const int count = engine().Scheduler().Resume(tag);
  engine::Log::Debugf("[BaseUI] Resumed {} timers tagged {}", count, tag);
}

void BaseUI::ResetTimer(float countdown, float timerPeriod, const std::string& tag,
                        bool isInfiniteTime) {
  if (isInfiniteTime) return;
  KillTimer(tag);
  StartTimer(countdown, timerPeriod, tag);
}

void BaseUI::AddTimer(float value, float& timer) {
  timer += value;
  const float limit = ModeControllerExtension::GetTime(this);
  if (timer >= limit) timer = limit;
}

void BaseUI::MinusTimer(float value, float& timer) {
  timer -= value;
}

void BaseUI::DisableQuestionIndex() {
  if (engine::Graphic* label = questionNumberDesc.get()) label->gameObject().SetActive(false);
}

void BaseUI::SetStatus(const std::string& text) {
  if (statusDesc) HudText::Set(statusDesc, text);
}

// ---- Answer buttons ---------------------------------------------------------------------------

BaseUI::ButtonList BaseUI::CreateResultList(const std::vector<int>& results, float correctResult,
                                            engine::GameObject* parent,
                                            const std::string& templateName, bool isPlayer2,
                                            bool isDefault) {
  PrefabHelper::DestroyAllChilds(parent);
  const bool trueFalse = ModeControllerExtension::IsTrueFalse(this);
  std::vector<int> values = results;
  bool shownIsCorrect = false;
  if (trueFalse) {
    if (results.size() < 2) {
      engine::Log::Error("[BaseUI] A true/false question needs two results");
      return {};
    }
    // In true/false mode results[0] is the result the statement shows, while the buttons are built
    // from the correct result and results[1]. With 12 correct and results {15, 9}, the values
    // become {12, 9} and shownIsCorrect is false.
    shownIsCorrect = static_cast<float>(results[0]) == correctResult;
    values = {static_cast<int>(correctResult), results[1]};
  }
  ButtonList list;
  for (const int value : values) {
    engine::GameObject* copy = PrefabHelper::Instantiate(templateName, parent, isDefault, true);
    if (!copy) continue;
    // Upright on the screen, whatever the parent's turn.
    float turn = 0;
    // Adds up the rotations of all ancestors and turns the copy by the opposite: under parents
    // turned 180 in total it gets -180.
    for (const engine::GameObject* o = copy->parent(); o; o = o->parent()) {
      turn += o->transform().localRotation;
    }
    copy->transform().localRotation = -turn;
    ResultButton* button = copy->GetComponent<ResultButton>();
    if (!button) {
      engine::Log::Error("[BaseUI] The answer template has no ResultButton");
      continue;
    }
    button->Init(value, correctResult, isPlayer2);
    button->RefreshUI();
    list.emplace_back(button);
  }
  // Keys go by position in the finished list, so this has to follow the loop. A copy skipped above
  // leaves no gap; the buttons after it move up one position.
  if (const AnswerKeys* keys = parent ? parent->GetComponent<AnswerKeys>() : nullptr) {
    keys->Apply(list);
  }
  // Has to come after Init, whose values made the first button the correct one. For a correct 12
  // and a statement showing 15, the first button is now wrong and the second right.
  if (trueFalse && list.size() == 2) {
    // Drawn above as true and false buttons; the right choice depends on the statement shown.
    list[0]->IsCorrect = shownIsCorrect;
    list[1]->IsCorrect = !shownIsCorrect;
  }
  return list;
}

void BaseUI::ShowCorrectAnswer() {
  for (const auto& button : ListResultView) {
    if (ResultButton* b = button.get()) b->ShowCorrectAnswer();
  }
}

void BaseUI::DisableAll(const ButtonList& buttons) {
  // References that resolve to null are left out, so the extension is handed only non-null
  // pointers.
  std::vector<ResultButton*> live;
  for (const auto& button : buttons) {
    if (ResultButton* b = button.get()) live.push_back(b);
  }
  BaseButtonExtension::DisableAllButtons(live);
}

std::string BaseUI::DoSpaceString(float first, float second) {
  // The smaller number decides, and the test for 10 has to come first: 7 and 120 give five spaces,
  // 12 and 45 four, 100 and 250 none.
  if (first < 10 || second < 10) return "     ";
  if (first < 100 || second < 100) return "    ";
  return "";
}

std::string BaseUI::NumberText(float number) {
  return fmt::format("{}", number);
}

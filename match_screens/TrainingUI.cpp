/*
 * Drives a timed match for one player by adding steps around the base HUD's event handlers.
 * PlayerData::_TempTimer is the shared clock: the base timer and the rules change it, and Update
 * copies it to the time bar. When it runs out, HandleTimeUp either opens the advert offer or
 * raises OnEndGame, whose handler loads the game-over scene. A finished advert comes back through
 * the listener made in OnEnable and reaches HandleRewardedAdCompleted, which refills the clock and
 * lets the match go on.
 */
#include "match_screens/TrainingUI.h"

#include <fmt/format.h>

#include "core/CoreHooks.h"
#include "core/CoroutineUtils.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Slider.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/MatchMessages.h"
#include "match/ModeControllerExtension.h"
#include "services/RewardedAdSeams.h"
#include "uikit/HudText.h"
#include "uikit/SkeletonGraphic.h"

using EventEnums::EventID;

void TrainingUI::OnEnable() {
  BaseUI::OnEnable();
  RewardedAdSeams& seams = RewardedAdSeams::Current();
  if (seams.subscribeRewardedAdCompleted) {
    // The callback holds a Ref and checks it on each call, because an advert can finish after this
    // HUD is gone; a raw this would then dangle.
    engine::Ref<TrainingUI> self(this);
    adListener_ = seams.subscribeRewardedAdCompleted([self] {
      TrainingUI* hud = self.get();
      if (!hud) return;
      // The reward comes while the advert is still up: the match goes on once it has closed,
      // never behind it.
      if (!CoreHooks::Current().FullScreenAdShowing()) {
        hud->HandleRewardedAdCompleted();
      } else {
        hud->engine().Scheduler().Start(hud->ContinueWhenTheAdvertCloses(), {}, hud);
      }
    });
  }
  EventDispatcherExtension::RegisterListener<&TrainingUI::HandleQuestionTypeChanged>(
      this, EventID::OnChangedQuestionType);
  ModeControllerExtension::SetBotActive(this, false);
  if (SkeletonGraphic* mascot = brainTraning.get()) {
    mascot->gameObject().SetActive(GameConfig::IsBrain);
  }
}

void TrainingUI::OnDisable() {
  BaseUI::OnDisable();
  adListener_.Disconnect();
  EventDispatcherExtension::RemoveListener<&TrainingUI::HandleQuestionTypeChanged>(
      this, EventID::OnChangedQuestionType);
}

void TrainingUI::Start() {
  PlayIdle();
  auto& realtime = GameServices::Realtime();
  // The flag has to be set before ConnectUsingSettings, which takes its mode from these settings.
  // The base starts last, with the connection already asked for.
  realtime.Settings().startInOfflineMode = true;
  realtime.ConnectUsingSettings();
  BaseUI::Start();
}

void TrainingUI::Update() {
  if (engine::Slider* slider = timeSlider.get()) slider->SetValue(PlayerData::_TempTimer);
}

void TrainingUI::InitParameters() {
  BaseUI::InitParameters();
  period = 0.1f;
  if (engine::Slider* slider = timeSlider.get()) {
    slider->SetMinValue(0);
    // Whatever _TempTimer holds now counts as a full bar. If it is 20 here, a later value of 5
    // fills a quarter. HandleQuestionTypeChanged runs this again so that the range follows the new
    // time.
    slider->SetMaxValue(PlayerData::_TempTimer);
    slider->SetValue(PlayerData::_TempTimer);
  }
}

void TrainingUI::HandleQuestionTypeChanged(const std::any& /*payload*/) {
  InitParameters();
}

void TrainingUI::HandleCreateQuestion(const std::any& payload) {
  PlayIdle();
  BaseUI::HandleCreateQuestion(payload);
}

void TrainingUI::HandlePlayerAnswered(const std::any& payload) {
  BaseUI::HandlePlayerAnswered(payload);
  // The pointer form of any_cast gives null for an empty or foreign payload instead of throwing,
  // so such an event reaches the base but moves neither the score nor the mascot.
  const auto* answer = std::any_cast<AnswerMessage>(&payload);
  if (!answer) return;
  if (!answer->isCorrect) {
    PlayAnimWrong();
    return;
  }
  if (engine::Graphic* label = score.get()) AnimationExtension::Pop(label->gameObject());
  PlayAnimCorrect();
}

void TrainingUI::HandleCompleteQuestion(const std::any& payload) {
  RefreshUI({});
  BaseUI::HandleCompleteQuestion(payload);
}

void TrainingUI::HandleTimeUp(const std::any& payload) {
  BaseUI::HandleTimeUp(payload);
  OfferSecondChanceOrEnd();
}

void TrainingUI::HandleEndGame(const std::any& payload) {
  BaseUI::HandleEndGame(payload);
  SceneExtension::LoadLevelSynced(this, SceneEnums::SceneID::SceneGameOverTraining);
}

void TrainingUI::RefreshUI(const std::any& payload) {
  BaseUI::RefreshUI(payload);
  // The best score is kept per mode and question type, so both are read afresh on each refresh.
  // The format drops decimals: 12.0 shows as 12.
  const float best =
      PlayerData::LoadBestScore(ModeControllerExtension::GetCurrentMode(this),
                                ModeControllerExtension::GetCurrentQuestionType(this));
  HudText::Set(bestScore, fmt::format("{:.0f}", best));
}

engine::Routine TrainingUI::ContinueWhenTheAdvertCloses() {
  while (CoreHooks::Current().FullScreenAdShowing()) co_await engine::NextFrame();
  HandleRewardedAdCompleted();
}

void TrainingUI::HandleRewardedAdCompleted() {
  // The offer paused the match when it opened (the answer timer, the match clock); the
  // continue resumes what it paused.
  EventDispatcherExtension::PostEvent(this, EventID::OnPause, this, std::any(false));
  // The refill comes before the completion, which may restart the timer from this value. The call
  // names BaseUI on purpose: it passes by the overrides of this class and its leaves, so the
  // normal end-of-question steps they add do not run.
  PlayerData::_TempTimer = ModeControllerExtension::GetTime(this);
  BaseUI::HandleCompleteQuestion({});
  // The completion restarts the timer only where each question gets the full time; where the
  // time runs over the whole match it ran out before the offer, so the refilled time is run
  // down again here, or the match would never end.
  if (!ModeControllerExtension::IsResetTimeEachQuestion(this)) {
    ResetTimer(PlayerData::_TempTimer, period, TIMER_COROUTINE_TAG,
               ModeControllerExtension::IsInfiniteTime(this));
  }
}

void TrainingUI::OfferSecondChanceOrEnd() {
  // The flag is set when the offer opens, not when an advert has been watched, so a declined offer
  // is used up too and the next time-up goes straight to RaiseEndGame.
  if (!isWatchedAD && IsAdvertisingPresent()) {
    if (IPopupHost* host = PopupHost::Instance(engine())) host->ShowRewardAdPopup();
    isWatchedAD = true;
    return;
  }
  RaiseEndGame();
}

void TrainingUI::RaiseEndGame() {
  RealtimeNetworkExtension::RaiseEvent(this, EventID::OnEndGame, std::any{},
                                       hosted::realtime::SendOptions{},
                                       hosted::realtime::ReceiverGroup::All);
}

bool TrainingUI::IsAdvertisingPresent() {
  const auto& exists = RewardedAdSeams::Current().advertisingExists;
  // An unset hook counts as no advertising, which makes the time-up end the match at once.
  return exists && exists();
}

void TrainingUI::PlayIdle() {
  PlayOnMascot(AnimIdle, true);
}
void TrainingUI::PlayAnimCorrect() {
  PlayOnMascot(AnimCorrect, false);
}
void TrainingUI::PlayAnimWrong() {
  PlayOnMascot(AnimWrong, false);
}

void TrainingUI::PlayOnMascot(const std::vector<std::string>& names, bool loop) {
  if (!GameConfig::IsBrain || names.empty()) return;
  SkeletonGraphic* mascot = brainTraning.get();
  if (!mascot) return;
  // With two names the bounds are 0 and 1, both valid indices; the empty list was turned away
  // above, as it would give -1. A reaction plays once on track 0, and the idle loop returns with
  // the next question.
  const int pick = engine().Random().Range(0, static_cast<int>(names.size()) - 1);
  mascot->SetAnimation(0, names[static_cast<size_t>(pick)], loop);
}

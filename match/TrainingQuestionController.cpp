/*
 * Lays the second chance over the base controller's answer handling. A held answer has two ways
 * out: a completed advert discards it and raises OnCompleteQuestion, or the end of the match
 * passes it to the base controller first. Everything else goes straight to the base.
 */
#include "match/TrainingQuestionController.h"

#include "core/CoreHooks.h"
#include "core/GameServices.h"
#include "core/RealtimeNetworkExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeControllerExtension.h"
#include "services/RewardedAdSeams.h"

void TrainingQuestionController::OnEnable() {
  QuestionController::OnEnable();
  // Each enabling starts a new run with its own second chance and no answer left over from the
  // last one.
  secondChanceUsed_ = false;
  heldWrongAnswer_.reset();
  RewardedAdSeams& seams = RewardedAdSeams::Current();
  if (seams.subscribeRewardedAdCompleted) {
    rewardedSubscription_ = seams.subscribeRewardedAdCompleted([this] {
      // The reward comes while the advert is still up: the run goes on once it has closed.
      if (!CoreHooks::Current().FullScreenAdShowing()) {
        HandleRewardedAdCompleted();
      } else {
        engine().Scheduler().Start(ContinueWhenTheAdvertCloses(), {}, this);
      }
    });
  }
}

void TrainingQuestionController::OnDisable() {
  // The callback captures this object, so it is disconnected before the base class shuts down.
  rewardedSubscription_.Disconnect();
  QuestionController::OnDisable();
}

void TrainingQuestionController::HandlePlayerAnswered(const std::any& payload) {
  const auto* answer = std::any_cast<AnswerMessage>(&payload);
  // The pointer form of any_cast gives null for another payload type, and such an event is
  // ignored.
  if (!answer) return;
  const auto& advertising = RewardedAdSeams::Current().advertisingExists;
  // The hook may be unset, so it is tested before it is called.
  if (!answer->isCorrect && !isEndGame && !secondChanceUsed_ &&
      ModeControllerExtension::IsTrueFalse(this) && advertising && advertising()) {
    // The screen offers the second chance now; the answer counts only if the match ends.
    secondChanceUsed_ = true;
    heldWrongAnswer_ = *answer;
    return;
  }
  QuestionController::HandlePlayerAnswered(payload);
}

void TrainingQuestionController::HandleOnEndGame(const std::any& payload) {
  if (heldWrongAnswer_ && !isEndGame) {
    // The second chance was not taken: the wrong answer that ends the run is counted.
    const AnswerMessage held = *heldWrongAnswer_;
    // Cleared before it is passed on, so another end event cannot count the same answer twice. The
    // answer has to reach the base before the end of the match does.
    heldWrongAnswer_.reset();
    QuestionController::HandlePlayerAnswered(held);
  }
  QuestionController::HandleOnEndGame(payload);
}

engine::Routine TrainingQuestionController::ContinueWhenTheAdvertCloses() {
  while (CoreHooks::Current().FullScreenAdShowing()) co_await engine::NextFrame();
  HandleRewardedAdCompleted();
}

void TrainingQuestionController::HandleRewardedAdCompleted() {
  // Dropping the held answer first means a later end of the match cannot score it after the advert
  // has made up for it.
  heldWrongAnswer_.reset();
  AnswerMessage answer;
  answer.answerNumber = kSecondChanceAnswer;
  answer.isCorrect = true;
  answer.actorNumber = GameServices::Realtime().LocalPlayer().actorNumber;
  RealtimeNetworkExtension::RaiseEvent(this, EventEnums::EventID::OnCompleteQuestion, answer,
                                       hosted::realtime::SendOptions::SendReliable(),
                                       hosted::realtime::ReceiverGroup::All);
}

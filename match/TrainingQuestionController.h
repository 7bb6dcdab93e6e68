#pragma once

#include <any>
#include <optional>

#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "match/MatchMessages.h"
#include "match/QuestionController.h"

// The match rules of training, with the true/false form's one second chance: while the
// advertising facade exists, the first wrong answer is held back (neither scored nor recorded,
// the question left open) so that the screen can offer a rewarded advert. A completed advert
// completes the question and the run goes on; if the match ends instead, the held answer is
// scored as it would have been without the offer.
class TrainingQuestionController : public QuestionController {
 public:
  // The answer number that completes a question after the rewarded advert.
  static constexpr float kSecondChanceAnswer = -212;

  void OnEnable() override;
  void OnDisable() override;

  void HandlePlayerAnswered(const std::any& payload) override;
  void HandleOnEndGame(const std::any& payload) override;
  void HandleRewardedAdCompleted();

  // Whether a wrong answer is held back for the second chance right now.
  bool IsSecondChanceOnOffer() const { return heldWrongAnswer_.has_value(); }

 private:
  engine::Routine ContinueWhenTheAdvertCloses();

  bool secondChanceUsed_ = false;
  std::optional<AnswerMessage> heldWrongAnswer_;
  engine::ScopedConnection rewardedSubscription_;
};

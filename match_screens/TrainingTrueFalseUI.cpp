/*
 * Adapts the training HUD to true-or-false questions, where a wrong answer leads to a second
 * chance or the end of the match. The stored time in PlayerData::_TempTimer is updated around the
 * base handlers.
 */
#include "match_screens/TrainingTrueFalseUI.h"

#include "core/BaseDialog.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "match/MatchMessages.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "services/Analytics.h"
#include "services/AnalyticsManager.h"
#include "uikit/HudText.h"

void TrainingTrueFalseUI::Awake() {
  TrainingUI::Awake();
  ModeController::Instance().CurrentMode = ModeEnums::Type::Training;
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Boolean);
}

void TrainingTrueFalseUI::Start() {
  TrainingUI::Start();
  TavlinAnalyticsExtension::LogEvent(this, "mode_training_truefalse_start");
  if (engine().FindObjectOfType<AnalyticsManager>()) {
    Analytics::SetCurrentScreen("scene_TrainingTrueFalse");
  }
}

void TrainingTrueFalseUI::HandlePlayerAnswered(const std::any& payload) {
  TrainingUI::HandlePlayerAnswered(payload);
  const auto* answer = std::any_cast<AnswerMessage>(&payload);
  if (!answer || answer->isCorrect) return;
  // Once isWatchedAD is set, the stored time is left as it is.
  if (!isWatchedAD) PlayerData::_TempTimer = ModeControllerExtension::GetTime(this);
  OfferSecondChanceOrEnd();
}

void TrainingTrueFalseUI::HandleCompleteQuestion(const std::any& payload) {
  // Stored before the base call, unlike the work in the other handlers, so the base already finds
  // the mode's time in _TempTimer.
  PlayerData::_TempTimer = ModeControllerExtension::GetTime(this);
  TrainingUI::HandleCompleteQuestion(payload);
}

void TrainingTrueFalseUI::RefreshUI(const std::any& payload) {
  TrainingUI::RefreshUI(payload);
  if (const auto* message = std::any_cast<QuestionMessage>(&payload)) {
    HudText::Set(result, NumberText(message->result1));
  }
}

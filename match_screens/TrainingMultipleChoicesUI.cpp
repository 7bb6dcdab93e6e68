/*
 * Layers a recurring bonus question on the base training HUD. HandleCreateQuestion picks a coming
 * question index and lights the bonus when that index arrives; HandleCompleteQuestion pays it out
 * and clears it, which lets the next question pick again. The fields bonusIndex and isBonusTime
 * carry this state between the two. The overrides run the TrainingUI version before their own
 * work.
 */
#include "match_screens/TrainingMultipleChoicesUI.h"

#include <fmt/format.h>

#include "core/BaseDialog.h"
#include "core/GameText.h"
#include "core/OperationEnums.h"
#include "core/PlayerData.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/ToastUI.h"
#include "engine/core/Engine.h"
#include "match/MatchMessages.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/ResultButton.h"
#include "services/Analytics.h"
#include "services/AnalyticsManager.h"
#include "uikit/HudText.h"

void TrainingMultipleChoicesUI::Awake() {
  TrainingUI::Awake();
  ModeController::Instance().CurrentMode = ModeEnums::Type::Training;
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Chronometer);
}

void TrainingMultipleChoicesUI::Start() {
  TrainingUI::Start();
  TavlinAnalyticsExtension::LogEvent(this, "mode_training_multiplechoice_start");
  if (engine().FindObjectOfType<AnalyticsManager>()) {
    Analytics::SetCurrentScreen("scene_TrainingMultipleChoices");
  }
  ShowBonus(false);
}

// Zero in bonusIndex means that no bonus is planned, so the next HandleCreateQuestion draws one.
void TrainingMultipleChoicesUI::InitParameters() {
  TrainingUI::InitParameters();
  bonusIndex = 0;
  if (engine::GameObject* decoration = bonusTimeObject.get()) decoration->SetActive(false);
}

void TrainingMultipleChoicesUI::HandleCreateQuestion(const std::any& payload) {
  TrainingUI::HandleCreateQuestion(payload);
  const int q = PlayerData::_TempQuestionIndex;
  if (bonusIndex == 0) {
    if (engine::GameObject* decoration = bonusTimeObject.get()) decoration->SetActive(false);
    // With q = 1 the bounds are 4 and 7, so the bonus lies at least three questions ahead and
    // can't fall on the question being created now.
    bonusIndex = engine().Random().Range(q + 3, q + 6);
  }
  if (bonusIndex == q) isBonusTime = true;
  ShowBonus(isBonusTime);
  if (isBonusTime) {
    for (const auto& button : ListResultView) {
      if (ResultButton* b = button.get()) b->SetBonusUI(true);
    }
  }
}

void TrainingMultipleChoicesUI::ShowBonus(bool shown) {
  if (engine::GameObject* rainbow = rainBowFx.get()) rainbow->SetActive(shown);
  if (engine::Graphic* caption = bonusCalculationText.get()) {
    caption->gameObject().SetActive(shown);
    if (shown) {
      HudText::SetRichText(bonusCalculationText,
                           GameText::Translate("Text_title_bonuscalculation", true));
    }
  }
}

void TrainingMultipleChoicesUI::HandleCompleteQuestion(const std::any& payload) {
  TrainingUI::HandleCompleteQuestion(payload);
  const auto* answer = std::any_cast<AnswerMessage>(&payload);
  // Another player's answer stops here: it neither adds time nor uses up the bonus.
  if (!answer || !RealtimeNetworkExtension::IsLocalPlayer(this, answer->actorNumber)) return;
  if (answer->isCorrect && isBonusTime) {
    // Without movingTimer or its FXMove the floating text is skipped, but the time below is still
    // added.
    if (engine::GameObject* flying = movingTimer.get()) {
      if (auto* fx = flying->GetComponent<FXMove>()) {
        const engine::Vec3 from =
            startPoint ? startPoint->transform().localPosition : engine::Vec3{};
        const engine::Vec3 to = endPoint ? endPoint->transform().localPosition : engine::Vec3{};
        fx->Play(fmt::format("+{}", TIME_BONUS), from, to, nullptr, {});
      }
    }
    AddTimer(TIME_BONUS, PlayerData::_TempTimer);
    ResetTimer(PlayerData::_TempTimer, period, TIMER_COROUTINE_TAG,
               ModeControllerExtension::IsInfiniteTime(this));
  }
  // Right or wrong, the local player's answer uses up the bonus. If that was question 5, question
  // 6 finds bonusIndex at 0 and draws with the bounds 9 and 12.
  if (isBonusTime) {
    bonusIndex = 0;
    isBonusTime = false;
  }
}

void TrainingMultipleChoicesUI::RefreshUI(const std::any& payload) {
  TrainingUI::RefreshUI(payload);
  if (const auto* message = std::any_cast<QuestionMessage>(&payload)) {
    HudText::Set(number1, NumberText(message->number1));
    HudText::Set(number2, NumberText(message->number2));
    HudText::Set(symbol, DoSpaceString(message->number1, message->number2) +
                             OperationEnums::GetOperationSymbol(
                                 static_cast<OperationEnums::Operation>(message->operatorIndex)));
  }
}

void TrainingMultipleChoicesUI::InstanceFXBonusTime() {
  if (engine::GameObject* decoration = bonusTimeObject.get()) decoration->SetActive(true);
}

/*
 * Runs the HUD of a match where two people share one device. The base HUD handles player 1's half,
 * and the overrides here repeat its work on the clone fields for player 2. A question event builds
 * player 2's buttons, a refresh carrying the question fills the card and slides it in, and
 * completion slides it out and refills PlayerData::_TempTimer. The two leaves at the end choose
 * the mode and question type in Awake, and the true/false one also fills the result labels.
 */
#include "match_screens/TwoPlayerUI.h"

#include <fmt/format.h>

#include "core/BaseDialog.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/OperationEnums.h"
#include "core/PlayerData.h"
#include "core/PrefabHelper.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/MatchMessages.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/ResultButton.h"
#include "uikit/HudText.h"
#include "uikit/SkeletonGraphic.h"

using EventEnums::EventID;

namespace {

constexpr float kPanelMoveSeconds = 0.3f;

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------------

void TwoPlayerUI::Start() {
  ModeControllerExtension::SetBotActive(this, false);
  PlayBothIdle();
  auto& realtime = GameServices::Realtime();
  // Both players sit at one client, so no server is needed. The flag must be set before the
  // connect call, which reads it.
  realtime.Settings().startInOfflineMode = true;
  realtime.ConnectUsingSettings();
  BaseUI::Start();
  TavlinAnalyticsExtension::LogEvent(this, StartEvent());
}

void TwoPlayerUI::InitParameters() {
  BaseUI::InitParameters();
  period = 0.1f;
  HudText::Set(cloneNumber1, "");
  HudText::Set(cloneNumber2, "");
  HudText::Set(cloneSymbol, "");
  PrefabHelper::DestroyAllChilds(cloneResultParent.get());
  // The list is emptied along with the buttons it refers to, so nothing later works on destroyed
  // ones.
  ListResultViewClone.clear();
  if (engine::GameObject* panel = cloneQuestionTitle.get()) {
    const engine::Vec3 local = panel->transform().localPosition;
    // Only x comes from the configured positions; y and z stay as the layout set them. With x at
    // -720 the card waits beyond the left edge, and HandleCompleteQuestion returns it to this same
    // point.
    startPosition2 = {cloneQuestionTitlePositions.x, local.y, local.z};
    panel->transform().localPosition = startPosition2;
    if (HidesCloneUntilFirstQuestion()) panel->SetActive(false);
  }
}

// ---- Match events -------------------------------------------------------------------------------

void TwoPlayerUI::HandleCreateQuestion(const std::any& payload) {
  PlayBothIdle();
  // While this flag is set the event builds nothing, neither player 2's buttons here nor player
  // 1's in the base.
  if (isCreateAnswer) return;
  if (const auto* message = std::any_cast<QuestionMessage>(&payload)) {
    engine::GameObject* parent = cloneResultParent.get();
    if (!parent) return;
    ListResultViewClone = CreateResultList(message->CollectResults(), message->corrrectResult,
                                           parent, cloneResultPrefab, true, true);
    // The buttons turn with their half (a layout may turn player 2's half to face player 2).
    for (const auto& button : ListResultViewClone) {
      if (ResultButton* b = button.get()) b->gameObject().transform().localRotation = 0;
    }
  }
  BaseUI::HandleCreateQuestion(payload);
  if (HidesCloneUntilFirstQuestion()) {
    if (engine::GameObject* panel = cloneQuestionTitle.get()) panel->SetActive(true);
  }
}

void TwoPlayerUI::HandlePlayerAnswered(const std::any& payload) {
  BaseUI::HandlePlayerAnswered(payload);
  const auto* answer = std::any_cast<AnswerMessage>(&payload);
  if (!answer || !answer->isCorrect) return;
  // The local actor number stands for player 1, and a correct answer with a different number is
  // credited to player 2. Wrong answers have already returned and leave the mascot idle.
  if (answer->actorNumber == GameServices::Realtime().LocalPlayer().actorNumber) {
    PlayAnimPlayer1Correct();
  } else {
    PlayAnimPlayer2Correct();
  }
}

void TwoPlayerUI::HandleCompleteQuestion(const std::any& payload) {
  if (engine::GameObject* panel = cloneQuestionTitle.get()) {
    engine::Vec3 exit = panel->transform().localPosition;
    exit.x = cloneQuestionTitlePositions.z;
    // The tween can outlast the HUD, so its end looks the HUD up through a Ref. A card's x runs
    // from -720 to 0, on to 720, then jumps back to -720 unseen, so the next question enters from
    // the left again.
    engine::Ref<TwoPlayerUI> self(this);
    engine()
        .Tweens()
        .Move(*panel, exit, kPanelMoveSeconds)
        .SetEase(engine::Ease::InFlash)
        .OnComplete([self] {
          TwoPlayerUI* hud = self.get();
          if (hud && hud->cloneQuestionTitle) {
            hud->cloneQuestionTitle->transform().localPosition = hud->startPosition2;
          }
        });
  }
  // The buttons are switched off at once, so the finished question takes no further answer while
  // its card slides away.
  DisableAll(ListResultViewClone);
  // The clock is refilled before the base completes the question, since the base may restart the
  // timer from this value.
  PlayerData::_TempTimer = ModeControllerExtension::GetTime(this);
  BaseUI::HandleCompleteQuestion(payload);
}

void TwoPlayerUI::HandleTimeUp(const std::any& payload) {
  BaseUI::HandleTimeUp(payload);
  // Nobody answered in time: the question completes with an empty answer.
  RealtimeNetworkExtension::RaiseEvent(this, EventID::OnCompleteQuestion, std::any(AnswerMessage{}),
                                       hosted::realtime::SendOptions{},
                                       hosted::realtime::ReceiverGroup::All);
}

void TwoPlayerUI::HandleEndGame(const std::any& payload) {
  BaseUI::HandleEndGame(payload);
  SceneExtension::LoadLevelSynced(this, SceneEnums::SceneID::SceneGameOverTwoPlayer);
}

void TwoPlayerUI::RefreshUI(const std::any& payload) {
  BaseUI::RefreshUI(payload);
  const int target = ModeControllerExtension::GetNumberOfQuestion(this);
  // The warning starts when two points or fewer are missing. With a target of 10, a score of 7
  // leaves 3 and changes nothing, while 8 leaves 2 and recolours the score.
  if (static_cast<float>(target) - PlayerData::_TempScorePlayer2 <= 2) {
    HudText::SetColor(cloneScore, warningColor);
  }
  HudText::Set(cloneScore, NumberText(PlayerData::_TempScorePlayer2));
  // A refresh without a question, such as one with an empty payload, updates the score and leaves
  // the card where it is.
  if (const auto* message = std::any_cast<QuestionMessage>(&payload)) ShowCloneQuestion(*message);
}

std::string TwoPlayerUI::CloneSymbolText(const QuestionMessage& message) const {
  return OperationEnums::GetOperationSymbol(
      static_cast<OperationEnums::Operation>(message.operatorIndex));
}

void TwoPlayerUI::ShowCloneQuestion(const QuestionMessage& message) {
  HudText::Set(cloneNumber1, NumberText(message.number1));
  HudText::Set(cloneNumber2, NumberText(message.number2));
  HudText::Set(cloneSymbol, CloneSymbolText(message));
  if (engine::GameObject* panel = cloneQuestionTitle.get()) {
    engine::Vec3 shown = panel->transform().localPosition;
    shown.x = questionTitlePositions.y;
    engine().Tweens().Move(*panel, shown, kPanelMoveSeconds).SetEase(engine::Ease::InFlash);
  }
}

// ---- Mascot -------------------------------------------------------------------------------------

void TwoPlayerUI::PlayBothIdle() {
  PlayOnMascot(AnimIdlePlayer, true);
}
void TwoPlayerUI::PlayAnimPlayer1Correct() {
  PlayOnMascot(AnimPunchPlayer1List, false);
}
void TwoPlayerUI::PlayAnimPlayer2Correct() {
  PlayOnMascot(AnimPunchPlayer2List, false);
}

std::string TwoPlayerUI::RandomAnim(const std::vector<std::string>& names) {
  // Without this check an empty list would ask for an index up to -1.
  if (names.empty()) return {};
  const int pick = engine().Random().Range(0, static_cast<int>(names.size()) - 1);
  return names[static_cast<size_t>(pick)];
}

void TwoPlayerUI::PlayOnMascot(const std::vector<std::string>& names, bool loop) {
  if (!GameConfig::IsBrain) return;
  SkeletonGraphic* mascot = brain.get();
  if (!mascot || names.empty()) return;
  mascot->SetAnimation(0, RandomAnim(names), loop);
}

// ---- Leaves -------------------------------------------------------------------------------------

void TwoPlayerTrueFalseUI::Awake() {
  TwoPlayerUI::Awake();
  ModeController::Instance().CurrentMode = ModeEnums::Type::TwoPlayer;
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Boolean);
}

std::string TwoPlayerTrueFalseUI::CloneSymbolText(const QuestionMessage& message) const {
  // The extra text depends on both numbers and goes before the operator; the base version supplies
  // the operator itself.
  return DoSpaceString(message.number1, message.number2) + TwoPlayerUI::CloneSymbolText(message);
}

void TwoPlayerTrueFalseUI::ShowCloneQuestion(const QuestionMessage& message) {
  // Both players judge the same statement, so both labels get result1. Player 1's label is filled
  // here as well, before the base call slides in player 2's card.
  HudText::Set(result, NumberText(message.result1));
  HudText::Set(cloneResult, NumberText(message.result1));
  TwoPlayerUI::ShowCloneQuestion(message);
}

void TwoPlayerMultipleChoicesUI::Awake() {
  TwoPlayerUI::Awake();
  ModeController::Instance().CurrentMode = ModeEnums::Type::TwoPlayer;
  // Chronometer is the question type that the four-answer screen plays with; the mode is the same
  // as for true/false.
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Chronometer);
}

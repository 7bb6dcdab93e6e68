/*
 * Connects the texts and buttons of the 2048 screen to the running game. The fixed captions are
 * translated again on each enable, while the scores and the goal hint are written when the Display
 * methods are called. The buttons act on the current GameController instance, and the end-of-game
 * event leads to the result scene.
 */
#include "minigame2048/Training2048MinigameUI.h"

#include <string>

#include "core/AudioEnums.h"
#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/QuestionEnums.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
#include "engine/locale/Format.h"
#include "match/ModeControllerExtension.h"
#include "minigame2048/GameController_2048Minigame.h"
#include "minigame2048/Minigame2048AdSeams.h"
#include "services/Analytics.h"
#include "services/AnalyticsEvents.h"
#include "uikit/HudText.h"

using EventEnums::EventID;

void Training2048MinigameUI::OnEnable() {
  // Paired with the removal in OnDisable, so a disabled screen does not react to the end of a
  // game.
  EventDispatcherExtension::RegisterListener<&Training2048MinigameUI::HandleEndGame>(
      this, EventID::OnEndGame);
  SoundManagerExtension::PlayAudioMusic(this, AudioEnums::MusicId::Game, true, false);
  HudText::SetText(restartBtnText, GameText::Translate("restart", true));
  HudText::SetText(undoBtnText, GameText::Translate("undo", true));
  HudText::SetText(winText, GameText::Translate("you_won", true));
  HudText::SetText(winLogText, GameText::Translate("tap_to_continue", true));
  HudText::SetText(gameOverText, GameText::Translate("game_over", true));
  // The banner hooks are optional functions, so an empty one is skipped here and in OnDisable.
  if (const auto& show = Minigame2048AdSeams::Current().showBannerAds) show("default");
}

void Training2048MinigameUI::OnDisable() {
  EventDispatcherExtension::RemoveListener<&Training2048MinigameUI::HandleEndGame>(
      this, EventID::OnEndGame);
  if (const auto& destroy = Minigame2048AdSeams::Current().destroyBannerAds) destroy();
}

void Training2048MinigameUI::Start() {
  Analytics::SetCurrentScreen(AnalyticsScreens::k2048);
}

void Training2048MinigameUI::DisplayScore(int score) {
  HudText::Set(scoreText, std::to_string(score));
}

void Training2048MinigameUI::DisplayHighScore(int score) {
  HudText::Set(highestScoreText, std::to_string(score));
}

void Training2048MinigameUI::DisplayHintGoal(int goal) {
  // The sentence is translated first and the goal is put into the result, so each language can
  // place the number where it needs it.
  HudText::SetText(
      hint1, engine::Format(GameText::Translate("join_the_numbers", true), std::to_string(goal)));
}

void Training2048MinigameUI::OnRestartButtonClick() {
  if (GameController_2048Minigame* flow = GameController_2048Minigame::Instance()) flow->Restart();
}

void Training2048MinigameUI::OnUndoButtonClick() {
  GameController_2048Minigame* flow = GameController_2048Minigame::Instance();
  // An undo needs a controller that allows it and, below, 2048 as the current question type;
  // otherwise the click does nothing.
  if (!flow || !flow->CheckCanUndo()) return;
  if (ModeControllerExtension::GetCurrentQuestionType(this) != QuestionEnums::Type::Minigame2048) {
    return;
  }
  flow->Undo();
}

void Training2048MinigameUI::HandleEndGame(const std::any& /*payload*/) {
  SceneExtension::LoadLevelSynced(this, SceneEnums::SceneID::SceneGameOverMinigame2048);
}

void Training2048MinigameUI::HandleIgnoreAd(const std::any& /*payload*/) {
  isIgnoreAd = true;
}

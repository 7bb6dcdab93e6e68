/*
 * Compares the two players' scores and dresses each half of the screen as winner, loser or tie.
 * The scores are read from static fields of PlayerData on each refresh, so they must be set before
 * the dialog is shown. While enabled, the dialog listens for the replay event, which loads the
 * two-player game again with the current question type.
 */
#include "match_screens/GameOverTwoPlayerDialog.h"

#include "core/AudioEnums.h"
#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/BaseUI.h"
#include "services/Analytics.h"
#include "uikit/HudText.h"
#include "uikit/SkeletonGraphic.h"

using EventEnums::EventID;

void GameOverTwoPlayerDialog::OnEnable() {
  BaseDialog::OnEnable();
  EventDispatcherExtension::RegisterListener<&GameOverTwoPlayerDialog::HandleAcceptReplay>(
      this, EventID::OnAcceptReplay);
  SoundManagerExtension::PlayAudioMusic(this, AudioEnums::MusicId::Results, true, false);
}

void GameOverTwoPlayerDialog::OnDisable() {
  BaseDialog::OnDisable();
  // Removal names the same method and event as the registration in OnEnable; changing one means
  // changing the other.
  EventDispatcherExtension::RemoveListener<&GameOverTwoPlayerDialog::HandleAcceptReplay>(
      this, EventID::OnAcceptReplay);
}

void GameOverTwoPlayerDialog::Start() {
  BaseDialog::Start();
  Analytics::SetCurrentScreen("scene_TwoPlayerGameOver");
  TavlinAnalyticsExtension::LogEvent(this, "mode_twoplayer_finish");
}

void GameOverTwoPlayerDialog::RefreshUI(const std::any& /*payload*/) {
  const float one = PlayerData::_TempScoreLocalPlayer;
  const float two = PlayerData::_TempScorePlayer2;
  // Two strict comparisons leave both flags false on a tie: 12 to 9 sets oneWins, 9 to 12 sets
  // twoWins, and 10 to 10 sets neither.
  const bool oneWins = one > two;
  const bool twoWins = two > one;
  const auto title = [](const engine::Ref<engine::Graphic>& label, const char* term,
                        engine::Color color) {
    HudText::Set(label, GameText::Translate(term, false));  // the label is bold
    HudText::SetColor(label, color);
  };
  if (oneWins) {
    title(player1Title, "Text_title_gameover_winner", colorWin);
    title(player2Title, "Text_title_gameover_loser", colorLose);
  } else if (twoWins) {
    title(player1Title, "Text_title_gameover_loser", colorLose);
    title(player2Title, "Text_title_gameover_winner", colorWin);
  } else {
    // The text is the same on both halves but the colours differ, because each must be readable on
    // the ribbon chosen below: white on player 1's grey one, dark on player 2's gold one.
    title(player1Title, "Text_title_gameover_tiegame", colorLose);
    title(player2Title, "Text_title_gameover_tiegame", colorWin);
  }
  // A tie draws like a win of player 2: the loser's ribbon and mascot for player 1.
  if (engine::Graphic* banner = bannerPlayer1.get()) {
    // Testing oneWins alone is enough here, since a tie and a win of player 2 look the same.
    banner->SetColor(oneWins ? bannerWin : bannerLose);
  }
  if (engine::Graphic* banner = bannerPlayer2.get()) {
    banner->SetColor(oneWins ? bannerLose : bannerWin);
  }
  if (SkeletonGraphic* mascot = brainPlayer1.get()) {
    mascot->SetAnimation(0, oneWins ? localVictory : localLose, true);
  }
  if (SkeletonGraphic* mascot = brainPlayer2.get()) {
    mascot->SetAnimation(0, oneWins ? enemyLose : enemyVictory, true);
  }
  HudText::Set(scorePlayer1Desc, BaseUI::NumberText(one));
  HudText::Set(scorePlayer2Desc, BaseUI::NumberText(two));
}

void GameOverTwoPlayerDialog::HandleAcceptReplay(const std::any& /*payload*/) {
  TavlinAnalyticsExtension::LogEvent(this, "mode_replay_twoplayer");
  SceneExtension::GoToInGameScene(this, ModeEnums::Type::TwoPlayer,
                                  ModeControllerExtension::GetCurrentQuestionType(this));
}

/*
 * Fills the 2048 result dialog from the temporary score values in PlayerData and starts a new game
 * on retry. Each lifecycle method calls its BaseDialog counterpart first and then adds the 2048
 * part. The retry listener lives only while the dialog is enabled.
 */
#include "minigame2048/GameOver2048Dialog.h"

#include <string>

#include "core/AudioEnums.h"
#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/ModeEnums.h"
#include "core/PlayerData.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
#include "engine/core/GameObject.h"
#include "match/ModeControllerExtension.h"
#include "services/Analytics.h"
#include "services/AnalyticsEvents.h"
#include "uikit/HudText.h"

using EventEnums::EventID;

void GameOver2048Dialog::OnEnable() {
  BaseDialog::OnEnable();
  EventDispatcherExtension::RegisterListener<&GameOver2048Dialog::HandleRetry>(this,
                                                                               EventID::OnRetry);
  Analytics::SetCurrentScreen(AnalyticsScreens::k2048GameOver);
  SoundManagerExtension::PlayAudioMusic(this, AudioEnums::MusicId::Results, true, false);
}

void GameOver2048Dialog::OnDisable() {
  BaseDialog::OnDisable();
  EventDispatcherExtension::RemoveListener<&GameOver2048Dialog::HandleRetry>(this,
                                                                             EventID::OnRetry);
}

void GameOver2048Dialog::Start() {
  BaseDialog::Start();
  // Logged from Start rather than OnEnable, so enabling the dialog again does not report the same
  // finish twice.
  TavlinAnalyticsExtension::LogEvent(
      this, AnalyticsEvents::ModeTraining2048Finish(PlayerData::_TempScore2048));
}

void GameOver2048Dialog::RefreshUI(const std::any& payload) {
  BaseDialog::RefreshUI(payload);
  // The mark is hidden first and shown again only for a best score, so a refresh cannot keep a
  // mark from an earlier state.
  if (engine::GameObject* mark = HighScore.get()) mark->SetActive(false);
  HudText::SetText(HighScoreText, GameText::Translate("Text_title_newhighscore", false));
  HudText::Set(scoreDesc, std::to_string(PlayerData::_TempScore2048));
  if (PlayerData::_TempIsBestScore2048) {
    if (engine::GameObject* mark = HighScore.get()) mark->SetActive(true);
    SoundManagerExtension::PlayAudioSound(this, AudioEnums::SoundId::NewRecord);
  }
}

void GameOver2048Dialog::AdaptBanner(float points) {
  BaseDialog::AdaptBanner(points);
  // A higher score moves the dialog further: 90 points or more give 80, 50 up to 90 give 40, and
  // anything lower gives 22.
  const float down = points >= 90 ? 80.0f : points >= 50 ? 40.0f : 22.0f;
  gameObject().transform().localPosition.y += down;
}

void GameOver2048Dialog::HandleRetry(const std::any& /*payload*/) {
  // The replay flag is set before the scene change is asked for, so it is already in place when
  // the new game starts. The question type is taken from the current mode, which keeps the retry
  // on the same game.
  PlayerData::_TempIsReplay = true;
  Analytics::LogEvent(AnalyticsEvents::kModeReplayTraining2048);
  SceneExtension::GoToInGameScene(this, ModeEnums::Type::Training,
                                  ModeControllerExtension::GetCurrentQuestionType(this));
}

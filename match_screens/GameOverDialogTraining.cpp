/*
 * Shows the result of a training game and starts the next one on retry. Enabling the dialog hooks
 * it to the retry event and the banner signal, and disabling it undoes both, so the two methods
 * must be kept in step. The figures come from static fields of PlayerData, which have to hold the
 * finished game's values before Start logs them and RefreshUI draws them. A retry sets a replay
 * flag there and then asks for the game scene.
 */
#include "match_screens/GameOverDialogTraining.h"

#include <fmt/format.h>

#include "core/AudioEnums.h"
#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/QuestionEnums.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/locale/Format.h"
#include "match/ModeControllerExtension.h"
#include "services/Analytics.h"
#include "services/TavlinAdvertising.h"
#include "uikit/HudText.h"

using EventEnums::EventID;

void GameOverDialogTraining::OnEnable() {
  BaseDialog::OnEnable();
  EventDispatcherExtension::RegisterListener<&GameOverDialogTraining::HandleRetry>(
      this, EventID::OnRetry);
  // Moved clear of the banner advert once it is shown.
  engine::Ref<GameOverDialogTraining> self(this);
  // The callback holds a Ref and looks the dialog up on each signal, so a height that arrives
  // after the dialog is gone is ignored.
  bannerSubscription_ = TavlinAdvertising::BannerAdCompleted().Connect([self](int height) {
    if (GameOverDialogTraining* dialog = self.get()) dialog->HandleBannerAdCompleted(height);
  });
  Analytics::SetCurrentScreen("scene_TrainingGameOver");
  SoundManagerExtension::PlayAudioMusic(this, AudioEnums::MusicId::Results, true, false);
}

void GameOverDialogTraining::OnDisable() {
  BaseDialog::OnDisable();
  EventDispatcherExtension::RemoveListener<&GameOverDialogTraining::HandleRetry>(this,
                                                                                 EventID::OnRetry);
  bannerSubscription_.Disconnect();
}

void GameOverDialogTraining::Start() {
  BaseDialog::Start();
  const auto type = ModeControllerExtension::GetCurrentQuestionType(this);
  TavlinAnalyticsExtension::LogEvent(
      this, "mode_training_" + QuestionEnums::GetTypeLogString(type) + "_" +
                std::to_string(static_cast<int>(PlayerData::_TempCorrectAnswerLocalPlayer)));
  TavlinAnalyticsExtension::LogEvent(
      this, fmt::format("average_speed_{:.1f}", PlayerData::_TempAverageSpeed));
}

void GameOverDialogTraining::RefreshUI(const std::any& /*payload*/) {
  // The plain state comes first, with the trophy hidden and the ordinary title; the high-score
  // branch at the end overrides both.
  if (engine::GameObject* cup = cupImage.get()) cup->SetActive(false);
  HudText::Set(scoreDesc, fmt::format("{:.0f}", PlayerData::_TempScoreLocalPlayer));
  // Rounded to one decimal here, so the translated pattern receives finished text: 12.34 goes in
  // as 12.3.
  const std::string speed = fmt::format("{:.1f}", PlayerData::_TempAverageSpeed);
  HudText::Set(
      averageSpeedDesc,
      GameText::FixHindiSlash(GameText::Translate("Text_desc_stats_averagespeed", false) + ": " +
                              engine::Format(GameText::Translate("Text_desc_min", false), speed)));
  HudText::Set(gameOverTitle, GameText::Translate("Text_desc_score", false));
  if (PlayerData::_TempIsNewHighScore) {
    SoundManagerExtension::PlayAudioSound(this, AudioEnums::SoundId::NewRecord);
    HudText::Set(gameOverTitle, GameText::Translate("Text_title_newhighscore", false));
    if (engine::GameObject* cup = cupImage.get()) cup->SetActive(true);
  }
}

void GameOverDialogTraining::AdaptBanner(float points) {
  BaseDialog::AdaptBanner(points);
  // Larger values push further, in three steps: 100 gives 80, 60 gives 40 and 30 gives 22. The
  // shift is added to the current position, so each call moves the dialog again.
  const float down = points >= 90 ? 80.0f : points >= 50 ? 40.0f : 22.0f;
  gameObject().transform().localPosition.y += down;
}

void GameOverDialogTraining::HandleRetry(const std::any& /*payload*/) {
  PlayerData::_TempIsReplay = true;
  TavlinAnalyticsExtension::LogEvent(this, "mode_replay_training");
  SceneExtension::GoToInGameScene(this, ModeEnums::Type::Training,
                                  ModeControllerExtension::GetCurrentQuestionType(this));
}

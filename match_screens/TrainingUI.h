#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "match_screens/BaseUI.h"

namespace engine {
class Slider;
}

// The HUD of a one-player match against the clock, with a true/false and a multiple-choice
// leaf. On top of the base it runs the real-time client offline, shows the best score and a
// time bar, animates the mascot after each answer, offers one second chance per match (a
// rewarded advert) when the time runs out, and otherwise ends the match.
class TrainingUI : public BaseUI {
 public:
  static inline const std::vector<std::string> AnimIdle = {"idle1", "idle2"};
  static inline const std::vector<std::string> AnimCorrect = {"dung_1", "dung2"};
  static inline const std::vector<std::string> AnimWrong = {"sai_1", "sai_2"};

  engine::Ref<engine::Graphic> bestScore;
  engine::Ref<engine::Slider> timeSlider;
  bool isWatchedAD = false;
  engine::Ref<SkeletonGraphic> brainTraning;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void InitParameters() override;
  void HandleCreateQuestion(const std::any& payload) override;
  void HandlePlayerAnswered(const std::any& payload) override;
  void HandleCompleteQuestion(const std::any& payload) override;
  void HandleTimeUp(const std::any& payload) override;
  void HandleEndGame(const std::any& payload) override;
  void RefreshUI(const std::any& payload) override;
  virtual void HandleRewardedAdCompleted();

  void PlayIdle();
  void PlayAnimCorrect();
  void PlayAnimWrong();

 protected:
  // Offers the second chance when the advertising service is present (once per match);
  // otherwise ends the match.
  void OfferSecondChanceOrEnd();
  void RaiseEndGame();
  bool IsAdvertisingPresent();

 private:
  engine::Routine ContinueWhenTheAdvertCloses();
  void HandleQuestionTypeChanged(const std::any& payload);
  void PlayOnMascot(const std::vector<std::string>& names, bool loop);

  engine::ScopedConnection adListener_;
};

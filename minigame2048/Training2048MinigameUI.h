#pragma once

#include <any>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

// The 2048 screen: score, best score and goal hint, the restart and undo buttons, the captions
// of the win and lose popups, the bottom banner, and the way to the result screen when the game
// ends.
class Training2048MinigameUI : public engine::Component {
 public:
  engine::Ref<engine::Graphic> highestScoreText, scoreText, restartBtnText, undoBtnText, winText,
      winLogText, gameOverText, hint1;
  bool isIgnoreAd = false;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void DisplayScore(int score);
  void DisplayHighScore(int score);
  void DisplayHintGoal(int goal);
  void OnRestartButtonClick();
  void OnUndoButtonClick();
  void HandleEndGame(const std::any& payload);
  void HandleIgnoreAd(const std::any& payload);
};

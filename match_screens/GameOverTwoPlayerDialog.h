#pragma once

#include <any>
#include <string>

#include "core/BaseDialog.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/ui/Graphic.h"

class SkeletonGraphic;

// The two-player result: winner, loser or a tie on each half with its ribbon, score and
// mascot. Replay plays the two-player mode again with the same question type.
class GameOverTwoPlayerDialog : public BaseDialog {
 public:
  engine::Ref<engine::Graphic> player1Title, player2Title;
  engine::Ref<engine::Graphic> scorePlayer1Desc, scorePlayer2Desc;
  engine::Ref<SkeletonGraphic> brainPlayer1, brainPlayer2;
  engine::Ref<engine::Graphic> bannerPlayer1, bannerPlayer2;
  // The ribbons are drawn: their colours stand for the winner's and the loser's sprite.
  engine::Color bannerWin{255, 193, 69, 255};
  engine::Color bannerLose{108, 106, 150, 255};
  // Each readable on its own ribbon: dark on the gold one, white on the grey one.
  engine::Color colorWin{34, 32, 82, 255};
  engine::Color colorLose{255, 255, 255, 255};
  int countAccepted = 0;  // not used
  std::string localVictory = "Twoplay_xanh_win";
  std::string localLose = "xanh_loser";
  std::string enemyVictory = "Twoplay_tim_win";
  std::string enemyLose = "tim_loser";

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void RefreshUI(const std::any& payload) override;
  void HandleAcceptReplay(const std::any& payload);
};

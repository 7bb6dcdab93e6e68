#pragma once

#include <any>

#include "core/BaseDialog.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {
class GameObject;
}

// The 2048 result: the final score and, after a new best score, the new-record mark and sound.
// Retry opens the 2048 screen again.
class GameOver2048Dialog : public BaseDialog {
 public:
  engine::Ref<engine::GameObject> HighScore;  // the new-record mark
  engine::Ref<engine::Graphic> HighScoreText;
  engine::Ref<engine::Graphic> scoreDesc;
  engine::Ref<engine::GameObject> retryBigButton, shareButton;  // bound in the scene

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void RefreshUI(const std::any& payload) override;
  void AdaptBanner(float points) override;
  void HandleRetry(const std::any& payload);
};

#pragma once

#include <any>

#include "core/BaseDialog.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Graphic.h"

namespace engine {
class GameObject;
}

// The training result: the score, the average speed and, after a new best score, the trophy
// with the new-best title. Retry plays the same mode and question type again.
class GameOverDialogTraining : public BaseDialog {
 public:
  engine::Ref<engine::Graphic> gameOverTitle, scoreDesc, averageSpeedDesc;
  engine::Ref<engine::GameObject> retryBigButton, shareButton;  // not used by the code
  engine::Ref<engine::GameObject> cupImage;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void RefreshUI(const std::any& payload) override;
  void AdaptBanner(float points) override;
  void HandleRetry(const std::any& payload);

 private:
  engine::ScopedConnection bannerSubscription_;
};

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Graphic.h"
#include "minigame2048/Minigame2048AdSeams.h"

namespace engine {
class Button;
}

// The popup "AdDemand2048": offers to take back the last 2048 move for a rewarded advert. The
// board is paused while the offer is open, whatever its outcome.
class AdDemand2048 : public engine::Component {
 public:
  static constexpr const char* kPopupName = "AdDemand2048";

  engine::Ref<engine::Button> watchAdButton;
  engine::Ref<engine::Graphic> undoText, askAdText, WatchText;

  void OnEnable() override;
  void OnDisable() override;

  void HandleClick();
  void HandleRewardedAdCompleted();
  void HandleAdSkipped();
  void HandleAdsNoReady();
  void HandleNoInternet();
  void HandleUndo();
  // The refuse button: the game ends and the result screen follows.
  void Skip();

 private:
  void OnAdResult(Minigame2048AdSeams::RewardedResult result);
  void HideSelf();

  engine::ScopedConnection clickListener_;
  // Advert results that arrive after the offer closed are dropped: each opening has its own.
  int opening_ = 0;
  bool requesting_ = false;  // an advert was asked for and has not answered yet
};

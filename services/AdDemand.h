#pragma once

#include <any>

#include "core/BaseButton.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Slider;
class Text;
}  // namespace engine

// The second-chance offer of a training match (the popup "AdDemand", opened by the popup host,
// which pauses the match): a 5-second countdown bar and a button that plays a rewarded advert.
// A watched advert closes the offer (the training screens grant the continue on the facade's
// RewardedAdCompleted); a skipped advert, no loaded advert or no network lets the countdown go
// on where it stopped; when it runs out the match ends.
class AdDemand : public engine::Component {
 public:
  static constexpr const char* kName = "AdDemand";
  static constexpr float WATCH_AD_TIME = 5.0f;
  static constexpr const char* WATCH_AD_TAG = "WATCH_AD_TAG";

  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Button> watchAdButton;
  engine::Ref<engine::Text> watchAdText;
  engine::Ref<engine::Text> continueText;

  void OnEnable() override;
  void OnDisable() override;

  // Ends the offer as refused: the match resumes its events and ends.
  void Skip();
  void HandleClick();

  // Registers the popup's layout with the popup package.
  static void Register(engine::Engine& engine);

 private:
  engine::Routine Countdown();
  void HandleRewardAdCompleted();
  void HandleResume(const char* line);
  void HidePopup();

  bool ended_ = false;
  bool requesting_ = false;  // an advert was asked for and has not answered yet
  engine::ScopedConnection clickListener_;
  engine::ScopedConnection completed_, skipped_, noReady_, noInternet_;
};

// The watch-advert button: its caption is the "watch the advert" term.
class WatchAdButton : public BaseButton {
 public:
  engine::Ref<engine::Text> text;

  void OnEnable() override;
  void RefreshUI() override;
};

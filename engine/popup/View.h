#pragma once

#include "engine/core/Component.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Signal.h"
#include "engine/core/Tweens.h"

namespace engine {

class CanvasGroup;

// A part of a screen shown and hidden as one: instantly, or with a short fade and scale.
// A hidden view's object is inactive (its components get their disable step); showing
// activates it first. While it animates out it takes no pointer hits.
class View : public Component {
 public:
  float animationSeconds = 0.2f;
  float hiddenScale = 0.85f;  // scale the show animation starts from and the hide ends at

  Signal<> onShowStarted;
  Signal<> onShown;
  Signal<> onHideStarted;
  Signal<> onHidden;

  // Shown or on its way in.
  bool IsVisible() const { return visible_; }
  bool IsAnimating() const;
  void Show(bool instant = false);
  void Hide(bool instant = false);

 protected:
  virtual void ShownStep() {}
  virtual void HiddenStep() {}

 private:
  CanvasGroup& Group();
  void KillAnimation();

  bool visible_ = false;
  TweenHandle fade_;
  TweenHandle scale_;
};

}  // namespace engine

#pragma once

#include "engine/core/Tweens.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A progress indicator: a ring (or bar) filled to `progress` (0..1) over a faint track, or,
// while spinning, a loading spinner whose arc turns endlessly (on unscaled time).
class ProgressIndicator : public Graphic {
 public:
  enum class Style { Ring, Bar };
  Style style = Style::Ring;
  bool spinning = false;
  float degreesPerSecond = 300;
  float spinnerArc = 0.3f;  // share of the turn the spinner's arc covers
  float thickness = 0.22f;  // ring width as a share of the radius
  Color trackColor{0, 0, 0, 40};

  float progress() const { return progress_; }
  // Sets the fill at once, or moves it there over `seconds`.
  void SetProgress(float value, float seconds = 0);
  float SpinAngle() const { return angle_; }

  void Update() override;
  void Draw(UiDrawContext& context, const RectF& rect) override;

 private:
  float progress_ = 0;
  float angle_ = -90;
  TweenHandle tween_;
};

}  // namespace engine

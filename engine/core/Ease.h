#pragma once

namespace engine {

// Ease curves: progress t in [0, 1] to eased progress (0 at 0, 1 at 1; back and punch curves
// overshoot in between).
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  InOutSine,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
};

float Evaluate(Ease ease, float t);

// A punch: starts and ends at 0, swings out to +1 first, then back past 0 (scaled by
// elasticity) `vibrato` times, dying out towards the end.
float PunchCurve(float t, int vibrato, float elasticity);

}  // namespace engine

/*
 * Computes tween shapes as pure functions of progress, clamping the input first so that a late or
 * early caller gets the end values.
 */
#include "engine/core/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kBack = 1.70158f;
constexpr float kPi = std::numbers::pi_v<float>;

// The flash family: the base curve with one short decaying flicker laid over it, so a
// moving or fading target visibly blinks on its way while still landing exactly at the end.
float Flicker(float t) {
  // Both factors keep the ends exact: the sine is 0 at t = 0 and (1 - t) is 0 at t = 1. At t =
  // 0.25 it adds 0.12 * 1 * 0.75 = 0.09.
  return 0.12f * std::sin(2 * kPi * t) * (1 - t);
}
}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      // The second half mirrors the first: at t = 0.75, u is 0.5 and the result 1 - 0.125 / 2 =
      // 0.9375.
      const float u = 2 - 2 * t;
      return 1 - u * u * u / 2;
    }
    case Ease::InBack:
      return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1;
      return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Ease::InOutBack: {
      const float s = kBack * 1.525f;
      if (t < 0.5f) {
        const float u = 2 * t;
        return u * u * ((s + 1) * u - s) / 2;
      }
      const float u = 2 * t - 2;
      return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::InOutSine:
      return (1 - std::cos(kPi * t)) / 2;
    case Ease::Flash:
      return t + Flicker(t);
    case Ease::InFlash:
      return t * t + Flicker(t) * t;
    case Ease::OutFlash:
      return t * (2 - t) + Flicker(t) * (1 - t);
    case Ease::InOutFlash: {
      const float base = t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
      return base + Flicker(t) * 0.5f;
    }
  }
  return t;
}

float PunchCurve(float t, int vibrato, float elasticity) {
  t = std::clamp(t, 0.0f, 1.0f);
  vibrato = std::max(vibrato, 1);
  elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  // An odd number of half waves makes the last swing positive, like the first. With vibrato 1
  // there are three; at t = 0.5 the sine is -1, so elasticity 0.5 gives -0.5 * 0.5 = -0.25.
  const float halfWaves = static_cast<float>(2 * vibrato + 1);
  const float wave = std::sin(kPi * halfWaves * t);
  const float swing = wave < 0 ? wave * elasticity : wave;
  return swing * (1 - t);
}

}  // namespace engine

/*
 * Draws a progress value or a turning spinner, as a ring or a bar, in the graphic's colour over a
 * track. SetProgress moves the stored fraction, directly or by a tween, while Update advances the
 * angle only during spinning; Draw reads whichever of the two applies.
 */
#include "engine/popup/ProgressIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {

void ProgressIndicator::SetProgress(float value, float seconds) {
  // NaN would pass through clamp unchanged, so non-finite input becomes 0 first, even positive
  // infinity.
  value = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
  // A tween still running would overwrite the new value on its next step.
  tween_.Kill();
  if (seconds <= 0) {
    progress_ = value;
    return;
  }
  tween_ = engine()
               .Tweens()
               .Float(
                   *this, [this] { return progress_; }, [this](float v) { progress_ = v; }, value,
                   seconds)
               .SetUnscaled();
}

void ProgressIndicator::Update() {
  if (!spinning) return;
  angle_ = std::fmod(
      angle_ + degreesPerSecond * static_cast<float>(engine().Time().unscaledDeltaTime()), 360.0f);
}

void ProgressIndicator::Draw(UiDrawContext& context, const RectF& rect) {
  Renderer& r = context.renderer;
  const Color c = DrawColor();
  // The track fades with the graphic: at alpha 128, a track alpha of 40 becomes 20.
  const Color track = trackColor.WithAlphaFactor(c.a / 255.0f);
  if (style == Style::Bar) {
    const float radius = rect.h / 2;
    r.FillRoundedRect(rect, radius, track);
    if (spinning) {
      const float w = rect.w * spinnerArc;
      // Angle -90 gives t = 0, with the piece just outside the left edge. For a width of 100 and
      // an arc of 0.3, angle 90 gives t = 0.5 and an offset of -30 + 130 * 0.5 = 35, which is
      // centred.
      const float t = std::fmod((angle_ + 90) / 360.0f + 1.0f, 1.0f);
      r.PushClip(rect);
      r.FillRoundedRect({rect.x - w + (rect.w + w) * t, rect.y, w, rect.h}, radius, c);
      r.PopClip();
    } else if (progress_ > 0) {
      r.PushClip(Renderer::HorizontalFillRect(rect, progress_));
      r.FillRoundedRect(rect, radius, c);
      r.PopClip();
    }
    return;
  }
  const float side = std::min(rect.w, rect.h);
  const RectF disc{rect.x + (rect.w - side) / 2, rect.y + (rect.h - side) / 2, side, side};
  // The upper limit leaves a thin ring even when thickness is 0.
  const float inner = std::clamp(1 - thickness, 0.0f, 0.99f);
  r.FillRadial(disc, {1, -90, true, inner}, track);
  if (spinning) {
    r.FillRadial(disc, {spinnerArc, angle_, true, inner}, c);
  } else if (progress_ > 0) {
    r.FillRadial(disc, {progress_, -90, true, inner}, c);
  }
}

}  // namespace engine

/*
 * Runs a view's show and hide sequences, each of which cancels the running animation, sets the
 * visible flag, emits its start signal and then finishes at once or through two parallel tweens.
 * The flag changes at the start of a sequence, so a view fading out already counts as not visible.
 * The step hooks and end signals wait for the finish.
 */
#include "engine/popup/View.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace engine {

CanvasGroup& View::Group() {
  if (auto* g = GetComponent<CanvasGroup>()) return *g;
  return *gameObject().AddComponent<CanvasGroup>();
}

bool View::IsAnimating() const {
  return fade_.IsActive() || scale_.IsActive();
}

void View::KillAnimation() {
  fade_.Kill();
  scale_.Kill();
}

void View::Show(bool instant) {
  // An interrupted hide must not go on to report the view hidden after this showing.
  KillAnimation();
  visible_ = true;
  GameObject& o = gameObject();
  o.SetActive(true);
  CanvasGroup& group = Group();
  group.blocksRaycasts = true;
  onShowStarted.Emit();
  if (instant || animationSeconds <= 0) {
    group.alpha = 1;
    o.transform().localScale = {1, 1, 1};
    ShownStep();
    onShown.Emit();
    return;
  }
  group.alpha = 0;
  o.transform().localScale = {hiddenScale, hiddenScale, 1};
  Tweens& tweens = engine().Tweens();
  // The tween callbacks hold a weak reference, since the group may be destroyed before the fade
  // ends.
  Ref<CanvasGroup> g(&group);
  fade_ = tweens
              .Float(
                  group, [g] { return g ? g->alpha : 0.0f; },
                  [g](float a) {
                    if (g) g->alpha = a;
                  },
                  1, animationSeconds)
              .SetUnscaled()
              .SetEase(Ease::OutQuad);
  // Only the scale tween carries the completion; the fade has the same length, so one callback
  // ends both.
  scale_ = tweens.Scale(o, {1, 1, 1}, animationSeconds)
               .SetUnscaled()
               .SetEase(Ease::OutBack)
               .OnComplete([this] {
                 ShownStep();
                 onShown.Emit();
               });
}

void View::Hide(bool instant) {
  // A view that is already hidden just has its object switched off, with no signals.
  if (!visible_ && !IsAnimating()) {
    if (gameObject().activeSelf()) gameObject().SetActive(false);
    return;
  }
  // A hide already under way goes on: hidden again every frame, it would never end.
  if (!visible_ && !instant) return;
  // An instant hide can cut short an animated one, in which case onHideStarted is emitted a second
  // time.
  KillAnimation();
  visible_ = false;
  GameObject& o = gameObject();
  CanvasGroup& group = Group();
  group.blocksRaycasts = false;
  onHideStarted.Emit();
  auto finish = [this] {
    GameObject& obj = gameObject();
    // Scale and opacity return to normal so that the hide leaves no trace on the object.
    obj.transform().localScale = {1, 1, 1};
    if (auto* g = GetComponent<CanvasGroup>()) g->alpha = 1, g->blocksRaycasts = true;
    // The hook runs before the signal: a listener may show the view again instantly, and a later
    // HiddenStep would undo what that ShownStep set up.
    HiddenStep();
    onHidden.Emit();
    // The hidden callbacks may have shown the view again.
    if (!visible_) obj.SetActive(false);
  };
  if (instant || animationSeconds <= 0 || !o.activeInHierarchy()) {
    finish();
    return;
  }
  Tweens& tweens = engine().Tweens();
  Ref<CanvasGroup> g(&group);
  fade_ = tweens
              .Float(
                  group, [g] { return g ? g->alpha : 0.0f; },
                  [g](float a) {
                    if (g) g->alpha = a;
                  },
                  0, animationSeconds)
              .SetUnscaled()
              .SetEase(Ease::InQuad);
  scale_ = tweens.Scale(o, {hiddenScale, hiddenScale, 1}, animationSeconds)
               .SetUnscaled()
               .SetEase(Ease::InQuad)
               .OnComplete(finish);
}

}  // namespace engine

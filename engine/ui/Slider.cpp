/*
 * Maps a value between two limits to a place along the control and back. Pointer and arrow keys
 * both end in Set, which clamps the value, ignores it if nothing changed and otherwise stores it
 * before emitting. ApplyLayout goes the other way and turns the value into anchors for the fill
 * and the handle.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace engine {

float Slider::Clamp(float v) const {
  // NaN would pass through std::clamp unchanged. Infinities of either sign land on min_ as well.
  if (!std::isfinite(v)) v = min_;
  // The limits are sorted because std::clamp needs them in order, and min_ may lie above max_.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  // nearbyint rounds halves to even in the default rounding mode.
  if (whole_) v = std::nearbyint(v);
  return v;
}

void Slider::SetMinValue(float v) {
  min_ = v;
  // Fits the value to the new limit and notifies if that moved it.
  Set(value_, true);
}

void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Set(value_, true);
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::Set(float v, bool notify) {
  const float next = Clamp(v);
  if (next == value_) return;
  value_ = next;
  if (notify) onValueChanged.Emit(value_);
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero.
  if (max_ == min_) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
  SetValue(min_ + (max_ - min_) * t);
}

void Slider::SetFromPointer(const PointerEventData& event) {
  const UiGeometry g = ComputeGeometry(gameObject());
  // Undoes every scale and rotation above, so the value follows the pointer on a turned slider
  // too.
  const PointF local = Inverse(g.toScreen).Apply(event.position);
  const RectF& r = g.rect;
  float t = 0;
  switch (direction) {
    case SliderDirection::LeftToRight:
      t = r.w > 0 ? (local.x - r.x) / r.w : 0;
      break;
    case SliderDirection::RightToLeft:
      t = r.w > 0 ? (r.Right() - local.x) / r.w : 0;
      break;
    case SliderDirection::TopToBottom:
      t = r.h > 0 ? (local.y - r.y) / r.h : 0;
      break;
    case SliderDirection::BottomToTop:
      t = r.h > 0 ? (r.Bottom() - local.y) / r.h : 0;
      break;
  }
  // A drag may leave the rectangle, which holds the value at the nearer end.
  SetNormalizedValue(std::clamp(t, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (event.IsPrimary() && IsInteractable()) SetFromPointer(event);
}

void Slider::OnDrag(PointerEventData& event) {
  if (event.IsPrimary() && IsInteractable()) SetFromPointer(event);
}

void Slider::ApplyLayout() {
  const float t = normalizedValue();
  const bool horizontal =
      direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop;
  if (RectTransform* fill = fillRect.get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    // Picks the one edge of the fill that moves; the others stay on the parent's edges. At t = 0.3
    // a reversed horizontal fill runs from 0.7 to 1.
    float& a = horizontal ? (reversed ? lo.x : hi.x) : (reversed ? lo.y : hi.y);
    a = reversed ? 1 - t : t;
    fill->anchorMin = lo;
    fill->anchorMax = hi;
  }
  if (RectTransform* handle = handleRect.get()) {
    const float at = reversed ? 1 - t : t;
    handle->anchorMin = handle->anchorMax = horizontal ? Vec2{at, 0.5f} : Vec2{0.5f, at};
  }
}

bool Slider::OnNavigateKey(const InputEvent& key) {
  float step = 0;
  if (SameKey(key.key, "Right")) step = 1;
  if (SameKey(key.key, "Left")) step = -1;
  if (step == 0) return false;
  // Keeps the handle moving the way the arrow points.
  if (direction == SliderDirection::RightToLeft) step = -step;
  const float amount = whole_ ? 1.0f : (max_ - min_) / 20;
  Set(value_ + step * amount, true);
  // The key is used up even at a limit, so the focus does not jump away there.
  return true;
}

}  // namespace engine

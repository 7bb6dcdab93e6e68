#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

// A value between minValue and maxValue, set by pressing or dragging along the slider's
// rectangle. With wholeNumbers the value is rounded to the nearest whole number, halves to
// the even neighbour. The fill rectangle grows from the start edge to the value; the handle
// sits at the value.
class Slider : public Selectable,
               public IInitializePotentialDragHandler,
               public IDragHandler,
               public ILayoutController {
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  Signal<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool whole);

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& event) override;
  void OnInitializePotentialDrag(PointerEventData&) override {}
  void OnDrag(PointerEventData& event) override;
  void ApplyLayout() override;
  // Left and Right step the value (a whole number, or a twentieth of the range); Return and
  // Space leave it, where a tap at the centre would set the middle.
  bool OnNavigateKey(const InputEvent& key) override;
  bool OnSubmitKey() override { return true; }

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(const PointerEventData& event);

  float min_ = 0;
  float max_ = 1;
  bool whole_ = false;
  float value_ = 0;
};

}  // namespace engine

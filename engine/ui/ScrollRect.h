#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/Vec.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class ScrollMovement { Clamped, Elastic };

// A scroll view: the content rectangle (a child of the viewport) is dragged along the
// enabled axes, glides on by inertia after release, stays within the viewport (clamped, or
// pulled back when dragged past an edge with elastic movement) and can be scrolled with the
// wheel. The viewport should clip its children (a RectMask on it). Positions and velocities
// are the content's, in design pixels (x right, y down) and pixels per second.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public IKeyHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // defaults to this object's rectangle
  bool horizontal = false;
  bool vertical = true;
  ScrollMovement movement = ScrollMovement::Elastic;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the velocity left after one second
  float elasticity = 0.1f;          // seconds to pull back into bounds
  float scrollSensitivity = 40;     // pixels per wheel step
  Signal<Vec2> onValueChanged;      // normalised position

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() {
    velocity_ = {};
    animation_.reset();
  }
  bool IsDragging() const { return dragging_; }
  // Dragging, gliding or animating.
  bool IsMoving() const;

  // The content's position (its anchored position) and the range it may take.
  Vec2 ContentPosition() const;
  void SetContentPosition(Vec2 position);
  // How far the content must move to be back within bounds (0 when it is).
  Vec2 Overflow() const;
  // 0 at the top/left end, 1 at the bottom/right end.
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 t);
  // Moves the content to a position (clamped to bounds) smoothly over `seconds`.
  void AnimateTo(Vec2 position, float seconds);

  RectF ViewportRect() const;  // in the viewport's own layout space
  RectF ContentRect() const;   // in the same space
  // The viewport's bounds on the screen.
  RectF ViewportScreenRect() const;
  // Moves the content at once, as little as it takes, so that a rectangle given on the screen
  // (a child's) lies inside the viewport, within the content's bounds.
  void Reveal(const RectF& screenRect);

  // Keys, when the view can be reached at its centre: Page Up and Page Down move by a
  // viewport, Home and End go to the ends; Up and Down step like the wheel, in a list that
  // holds no usable control (where they move the keyboard's focus instead).
  bool OnKeyDown(const InputEvent& key) override;

  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;
  void LateUpdate() override;

 private:
  Vec2 Clamp(Vec2 position) const;
  RectTransform* Viewport() const;
  float Step() const;

  Vec2 velocity_{};
  bool dragging_ = false;
  Vec2 dragStartContent_{};
  PointF dragStartPointer_{};
  Vec2 previous_{};
  struct Animation {
    Vec2 from, to;
    float seconds, elapsed;
  };
  std::optional<Animation> animation_;
};

// Centres the item (child of the content) nearest to the viewport's centre once a scroll
// has come to rest, and reports its index.
class ScrollSnapper : public Component {
 public:
  float snapSeconds = 0.25f;
  float restVelocity = 60;  // below this speed a glide counts as stopped
  Signal<int> onSnapped;

  // The index of the centre nearest to `centre` (the first of equals); -1 when empty.
  static int NearestIndex(const std::vector<float>& centres, float centre);
  // The index of the item the view would snap to now.
  int NearestItem() const;
  void SnapTo(int index);

  void LateUpdate() override;

 private:
  bool scrolled_ = false;
};

}  // namespace engine

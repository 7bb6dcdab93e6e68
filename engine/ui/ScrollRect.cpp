/*
 * Scrolls by moving the content's anchored position, measured against the viewport in the
 * viewport's layout space. Drags, wheel, keys and jumps all end in SetContentPosition, which holds
 * disabled axes still and emits onValueChanged only on a change. LateUpdate does what takes time:
 * it runs an animation, or glides and pulls back from an edge, or measures the speed of a drag for
 * the glide that follows. ScrollSnapper watches the ScrollRect on its own object and, after a drag
 * or glide has come to rest, centres the nearest item through AnimateTo.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// How far content at rectangle `c` must move to lie within viewport `v`, per axis.
float AxisOverflow(float cStart, float cSize, float vStart, float vSize) {
  // Content that fits is pinned to the viewport's start, so it has just one valid position. Larger
  // content must cover the whole view: from -250 with size 300 it ends at 50, and a view from 0 to
  // 100 gets +50 back.
  if (cSize <= vSize) return vStart - cStart;
  if (cStart > vStart) return vStart - cStart;
  if (cStart + cSize < vStart + vSize) return (vStart + vSize) - (cStart + cSize);
  return 0;
}

// The distance an elastic drag shows for an overshoot of `overshoot` in a view of `size`.
float Rubber(float overshoot, float size) {
  if (size <= 0) return 0;
  // Grows ever more slowly and stays below `size`, however far the pointer goes. An overshoot of
  // 100 in a view of 400 shows as about 48.
  return (1 - 1 / (std::fabs(overshoot) * 0.55f / size + 1)) * size;
}

float Sign(float v) {
  return v < 0 ? -1.0f : 1.0f;
}

}  // namespace

RectTransform* ScrollRect::Viewport() const {
  // An assigned viewport wins, then the content's parent, and this object's own rectangle comes
  // last. The result can be null, which callers have to check.
  if (RectTransform* v = viewport.get()) return v;
  if (RectTransform* c = content.get(); c && c->gameObject().parent()) {
    if (auto* p = c->gameObject().parent()->GetComponent<RectTransform>()) return p;
  }
  return GetComponent<RectTransform>();
}

RectF ScrollRect::ViewportRect() const {
  RectTransform* v = Viewport();
  return v ? ComputeGeometry(v->gameObject()).rect : RectF{};
}

RectF ScrollRect::ContentRect() const {
  RectTransform* c = content.get();
  // Lays the content out directly against the viewport's rectangle, so the content has to be the
  // viewport's child for this to match its place on the screen. The content's own scale and
  // rotation are not counted.
  return c ? c->RectIn(ViewportRect()) : RectF{};
}

RectF ScrollRect::ViewportScreenRect() const {
  RectTransform* v = Viewport();
  if (!v) return {};
  const UiGeometry g = ComputeGeometry(v->gameObject());
  return TransformBounds(g.toScreen, g.rect);
}

void ScrollRect::Reveal(const RectF& screenRect) {
  RectTransform* v = Viewport();
  if (!v || !content) return;
  const UiGeometry g = ComputeGeometry(v->gameObject());
  // The rectangle in the viewport's layout space.
  const RectF r = TransformBounds(Inverse(g.toScreen), screenRect);
  const RectF view = ViewportRect();
  Vec2 pos = ContentPosition();
  auto axis = [](float start, float size, float viewStart, float viewSize) {
    // A rectangle too large for the view is aligned by its start, so its beginning is what shows.
    // A row from 90 to 130 in a view from 0 to 100 takes the next branch and moves the content by
    // -30.
    if (size >= viewSize || start < viewStart) return viewStart - start;
    if (start + size > viewStart + viewSize) return (viewStart + viewSize) - (start + size);
    return 0.0f;
  };
  if (horizontal) pos.x += axis(r.x, r.w, view.x, view.w);
  if (vertical) pos.y += axis(r.y, r.h, view.y, view.h);
  // A glide or animation left running would carry the rectangle away again on the next LateUpdate.
  StopMovement();
  SetContentPosition(Clamp(pos));
}

bool ScrollRect::OnKeyDown(const InputEvent& key) {
  if (!vertical || !content) return false;
  const RectF screen = ViewportScreenRect();
  if (screen.w <= 0 || screen.h <= 0) return false;
  // Only a list that is not covered takes the keys.
  bool reached = false;
  for (GameObject* o = UiSystem::Of(engine()).Raycast(screen.Center()); o; o = o->parent()) {
    if (o == &gameObject()) reached = true;
  }
  if (!reached) return false;
  const float page = ViewportRect().h;
  Vec2 pos = ContentPosition();
  if (SameKey(key.key, "PageDown")) {
    // The content moves against the direction of reading, so going down the page lowers its y.
    // Clamp below cuts a page short at the end of the list.
    pos.y -= page;
  } else if (SameKey(key.key, "PageUp")) {
    pos.y += page;
  } else if (SameKey(key.key, "Home")) {
    pos.y = ContentPosition().y + (ViewportRect().y - ContentRect().y);
  } else if (SameKey(key.key, "End")) {
    const RectF v = ViewportRect(), c = ContentRect();
    pos.y += (v.y + v.h) - (c.y + c.h);
  } else if (SameKey(key.key, "Up") || SameKey(key.key, "Down")) {
    // Rows that take the focus scroll into view as the focus moves over them.
    for (const Selectable* s : content->gameObject().GetComponentsInChildren<Selectable>()) {
      if (s->navigable && s->IsInteractable()) return false;
    }
    pos.y += (SameKey(key.key, "Up") ? 1 : -1) * scrollSensitivity;
  } else {
    return false;
  }
  StopMovement();
  SetContentPosition(Clamp(pos));
  // The key counts as used even when the list was already at its end and nothing moved.
  return true;
}

Vec2 ScrollRect::ContentPosition() const {
  RectTransform* c = content.get();
  return c ? c->anchoredPosition() : Vec2{};
}

void ScrollRect::SetContentPosition(Vec2 position) {
  if (RectTransform* c = content.get()) {
    const Vec2 old = c->anchoredPosition();
    if (!horizontal) position.x = old.x;
    if (!vertical) position.y = old.y;
    // LateUpdate sets the position every frame, so without this test a resting view would keep
    // emitting the signal.
    if (position == old) return;
    c->SetAnchoredPosition(position);
    onValueChanged.Emit(NormalizedPosition());
  }
}

Vec2 ScrollRect::Overflow() const {
  const RectF v = ViewportRect(), c = ContentRect();
  return {horizontal ? AxisOverflow(c.x, c.w, v.x, v.w) : 0,
          vertical ? AxisOverflow(c.y, c.h, v.y, v.h) : 0};
}

Vec2 ScrollRect::Clamp(Vec2 position) const {
  const RectF v = ViewportRect();
  RectF c = ContentRect();
  const Vec2 now = ContentPosition();
  // Shifts the current rectangle by the requested move instead of laying it out again, which works
  // because the anchored position moves the rectangle one to one. The limits apply in elastic mode
  // too; OnDrag adds the overshoot itself.
  c.x += position.x - now.x;
  c.y += position.y - now.y;
  if (horizontal) position.x += AxisOverflow(c.x, c.w, v.x, v.w);
  if (vertical) position.y += AxisOverflow(c.y, c.h, v.y, v.h);
  return position;
}

Vec2 ScrollRect::NormalizedPosition() const {
  const RectF v = ViewportRect(), c = ContentRect();
  const float rx = c.w - v.w, ry = c.h - v.h;
  // An axis whose content fits has no range and reports 0. Content 300 high in a view of 100 that
  // has moved up by 50 gives 50 / 200 = 0.25.
  return {rx > 0 ? std::clamp((v.x - c.x) / rx, 0.0f, 1.0f) : 0,
          ry > 0 ? std::clamp((v.y - c.y) / ry, 0.0f, 1.0f) : 0};
}

void ScrollRect::SetNormalizedPosition(Vec2 t) {
  const RectF v = ViewportRect(), c = ContentRect();
  Vec2 pos = ContentPosition();
  // Solves the formula of NormalizedPosition for the content's start and adds the difference to
  // the position. Values of t outside 0 to 1 are caught by Clamp.
  if (c.w > v.w) pos.x += (v.x - t.x * (c.w - v.w)) - c.x;
  if (c.h > v.h) pos.y += (v.y - t.y * (c.h - v.h)) - c.y;
  StopMovement();
  SetContentPosition(Clamp(pos));
}

void ScrollRect::AnimateTo(Vec2 position, float seconds) {
  velocity_ = {};
  const Vec2 target = Clamp(position);
  // LateUpdate divides by the duration, so a zero or negative one must never reach the animation.
  if (seconds <= 0) {
    animation_.reset();
    SetContentPosition(target);
    return;
  }
  animation_ = Animation{ContentPosition(), target, seconds, 0};
}

bool ScrollRect::IsMoving() const {
  return dragging_ || animation_ || std::fabs(velocity_.x) > 0 || std::fabs(velocity_.y) > 0;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  // Takes hold of a gliding list as soon as a drag becomes possible, before any movement.
  StopMovement();
}

void ScrollRect::OnBeginDrag(PointerEventData& event) {
  if (!event.IsPrimary()) return;
  dragging_ = true;
  animation_.reset();
  dragStartContent_ = ContentPosition();
  dragStartPointer_ = event.position;
  // Starts the speed measurement from here, so that earlier movement does not count towards the
  // drag's velocity.
  previous_ = dragStartContent_;
}

void ScrollRect::OnDrag(PointerEventData& event) {
  RectTransform* view = Viewport();
  if (!dragging_ || !view) return;
  // Pointer movement in the viewport's layout space.
  const Transform2D inv = Inverse(ComputeGeometry(view->gameObject()).toScreen);
  const PointF a = inv.Apply(dragStartPointer_), b = inv.Apply(event.position);
  // Works from the start of the drag, not from the last event, so the rubber effect is not applied
  // on top of itself and the content follows the pointer back exactly.
  Vec2 pos = dragStartContent_;
  if (horizontal) pos.x += b.x - a.x;
  if (vertical) pos.y += b.y - a.y;
  const Vec2 clamped = Clamp(pos);
  if (movement == ScrollMovement::Clamped) {
    pos = clamped;
  } else {
    const RectF v = ViewportRect();
    const float ox = clamped.x - pos.x, oy = clamped.y - pos.y;
    // The correction `ox` points back into bounds, so subtracting its sign puts the shortened
    // overshoot on the outer side. With a limit of 0 and a drag to 100, ox is -100 and pos.x
    // becomes 0 + Rubber(100).
    if (ox != 0) pos.x = clamped.x - Sign(ox) * Rubber(ox, v.w);
    if (oy != 0) pos.y = clamped.y - Sign(oy) * Rubber(oy, v.h);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  // The velocity is kept on purpose: LateUpdate glides on with it from the next frame.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& event) {
  StopMovement();
  Vec2 pos = ContentPosition();
  // A purely sideways wheel movement still scrolls a vertical list. When both axes are enabled the
  // wheel moves only the vertical one.
  const float amount = (std::fabs(event.scroll.y) > 0 ? event.scroll.y : event.scroll.x);
  if (vertical) {
    pos.y += amount * scrollSensitivity;
  } else if (horizontal) {
    pos.x += amount * scrollSensitivity;
  }
  SetContentPosition(Clamp(pos));
}

float ScrollRect::Step() const {
  return static_cast<float>(engine().Time().unscaledDeltaTime());
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  const float dt = Step();
  // The drag branch divides by dt, so a frame without elapsed time is skipped.
  if (dt <= 0) return;
  Vec2 pos = ContentPosition();
  if (animation_) {
    animation_->elapsed += dt;
    const float t = std::min(1.0f, animation_->elapsed / animation_->seconds);
    // Starts fast and slows towards the target: halfway through the time, e is already 0.75.
    const float e = 1 - (1 - t) * (1 - t);
    pos = animation_->from + (animation_->to - animation_->from) * e;
    if (t >= 1) animation_.reset();
    velocity_ = {};
    SetContentPosition(pos);
  } else if (!dragging_) {
    const Vec2 over = Overflow();
    // The exponential makes the pull independent of the frame rate, as two half steps cover the
    // same distance as a full one. With elasticity 0.1 and a frame of 1/60 s it is about 0.49 of
    // what remains. The lower limit avoids a division by zero.
    const float pull = 1 - std::exp(-dt * 4 / std::max(elasticity, 1e-3f));
    auto axis = [&](bool on, float& p, float& v, float o) {
      if (!on) {
        v = 0;
        return;
      }
      if (o != 0 && movement == ScrollMovement::Elastic) {
        // The last half pixel is taken in one go, since a share of the remainder would never quite
        // arrive.
        p += std::fabs(o) < 0.5f ? o : o * pull;
        v = 0;
        return;
      }
      if (!inertia) {
        v = 0;
        return;
      }
      // At the default rate of 0.135, a speed of 1000 falls to 135 after one second. The cut-off
      // below 1 lets IsMoving become false at last.
      v *= std::pow(decelerationRate, dt);
      if (std::fabs(v) < 1) v = 0;
      p += v * dt;
    };
    axis(horizontal, pos.x, velocity_.x, over.x);
    axis(vertical, pos.y, velocity_.y, over.y);
    if (movement == ScrollMovement::Clamped) {
      const Vec2 c = Clamp(pos);
      // Clamp changed the position, so the content hit an edge and the glide on that axis ends.
      if (c.x != pos.x) velocity_.x = 0;
      if (c.y != pos.y) velocity_.y = 0;
      pos = c;
    }
    SetContentPosition(pos);
  } else if (inertia) {
    const Vec2 now = ContentPosition();
    const Vec2 measured = (now - previous_) * (1 / dt);
    // Averages the speed over several frames, so one uneven frame does not decide the throw; at
    // 1/60 s a sixth of the difference is taken. Holding the pointer still before release lets the
    // speed die away. The limit of 1 keeps a long frame from overshooting the measured speed.
    velocity_ = velocity_ + (measured - velocity_) * std::min(1.0f, dt * 10);
  }
  // Has to come after the position is set, as the next frame measures its movement from here.
  previous_ = ContentPosition();
}

int ScrollSnapper::NearestIndex(const std::vector<float>& centres, float centre) {
  int best = -1;
  float bestDistance = 0;
  for (size_t i = 0; i < centres.size(); ++i) {
    const float d = std::fabs(centres[i] - centre);
    // The strict comparison keeps the earlier item on a tie: centres 0 and 100 around 50 give
    // index 0.
    if (best < 0 || d < bestDistance) best = static_cast<int>(i), bestDistance = d;
  }
  return best;
}

namespace {

struct Items {
  std::vector<float> centres;
  std::vector<GameObject*> objects;
};

Items ItemCentres(const ScrollRect& scroll) {
  Items items;
  RectTransform* content = scroll.content.get();
  if (!content) return items;
  const RectF c = scroll.ContentRect();
  for (GameObject* child : content->gameObject().children()) {
    // Skipped children take no index, so an item's index can differ from its place among the
    // children. If the first of three is inactive, the third is item 1.
    if (!child->activeInHierarchy()) continue;
    const auto* rt = child->GetComponent<RectTransform>();
    if (!rt) continue;
    const PointF centre = rt->RectIn(c).Center();
    items.centres.push_back(scroll.horizontal ? centre.x : centre.y);
    items.objects.push_back(child);
  }
  return items;
}

}  // namespace

int ScrollSnapper::NearestItem() const {
  const ScrollRect* scroll = GetComponent<ScrollRect>();
  if (!scroll) return -1;
  const PointF centre = scroll->ViewportRect().Center();
  return NearestIndex(ItemCentres(*scroll).centres, scroll->horizontal ? centre.x : centre.y);
}

void ScrollSnapper::SnapTo(int index) {
  ScrollRect* scroll = GetComponent<ScrollRect>();
  if (!scroll) return;
  const Items items = ItemCentres(*scroll);
  // Also catches the -1 that NearestItem returns for an empty list.
  if (index < 0 || index >= static_cast<int>(items.centres.size())) return;
  const PointF centre = scroll->ViewportRect().Center();
  Vec2 pos = scroll->ContentPosition();
  if (scroll->horizontal) {
    // An item centred at 260 in a view centred at 200 moves the content by -60. AnimateTo clamps
    // the target, so items near the ends may stop off centre.
    pos.x += centre.x - items.centres[static_cast<size_t>(index)];
  } else {
    pos.y += centre.y - items.centres[static_cast<size_t>(index)];
  }
  scroll->AnimateTo(pos, snapSeconds);
  // Reported as the animation starts, not when it arrives.
  onSnapped.Emit(index);
}

void ScrollSnapper::LateUpdate() {
  ScrollRect* scroll = GetComponent<ScrollRect>();
  if (!scroll) return;
  if (scroll->IsDragging()) {
    scrolled_ = true;
    return;
  }
  const Vec2 v = scroll->velocity();
  // Arms the snap, which then happens once per gesture. The snap's own animation keeps the
  // velocity at 0, so it does not arm another.
  if (std::hypot(v.x, v.y) >= restVelocity) {
    scrolled_ = true;
    return;
  }
  const Vec2 over = scroll->Overflow();
  // Waits until an elastic pull is within half a pixel of done, so the snap does not cut into it.
  if (!scrolled_ || std::fabs(over.x) > 0.5f || std::fabs(over.y) > 0.5f) return;
  scrolled_ = false;
  SnapTo(NearestItem());
}

}  // namespace engine

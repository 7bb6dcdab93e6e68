/*
 * Decides which control the keyboard acts on by asking the UI raycast what a tap at that spot
 * would hit, so anything that covers a control also takes it out of keyboard reach. Arrow and Tab
 * keys gather the reachable controls in drawing order, pick one and pass it to Focus, which
 * scrolls it into view and then draws the ring round it. Submit keys become a press and release
 * sent through the input router. Update repeats the reach test while the ring is shown, because
 * the UI can change between keys. The focused control and the shown flag are separate state:
 * hiding the ring keeps the control as the starting point for the next move.
 */
#include "engine/input/KeyboardNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

constexpr Color kRingColor{255, 196, 36, 255};
constexpr float kRingWidth = 5;

RectF ScreenRectOf(const GameObject& object) {
  const UiGeometry g = ComputeGeometry(object);
  return TransformBounds(g.toScreen, g.rect);
}

// The intersection of two rectangles (empty when they do not meet).
RectF Overlap(const RectF& a, const RectF& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Empty(const RectF& r) {
  return r.w <= 0 || r.h <= 0;
}

// The nearest scroll view above the object (its own viewport holds it).
ScrollRect* ScrollAbove(const GameObject& object) {
  for (GameObject* o = object.parent(); o; o = o->parent()) {
    if (auto* scroll = o->GetComponent<ScrollRect>(); scroll && scroll->enabled()) return scroll;
  }
  return nullptr;
}

// The control a tap on `hit` would go to: the first usable control from it up.
const GameObject* ControlAt(GameObject* hit) {
  // An enabled control stops the climb even when it is not interactable, so a greyed-out button
  // never passes the hit on to a control that contains it. A null hit gives null.
  for (GameObject* o = hit; o; o = o->parent()) {
    for (Selectable* s : o->GetComponents<Selectable>()) {
      if (s->enabled()) return o;
    }
  }
  return nullptr;
}

bool Within(const GameObject* object, const GameObject& ancestor) {
  for (const GameObject* o = object; o; o = o->parent()) {
    if (o == &ancestor) return true;
  }
  return false;
}

bool IsSubmitKey(const std::string& key) {
  return SameKey(key, "Return") || SameKey(key, "Enter") || SameKey(key, "Space");
}

}  // namespace

KeyboardNavigation::KeyboardNavigation(UiSystem& ui) : ui_(ui) {}

KeyboardNavigation::~KeyboardNavigation() = default;

Selectable* KeyboardNavigation::Focused() const {
  return focused_.get();
}

GameObject* KeyboardNavigation::Ring() const {
  return ring_.get();
}

// The test compares objects, not components: the raycast must climb to the very object that
// carries the control. An icon or label inside a button therefore still counts as the button.
bool KeyboardNavigation::Reachable(const Selectable& control) const {
  const GameObject& object = control.gameObject();
  if (!control.navigable || !control.IsInteractable() || !object.activeInHierarchy()) return false;
  const RectF screen = ScreenRectOf(object);
  if (Empty(screen)) return false;
  if (const ScrollRect* scroll = ScrollAbove(object)) {
    const RectF view = scroll->ViewportScreenRect();
    if (Empty(view)) return false;
    const RectF seen = Overlap(screen, view);
    if (Empty(seen)) {
      // Out of view: the list itself must be reachable where the control would come in.
      const PointF c = screen.Center();
      // The control's centre is pulled to the nearest point one unit inside the view. With a view
      // from y 200 to 600 and a centre at y 900, the probe is at y 599. Any hit inside the scroll
      // view will do, since the control itself is not there yet.
      const PointF edge{std::clamp(c.x, view.x + 1, view.x + view.w - 1),
                        std::clamp(c.y, view.y + 1, view.y + view.h - 1)};
      return Within(ui_.Raycast(edge), scroll->gameObject());
    }
    // A partly scrolled-out control is probed at the centre of its visible part, the same point
    // TapPoint returns, so a control that passes here is tapped where it was tested.
    return ControlAt(ui_.Raycast(seen.Center())) == &object;
  }
  return ControlAt(ui_.Raycast(screen.Center())) == &object;
}

PointF KeyboardNavigation::TapPoint(const Selectable& control) const {
  const RectF screen = ScreenRectOf(control.gameObject());
  if (const ScrollRect* scroll = ScrollAbove(control.gameObject())) {
    const RectF seen = Overlap(screen, scroll->ViewportScreenRect());
    if (!Empty(seen)) return seen.Center();
  }
  return screen.Center();
}

std::vector<Selectable*> KeyboardNavigation::Candidates() const {
  std::vector<Selectable*> out;
  ui_.ForEachInDrawOrder([&](const UiSystem::Visit& v) {
    for (Selectable* s : v.object->GetComponents<Selectable>()) {
      if (s->enabled() && Reachable(*s)) {
        // One entry per object is enough, as Reachable cannot tell two controls on the same object
        // apart.
        out.push_back(s);
        break;
      }
    }
  });
  return out;
}

void KeyboardNavigation::Focus(Selectable* control) {
  focused_ = control;
  shown_ = control != nullptr;
  if (!control) {
    if (GameObject* ring = ring_.get()) ring->SetActive(false);
    return;
  }
  // Scrolling comes first because it can move the control, and PlaceRing reads the control's
  // screen rectangle.
  Reveal(*control);
  PlaceRing();
}

void KeyboardNavigation::HideRing() {
  shown_ = false;
  if (GameObject* ring = ring_.get(); ring && ring->activeSelf()) ring->SetActive(false);
}

void KeyboardNavigation::Reveal(Selectable& control) {
  for (GameObject* o = control.gameObject().parent(); o; o = o->parent()) {
    auto* scroll = o->GetComponent<ScrollRect>();
    // Goes outwards through nested scroll views; the rectangle is computed anew for each, since an
    // inner one may just have moved the control.
    if (scroll && scroll->enabled()) scroll->Reveal(ScreenRectOf(control.gameObject()));
  }
}

bool KeyboardNavigation::HandlePress(const InputEvent& key) {
  // Auto-repeat is ignored, so holding the key down presses the control once.
  if (key.repeat || !IsSubmitKey(key.key) || !shown_) return false;
  Selectable* control = focused_.get();
  if (!control || !Reachable(*control)) return false;
  if (control->OnSubmitKey()) return true;
  // The point is taken once and serves both events. Nothing after the first Dispatch touches the
  // control, which its own press handler may have removed.
  const PointF at = TapPoint(*control);
  InputEvent tap;
  tap.pointerId = InputRouter::kShortcutPointer;
  tap.button = 1;
  tap.position = at;
  tap.type = InputEventType::PointerDown;
  ui_.Input().Dispatch(tap);
  tap.type = InputEventType::PointerUp;
  ui_.Input().Dispatch(tap);
  return true;
}

bool KeyboardNavigation::HandleMove(const InputEvent& key) {
  const std::string& k = key.key;
  if (SameKey(k, "Tab")) {
    MoveInOrder(!key.shift);
    return true;
  }
  float dx = 0, dy = 0;
  if (SameKey(k, "Left")) dx = -1;
  if (SameKey(k, "Right")) dx = 1;
  if (SameKey(k, "Up")) dy = -1;
  if (SameKey(k, "Down")) dy = 1;
  if (dx == 0 && dy == 0) return false;
  Selectable* control = focused_.get();
  // The control sees the arrow only while the ring marks it; with the ring hidden, the arrow moves
  // the focus and brings the ring back.
  if (shown_ && control && Reachable(*control) && control->OnNavigateKey(key)) return true;
  MoveInDirection(dx, dy);
  // With the ring showing, an arrow counts as used even when no control lies that way. It is left
  // to others only when the ring is still hidden after the move.
  return shown_;
}

void KeyboardNavigation::MoveInOrder(bool forward) {
  const std::vector<Selectable*> candidates = Candidates();
  if (candidates.empty()) return;
  const auto it = std::find(candidates.begin(), candidates.end(), focused_.get());
  if (it == candidates.end()) {
    Focus(forward ? candidates.front() : candidates.back());
    return;
  }
  const auto index = static_cast<size_t>(it - candidates.begin());
  const size_t n = candidates.size();
  // Wraps at both ends. Adding n before subtracting keeps the unsigned index from going below
  // zero: with four controls, stepping back from 0 gives (0 + 4 - 1) % 4 = 3.
  Focus(candidates[forward ? (index + 1) % n : (index + n - 1) % n]);
}

void KeyboardNavigation::MoveInDirection(float dx, float dy) {
  const std::vector<Selectable*> candidates = Candidates();
  if (candidates.empty()) return;
  Selectable* from = focused_.get();
  if (!from || std::find(candidates.begin(), candidates.end(), from) == candidates.end()) {
    // With no usable starting point, Right and Down enter at the first control, Left and Up at the
    // last.
    Focus(dx + dy > 0 ? candidates.front() : candidates.back());
    return;
  }
  const PointF c = ScreenRectOf(from->gameObject()).Center();
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* s : candidates) {
    if (s == from) continue;
    const PointF p = ScreenRectOf(s->gameObject()).Center();
    const float vx = p.x - c.x, vy = p.y - c.y;
    const float along = vx * dx + vy * dy;
    // Drops controls behind or level with the current one, measured between centres along the
    // arrow's direction.
    if (along <= 1) continue;
    const float across = std::fabs(vx * dy - vy * dx);
    // Straight ahead beats a nearer control off to the side.
    const float score = along + 2 * across;
    if (score < bestScore) bestScore = score, best = s;
  }
  if (best) Focus(best);
}

void KeyboardNavigation::Update() {
  if (!shown_) return;
  Selectable* control = focused_.get();
  if (control && Reachable(*control)) {
    PlaceRing();
    return;
  }
  // The control went or lies under something new: the focus goes to what can be reached now.
  const std::vector<Selectable*> candidates = Candidates();
  if (!candidates.empty()) {
    Focus(candidates.front());
    return;
  }
  // The shown flag stays true here, so a later Update gives the focus to the first control that
  // becomes reachable.
  focused_ = nullptr;
  if (GameObject* ring = ring_.get(); ring && ring->activeSelf()) ring->SetActive(false);
}

GameObject& KeyboardNavigation::RingObject() {
  if (GameObject* ring = ring_.get()) return *ring;
  Engine& engine = ui_.engine();
  GameObject* root = engine.CreateObject("FocusRing");
  root->AddComponent<Canvas>()->sortOrder = kRingSortOrder;
  DontDestroyOnLoad(root);
  GameObject* ring = engine.CreateObject("Ring", root);
  ring->AddComponent<RectTransform>();
  auto* image = ring->AddComponent<UiImage>();
  image->shape = ImageShape::Rounded;
  image->fillCenter = false;
  image->outlineWidth = kRingWidth;
  image->outlineColor = kRingColor;
  // The ring lies over the control, so it must let raycasts through; otherwise it could block the
  // reach test and the tap itself.
  image->raycastTarget = false;
  // The canvas root is what is kept, so switching it on or off takes the ring along; PlaceRing
  // finds the drawn ring as its first child.
  ring_ = root;
  return *root;
}

void KeyboardNavigation::PlaceRing() {
  Selectable* control = focused_.get();
  if (!control) return;
  GameObject& root = RingObject();
  if (!root.activeSelf()) root.SetActive(true);
  GameObject* ring = root.child(0);
  if (!ring) return;
  const RectF r = ScreenRectOf(control->gameObject());
  const float m = kRingMargin;
  auto* rect = ring->GetComponent<RectTransform>();
  const RectF want{r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
  // Update comes here each frame while the ring is shown, so the rectangle is written only when it
  // differs. A 300 by 80 control at (100, 200) gets a 312 by 92 ring at (94, 194).
  if (rect->Rect().x != want.x || rect->Rect().y != want.y || rect->Rect().w != want.w ||
      rect->Rect().h != want.h)
    rect->SetTopLeft(want.x, want.y, want.w, want.h);
  // The radius stops at 26; a ring lower than 52 gets half its height, so one 40 high has fully
  // round ends of 20.
  if (auto* image = ring->GetComponent<UiImage>())
    image->cornerRadius = std::min(want.h / 2, 26.0f);
}

}  // namespace engine

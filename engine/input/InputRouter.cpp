/*
 * Turns queued input events into calls on the handler components of UI objects. Inject collects
 * events, and DispatchQueued delivers them in order, then checks for long presses and updates
 * keyboard navigation. Each pressed pointer has an entry in pointers_ from press to release; the
 * press picks the targets that later moves and the release use. One component at most holds the
 * keyboard focus and sees keys before the others. Window events become pause, focus and quit calls
 * on the engine.
 */
#include "engine/input/InputRouter.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// The first object from `from` up through its parents with an enabled component
// implementing H.
template <typename H>
GameObject* FindHandler(GameObject* from) {
  // The nearest match wins, so a press on a button's label finds the button. A null start gives
  // null, which lets callers pass an empty raycast result straight in.
  for (GameObject* o = from; o; o = o->parent()) {
    for (Component* c : o->GetComponents<Component>()) {
      if (c->enabled() && dynamic_cast<H*>(c)) return o;
    }
  }
  return nullptr;
}

// Calls `fn` on every enabled component of `target` implementing H. Components destroyed or
// disabled by an earlier handler are skipped.
template <typename H, typename Fn>
bool Execute(const Ref<GameObject>& target, Fn&& fn) {
  GameObject* o = target.get();
  if (!o || o->IsBeingDestroyed()) return false;
  // Refs are gathered before the first call because a handler may destroy or disable its siblings.
  std::vector<Ref<Component>> handlers;
  for (Component* c : o->GetComponents<Component>()) {
    if (dynamic_cast<H*>(c)) handlers.emplace_back(c);
  }
  bool any = false;
  for (const auto& ref : handlers) {
    Component* c = ref.get();
    if (!c || c->IsBeingDestroyed() || !c->enabled()) continue;
    fn(*dynamic_cast<H*>(c));
    any = true;
  }
  return any;
}

float Distance(PointF a, PointF b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

InputRouter::InputRouter(UiSystem& ui) : ui_(ui), navigation_(ui) {}
InputRouter::~InputRouter() = default;

double InputRouter::Now() const {
  // Press times and the long-press check must read the same clock, since one is subtracted from
  // the other.
  return ui_.engine().Time().unscaledTime();
}

void InputRouter::Inject(const std::vector<InputEvent>& events) {
  queue_.insert(queue_.end(), events.begin(), events.end());
}

void InputRouter::DispatchQueued() {
  // Events injected by handlers wait for the next frame.
  std::vector<InputEvent> events;
  events.swap(queue_);
  for (const auto& e : events) Dispatch(e);
  const double now = Now();
  for (auto& entry : pointers_) {
    Pointer& p = entry.second;  // a plain reference: lambdas may capture it
    // A long press fires once per gesture, and not after a drag has begun or the pointer has moved
    // too far, which clears the target.
    if (p.longPressSent || p.data.dragging || !p.longPressTarget) continue;
    // The tiny allowance absorbs rounding: with a limit of 0.5, a press at 10.0 counts at 10.5
    // even if the difference comes out a hair short. It runs after the events, so a pointer
    // released in this batch is already gone.
    if (now - p.data.pressTime + 1e-9 < longPressSeconds) continue;
    p.longPressSent = true;
    Execute<ILongPressHandler>(p.longPressTarget,
                               [&](ILongPressHandler& h) { h.OnLongPress(p.data); });
  }
  navigation_.Update();
}

void InputRouter::Dispatch(const InputEvent& e) {
  switch (e.type) {
    case InputEventType::PointerDown:
      PointerDown(e);
      break;
    case InputEventType::PointerMove:
      PointerMove(e);
      break;
    case InputEventType::PointerUp:
      PointerUp(e);
      break;
    case InputEventType::Wheel:
      Wheel(e);
      break;
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
    case InputEventType::TextInput:
      Key(e);
      break;
    default:
      Window(e);
      break;
  }
}

void InputRouter::PointerDown(const InputEvent& e) {
  if (!ui_.engine().Settings().multiTouchEnabled && e.pointerId != kShortcutPointer &&
      !pointers_.empty() && !pointers_.count(e.pointerId)) {
    // Single touch: another pointer is down, so this press and its whole gesture are ignored
    // (its moves and release find no gesture of theirs). Key shortcuts are no touches.
    return;
  }
  // A pointer in use: the keyboard's ring goes until the keyboard moves the focus again.
  if (e.pointerId != kShortcutPointer) navigation_.HideRing();
  if (pointers_.count(e.pointerId)) {
    // A press without its release (a lost event): finish the old gesture first.
    InputEvent up = e;
    up.type = InputEventType::PointerUp;
    // The old gesture ends at the new press position, so it clicks only if its own click target
    // lies there. The raycast below comes afterwards because these handlers may change the UI.
    PointerUp(up);
  }
  GameObject* hit = ui_.Raycast(e.position);
  Pointer& p = pointers_[e.pointerId];
  p.data.pointerId = e.pointerId;
  // Button 0 is treated as button 1, the only button that can start a drag.
  p.data.button = e.button == 0 ? 1 : e.button;
  p.data.position = p.data.pressPosition = e.position;
  p.data.pressTime = Now();
  p.data.hit = hit;

  // Focus follows the press: a focusable target takes it, anything else clears it.
  Component* focusTarget = nullptr;
  // Only the nearest object with a focus handler is asked; if all its handlers refuse, no parent
  // is tried and the focus is cleared.
  if (GameObject* fo = FindHandler<IFocusHandler>(hit)) {
    for (Component* c : fo->GetComponents<Component>()) {
      auto* h = dynamic_cast<IFocusHandler*>(c);
      if (h && c->enabled() && h->CanFocus()) {
        focusTarget = c;
        break;
      }
    }
  }
  if (focusTarget != focus_.get()) SetFocus(focusTarget);

  // Targets are fixed here for the whole gesture. They may be different objects, such as a button
  // inside a scrolling list: the button gets the press, the list the drag.
  p.data.dragTarget = p.data.button == 1 ? FindHandler<IDragHandler>(hit) : nullptr;
  Execute<IInitializePotentialDragHandler>(p.data.dragTarget,
                                           [&](auto& h) { h.OnInitializePotentialDrag(p.data); });
  GameObject* pressed = FindHandler<IPointerDownHandler>(hit);
  // Without a press handler the click target counts as pressed, but OnPointerDown is not sent.
  p.data.pressed = pressed ? pressed : FindHandler<IPointerClickHandler>(hit);
  p.clickTarget = FindHandler<IPointerClickHandler>(hit);
  p.longPressTarget = FindHandler<ILongPressHandler>(hit);
  p.eligibleForClick = true;
  p.longPressSent = false;
  if (pressed) {
    Execute<IPointerDownHandler>(p.data.pressed, [&](auto& h) { h.OnPointerDown(p.data); });
  }
}

void InputRouter::PointerMove(const InputEvent& e) {
  auto it = pointers_.find(e.pointerId);
  if (it == pointers_.end()) return;  // hovering: nothing listens to it
  Pointer& p = it->second;
  // The step since the last event, not since the press; it must be computed before position is
  // overwritten.
  p.data.delta = {e.position.x - p.data.position.x, e.position.y - p.data.position.y};
  p.data.position = e.position;
  // Measured from the press position, so slow movement adds up. With a threshold of 10, a move
  // from (0, 0) to (6, 8) is exactly 10 away and starts the drag.
  const bool farEnough = Distance(e.position, p.data.pressPosition) >= dragThreshold;
  // Cleared for the rest of the gesture, so moving back does not revive the long press.
  if (farEnough) p.longPressTarget = nullptr;
  if (!p.data.dragging && p.data.dragTarget && farEnough) {
    p.data.hit = ui_.Raycast(e.position);
    p.data.dragging = true;
    p.eligibleForClick = false;
    Execute<IBeginDragHandler>(p.data.dragTarget, [&](auto& h) { h.OnBeginDrag(p.data); });
    // The drag takes the gesture over from a pressed widget below it.
    if (p.data.pressed && p.data.pressed != p.data.dragTarget) {
      Execute<IPointerUpHandler>(p.data.pressed, [&](auto& h) { h.OnPointerUp(p.data); });
      // Cleared so that the release does not send OnPointerUp a second time.
      p.data.pressed = nullptr;
    }
  }
  // Not an else branch: the move that starts a drag also delivers its first OnDrag.
  if (p.data.dragging) {
    Execute<IDragHandler>(p.data.dragTarget, [&](auto& h) { h.OnDrag(p.data); });
  }
}

void InputRouter::PointerUp(const InputEvent& e) {
  auto it = pointers_.find(e.pointerId);
  if (it == pointers_.end()) return;
  // The gesture leaves the map before any handler runs, so a handler that starts a new press with
  // this id does not meet the old one.
  Pointer p = std::move(it->second);
  pointers_.erase(it);
  p.data.delta = {e.position.x - p.data.position.x, e.position.y - p.data.position.y};
  p.data.position = e.position;
  GameObject* hit = ui_.Raycast(e.position);
  p.data.hit = hit;
  Execute<IPointerUpHandler>(p.data.pressed, [&](auto& h) { h.OnPointerUp(p.data); });
  // A click needs the release over the same click target as the press, though not the same child
  // object. A gesture that became a drag has lost its eligibility.
  if (p.eligibleForClick && p.clickTarget &&
      FindHandler<IPointerClickHandler>(hit) == p.clickTarget.get()) {
    Execute<IPointerClickHandler>(p.clickTarget, [&](auto& h) { h.OnPointerClick(p.data); });
  }
  // The order of the release is OnPointerUp, then the click or OnEndDrag.
  if (p.data.dragging) {
    Execute<IEndDragHandler>(p.data.dragTarget, [&](auto& h) { h.OnEndDrag(p.data); });
  }
}

void InputRouter::Wheel(const InputEvent& e) {
  PointerEventData data;
  data.pointerId = e.pointerId;
  data.position = e.position;
  data.scroll = e.wheel;
  GameObject* hit = ui_.Raycast(e.position);
  data.hit = hit;
  // The wheel needs no press: it goes to the nearest scroll handler under the pointer and leaves
  // pointers_ alone.
  Execute<IScrollHandler>(Ref<GameObject>(FindHandler<IScrollHandler>(hit)),
                          [&](auto& h) { h.OnScroll(data); });
}

// Offers a key press to one receiver after another until one consumes it: the focused component,
// navigation presses, shortcuts, key handlers, navigation moves and last onBack. Moving a step
// changes who wins; a text field, for example, can keep Escape from going back. Text goes to the
// focused component only, and key releases are dropped.
void InputRouter::Key(const InputEvent& e) {
  IFocusHandler* focused = Focused();
  if (e.type == InputEventType::TextInput) {
    if (focused) focused->OnTextInput(e.text);
    return;
  }
  if (e.type != InputEventType::KeyDown) return;
  if (focused && focused->OnKey(e)) return;
  if (navigation_.HandlePress(e)) return;
  // Repeats from a held key are kept from shortcuts and onBack, so holding a key acts once; the
  // other receivers do get them.
  if (!e.repeat && TapShortcut(e.key)) return;
  if (OfferKey(e)) return;
  if (navigation_.HandleMove(e)) return;
  if (SameKey(e.key, "Escape") && !e.repeat && onBack) onBack();
}

bool InputRouter::OfferKey(const InputEvent& e) {
  // Collected before any call, because a handler may change the tree being walked.
  std::vector<Ref<Component>> handlers;
  ui_.ForEachInDrawOrder([&](const UiSystem::Visit& v) {
    for (IKeyHandler* h : v.object->GetComponents<IKeyHandler>()) {
      if (auto* c = dynamic_cast<Component*>(h)) handlers.emplace_back(c);
    }
  });
  // Topmost first; a handler destroyed or disabled by an earlier one is skipped.
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    Component* c = it->get();
    if (!c || c->IsBeingDestroyed() || !c->enabled()) continue;
    if (dynamic_cast<IKeyHandler*>(c)->OnKeyDown(e)) return true;
  }
  return false;
}

bool InputRouter::TapShortcut(std::string_view key) {
  std::vector<GameObject*> matches;
  ui_.ForEachInDrawOrder([&](const UiSystem::Visit& v) {
    for (IShortcutTarget* t : v.object->GetComponents<IShortcutTarget>()) {
      auto* c = dynamic_cast<Component*>(t);
      if (c && c->enabled() && t->MatchesShortcut(key)) {
        matches.push_back(v.object);
        // One match is enough; the object must not be listed twice.
        break;
      }
    }
  });
  // Topmost first; the tap lands only where a real tap at the widget's centre would reach it.
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    GameObject* target = *it;
    // The widget's rectangle is taken to screen space first: bounds at (100, 200) sized 40 by 20
    // give a tap at (120, 210).
    const RectF screen =
        TransformBounds(ComputeGeometry(*target).toScreen, ComputeGeometry(*target).rect);
    const PointF centre = screen.Center();
    // A match covered by something else is passed over and the next one below is tried.
    if (FindHandler<IPointerClickHandler>(ui_.Raycast(centre)) != target) continue;
    InputEvent tap;
    // Its own pointer id keeps the tap apart from real touches, lets it through in single-touch
    // mode and leaves the keyboard ring visible.
    tap.pointerId = kShortcutPointer;
    tap.button = 1;
    tap.position = centre;
    // Press and release take the normal path, so focus and all press handlers behave as for a real
    // tap. Both share one position and one call, so neither a drag nor a long press can begin.
    tap.type = InputEventType::PointerDown;
    PointerDown(tap);
    tap.type = InputEventType::PointerUp;
    PointerUp(tap);
    return true;
  }
  return false;
}

void InputRouter::Window(const InputEvent& e) {
  Engine& engine = ui_.engine();
  switch (e.type) {
    case InputEventType::WindowHidden:
      // The flag drops repeats, so two hidden events in a row pause the engine once. It is set
      // before the engine call, as in the cases below.
      if (!paused_) paused_ = true, engine.SetApplicationPaused(true);
      break;
    case InputEventType::WindowShown:
      if (paused_) paused_ = false, engine.SetApplicationPaused(false);
      break;
    case InputEventType::FocusLost:
      if (focused_) focused_ = false, engine.SetApplicationFocused(false);
      break;
    case InputEventType::FocusGained:
      if (!focused_) focused_ = true, engine.SetApplicationFocused(true);
      break;
    case InputEventType::Quit:
      engine.Quit();
      break;
    default:
      break;
  }
}

GameObject* InputRouter::FocusedObject() const {
  Component* c = focus_.get();
  return c ? &c->gameObject() : nullptr;
}

IFocusHandler* InputRouter::Focused() const {
  return dynamic_cast<IFocusHandler*>(focus_.get());
}

// Moves the focus, or clears it when given null. A component that is no focus handler is refused
// and the present focus stays.
void InputRouter::SetFocus(Component* handler) {
  auto* next = dynamic_cast<IFocusHandler*>(handler);
  if (handler && !next) {
    Log::Warning("[Input] SetFocus: the component takes no keyboard focus");
    return;
  }
  Component* current = focus_.get();
  if (current == handler) return;
  // Emptied before OnBlur, so code called from there sees no focused component rather than the one
  // being left.
  focus_ = nullptr;
  if (auto* old = dynamic_cast<IFocusHandler*>(current)) old->OnBlur();
  focus_ = handler;
  if (next) next->OnFocus();
  // Reads focus_ again because OnFocus may itself have moved or cleared the focus.
  if (onTextInputWanted) onTextInputWanted(focus_.get() != nullptr);
}

// Looks in the device services first, then for a clipboard registered by itself, and last uses one
// in memory. That one is kept, so text copied in one call can be pasted in a later one.
IClipboard& InputRouter::Clipboard() {
  Engine& engine = ui_.engine();
  if (auto* device = engine.Service<DeviceServices>(); device && device->clipboard) {
    return *device->clipboard;
  }
  if (auto* clip = engine.Service<IClipboard>()) return *clip;
  if (!fallbackClipboard_) fallbackClipboard_ = std::make_shared<MemoryClipboard>();
  return *fallbackClipboard_;
}

}  // namespace engine

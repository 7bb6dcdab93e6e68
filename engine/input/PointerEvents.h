#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"
#include "engine/render/InputEvent.h"

namespace engine {

class GameObject;

// What a component learns about a pointer (mouse or finger) gesture. Positions are design
// coordinates.
struct PointerEventData {
  int pointerId = InputEvent::kMousePointer;
  int button = 1;  // 1 primary, 2 middle, 3 secondary
  PointF position;
  PointF pressPosition;
  PointF delta;   // movement since the previous event of this pointer
  PointF scroll;  // wheel events
  double pressTime = 0;
  bool dragging = false;
  Ref<GameObject> hit;         // the topmost target under the pointer now
  Ref<GameObject> pressed;     // the object that received the press (and gets the release)
  Ref<GameObject> dragTarget;  // the object that receives the drag
  bool IsPrimary() const { return button == 1; }
};

// Handlers, implemented by components. An event goes to the first object, from the
// topmost target under the pointer up through its parents, that has an enabled component
// implementing the handler; every such component of that object receives it.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& event) = 0;
};
// The release goes to the object that got the press, wherever the pointer is released.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& event) = 0;
};
// A click: the release is still over the object that took the press, and no drag began.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& event) = 0;
};
// Sent to the drag receiver at the press, before any drag (a scroll view stops gliding).
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& event) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& event) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& event) = 0;
};
// The pointer stayed down, without a drag, for the router's long-press time (once per press).
class ILongPressHandler {
 public:
  virtual ~ILongPressHandler() = default;
  virtual void OnLongPress(PointerEventData& event) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& event) = 0;
};

// Keyboard focus (input fields). A press on a focus handler gives it the focus; a press
// anywhere else takes it away.
class IFocusHandler {
 public:
  virtual ~IFocusHandler() = default;
  // Whether the component can take the focus now (e.g. it is interactable).
  virtual bool CanFocus() const { return true; }
  virtual void OnFocus() = 0;
  virtual void OnBlur() = 0;
  // Keys while focused; true when the key was used (it then triggers no shortcut).
  virtual bool OnKey(const InputEvent& key) = 0;
  virtual void OnTextInput(const std::string& text) = 0;
};

// Key presses that neither the focused input field nor a button's shortcut used. They go to
// the topmost object (in drawing order) with an enabled handler, then down the drawing order
// until one handler uses the key (returns true).
class IKeyHandler {
 public:
  virtual ~IKeyHandler() = default;
  virtual bool OnKeyDown(const InputEvent& key) = 0;
};

}  // namespace engine

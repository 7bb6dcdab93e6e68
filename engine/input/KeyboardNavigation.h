#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"
#include "engine/render/InputEvent.h"

namespace engine {

class GameObject;
class Selectable;
class UiSystem;

// The keyboard's way over the controls: a focus that Tab / Shift+Tab move in drawing order and
// the arrow keys move to the nearest control in their direction, Return or Space pressing the
// focused control as a tap would. Only controls a tap could reach now take the focus: usable,
// navigable, and not covered at their centre by another screen or popup, so the focus stays on
// the topmost screen or popup by itself. A control inside a scroll view also counts when it
// lies outside the view, as long as the view can be reached; focusing it scrolls it into view.
//
// The focused control is marked by a ring: an ordinary widget (a rounded outline on a canvas of
// its own, above every other) that follows the control. The ring shows once the keyboard moves
// the focus and hides at the next press of a pointer. When the focused control can no longer
// be reached (a popup opened over it, its screen went), the focus moves to the first control
// that can, so keyboard play goes on on the new screen or popup.
class KeyboardNavigation {
 public:
  static constexpr int kRingSortOrder = 32000;
  static constexpr float kRingMargin = 6;

  explicit KeyboardNavigation(UiSystem& ui);
  ~KeyboardNavigation();
  KeyboardNavigation(const KeyboardNavigation&) = delete;
  KeyboardNavigation& operator=(const KeyboardNavigation&) = delete;

  // Return / Space with the ring shown: presses the focused control. True when used.
  bool HandlePress(const InputEvent& key);
  // Tab, Shift+Tab and the arrow keys (an arrow first goes to the focused control, a slider
  // steps with it). True when used.
  bool HandleMove(const InputEvent& key);
  // A pointer was pressed: the ring goes until the keyboard moves the focus again.
  void HideRing();
  // Once a frame: keeps the ring on its control, or moves the focus on when the control can no
  // longer be reached.
  void Update();

  Selectable* Focused() const;
  bool RingShown() const { return shown_; }
  // Focuses a control and shows the ring on it (null clears the focus and hides the ring).
  void Focus(Selectable* control);
  // The controls the focus can go to now, in drawing order.
  std::vector<Selectable*> Candidates() const;
  // The ring object (null before the ring was first shown).
  GameObject* Ring() const;

 private:
  bool Reachable(const Selectable& control) const;
  // Where a tap would land on the control: the centre of the part of it that can be seen.
  PointF TapPoint(const Selectable& control) const;
  void MoveInOrder(bool forward);
  void MoveInDirection(float dx, float dy);
  void Reveal(Selectable& control);
  void PlaceRing();
  GameObject& RingObject();

  UiSystem& ui_;
  Ref<Selectable> focused_;
  Ref<GameObject> ring_;
  bool shown_ = false;
};

}  // namespace engine

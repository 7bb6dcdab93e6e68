#pragma once

#include <string>
#include <string_view>

#include "engine/render/Geometry.h"

namespace engine {

enum class InputEventType {
  PointerDown,
  PointerMove,
  PointerUp,
  Wheel,
  KeyDown,
  KeyUp,
  TextInput,
  WindowHidden,  // minimised or hidden
  WindowShown,   // restored or shown
  FocusLost,
  FocusGained,
  Resized,
  Quit,  // the window was closed
};

// A platform event in the engine's own terms. Pointer positions are design coordinates (see
// Geometry.h); a pointer outside the letterboxed frame still reports where it is.
struct InputEvent {
  static constexpr int kMousePointer = 0;  // touches use ids from 1 up

  InputEventType type = InputEventType::PointerMove;
  int pointerId = kMousePointer;
  int button = 0;        // 1 primary, 2 middle, 3 secondary; touches are primary
  bool pressed = false;  // PointerMove: whether the primary button or finger is down
  PointF position;       // pointer events
  PointF wheel;          // Wheel: scroll amount (positive y = away from the user)
  std::string key;       // KeyDown/KeyUp: "Left", "T", "1", "Escape", "Return", "Backspace"
  bool repeat = false;   // KeyDown held down
  bool shift = false, control = false, alt = false;
  std::string text;  // TextInput: UTF-8 text typed
};

// Key names as the engine reports them: SDL's key names, with the keypad's digits and Enter
// folded onto the main keys ("Keypad 1" -> "1", "Keypad Enter" -> "Return").
std::string NormalizeKeyName(std::string_view platformName);

}  // namespace engine

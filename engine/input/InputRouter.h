#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/KeyboardNavigation.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/InputEvent.h"

namespace engine {

class Component;
class GameObject;
class IClipboard;
class UiSystem;

// A widget that a key can tap (a button with a keyboard shortcut).
class IShortcutTarget {
 public:
  virtual ~IShortcutTarget() = default;
  virtual bool MatchesShortcut(std::string_view key) const = 0;
};

// Turns platform events into widget events.
//  - Pointers: the press goes to the topmost raycast target under the pointer (bubbling up to
//    the first object with a handler); that pointer is then captured: its release goes to
//    the pressed object wherever it happens, and a click follows only when the release is
//    still over the object that took the press and no drag began. Moving past dragThreshold
//    begins a drag on the nearest drag handler (a scroll view), which takes the gesture
//    over: the pressed object gets its release at once and no click. A press held still
//    for longPressSeconds sends one long press.
//  - Keys: first to the focused input field; then, while the keyboard's focus ring shows,
//    Return and Space press the focused control; otherwise a key press taps the topmost
//    reachable widget carrying that shortcut, through the same pointer path as a real tap;
//    a key none of them used goes to the key handlers (IKeyHandler), topmost first, then
//    to the keyboard's navigation (Tab, Shift+Tab, the arrows: KeyboardNavigation); an
//    Escape nobody used goes to onBack.
//  - Window: hidden/minimised -> pause(true), shown -> pause(false), focus lost/gained ->
//    focus(false/true), close -> quit.
// Events are queued and dispatched in the engine's input step at the start of each frame.
class InputRouter {
 public:
  static constexpr int kShortcutPointer = -100;

  explicit InputRouter(UiSystem& ui);
  ~InputRouter();
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;

  float dragThreshold = 10;       // design pixels
  double longPressSeconds = 0.5;  // unscaled seconds

  void Inject(const InputEvent& event) { queue_.push_back(event); }
  void Inject(const std::vector<InputEvent>& events);
  // Engine side: dispatches the queued events, then the long presses that came due.
  void DispatchQueued();
  // Dispatches one event now.
  void Dispatch(const InputEvent& event);

  // Keyboard focus.
  GameObject* FocusedObject() const;
  IFocusHandler* Focused() const;
  void SetFocus(Component* handler);  // a component implementing IFocusHandler, or null
  void ClearFocus() { SetFocus(nullptr); }
  // Called with true when an input field wants text entry, false when none does (the window
  // starts and stops the platform's text input).
  std::function<void(bool)> onTextInputWanted;

  // The keyboard's focus over the controls and its ring.
  KeyboardNavigation& Navigation() { return navigation_; }
  // An Escape that nothing else used: the game goes back (true when it did something).
  std::function<bool()> onBack;

  // The clipboard input fields paste from and copy to.
  IClipboard& Clipboard();

  bool IsPointerDown(int pointerId) const { return pointers_.count(pointerId) > 0; }
  size_t PointersDown() const { return pointers_.size(); }

 private:
  struct Pointer {
    PointerEventData data;
    Ref<GameObject> clickTarget;
    Ref<GameObject> longPressTarget;
    bool eligibleForClick = true;
    bool longPressSent = false;
  };

  void PointerDown(const InputEvent& e);
  void PointerMove(const InputEvent& e);
  void PointerUp(const InputEvent& e);
  void Wheel(const InputEvent& e);
  void Key(const InputEvent& e);
  bool TapShortcut(std::string_view key);
  bool OfferKey(const InputEvent& e);
  void Window(const InputEvent& e);
  double Now() const;

  UiSystem& ui_;
  KeyboardNavigation navigation_;
  std::vector<InputEvent> queue_;
  std::map<int, Pointer> pointers_;
  Ref<Component> focus_;
  std::shared_ptr<IClipboard> fallbackClipboard_;
  bool paused_ = false;
  bool focused_ = true;
};

}  // namespace engine

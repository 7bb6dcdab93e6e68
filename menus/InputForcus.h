#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace engine {
class InputField;
}

// Beside an input field: raises onInputFocused once each time the field takes the keyboard
// focus (not every frame it keeps it); the end of the edit makes the next focus count again.
// InputForcus sits by a plain field and taps on both; RichTextInputForcus by a rich-text field,
// silently.
class InputForcusBase : public engine::Component {
 public:
  engine::Ref<engine::InputField> inputField;  // the field on the same object, taken at start
  bool isSentEvent = false;
  engine::Signal<> onInputFocused;  // bound by the screen

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  explicit InputForcusBase(bool tapSounds) : tapSounds_(tapSounds) {}

 private:
  void HandleEndEdit();

  bool tapSounds_;
  engine::ScopedConnection endEditListener_;
};

class InputForcus : public InputForcusBase {
 public:
  InputForcus() : InputForcusBase(true) {}
};

class RichTextInputForcus : public InputForcusBase {
 public:
  RichTextInputForcus() : InputForcusBase(false) {}
};

#pragma once

#include "engine/core/Component.h"

// Logs a press on its object: "btn_" + the active screen's name + "_" + the object's name.
// Only a press of the primary button counts.
class LogButton : public engine::Component {
 public:
  static constexpr int kPrimaryButton = 1;  // as engine::InputEvent numbers them

  // Called when a pointer press starts on this object.
  void OnPointerDown(int button);
  void SendLog();
};

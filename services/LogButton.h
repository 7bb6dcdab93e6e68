#pragma once

#include "engine/core/Component.h"
#include "engine/input/PointerEvents.h"

// Logs a press on its object: "btn_" + the active screen's name + "_" + the object's name.
// Only a press of the primary button counts.
class LogButton : public engine::Component, public engine::IPointerDownHandler {
 public:
  void OnPointerDown(engine::PointerEventData& event) override;
  void SendLog();
};

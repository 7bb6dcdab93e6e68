#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// A small state holder over an enumeration. Changing to the current state does nothing; no
// event is raised either way (TriggerEvents is kept but causes nothing).
template <typename T>
class MMStateMachine {
 public:
  MMStateMachine(engine::GameObject* target, bool triggerEvents)
      : TriggerEvents(triggerEvents), Target(target) {}

  void ChangeState(T newState) {
    if (newState == CurrentState) return;
    PreviousState = CurrentState;
    CurrentState = newState;
  }

  bool TriggerEvents;
  engine::Ref<engine::GameObject> Target;
  T CurrentState{};
  T PreviousState{};
};

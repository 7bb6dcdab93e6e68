#pragma once

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

// The one base of every long-lived manager of the game (T is the derived manager): the held
// reference and the steps the accessor rules share. The reference is a weak handle, so a
// destroyed manager (or one of an engine that is gone) is never handed out and a new engine
// starts with none. It is kept per thread, like the current engine, so two games in one
// process, each on its own thread, each find their own managers.
template <typename T>
class Managed {
 public:
  // The held instance, without creating one.
  static T* Held() { return Slot().get(); }

 protected:
  // Per thread, like the current engine (a function-local slot: GCC rejects several
  // thread-local inline members of one template in a translation unit).
  static engine::Ref<T>& Slot() {
    thread_local engine::Ref<T> slot;
    return slot;
  }

  // The held instance, else the first live T in the loaded screens, which is then held; null
  // when there is none.
  static T* HeldOrFound() {
    if (T* held = Held()) return held;
    T* found = GameServices::Engine().FindObjectOfType<T>();
    if (found) Slot() = found;
    return found;
  }

  // The wake step of a manager of which the first instance survives: a later duplicate destroys
  // its whole object and answers false; the first is held and its root object persists.
  bool WakeFirst() {
    T* self = static_cast<T*>(this);
    T* held = Held();
    if (held && held != self) {
      self->engine().Destroy(&self->gameObject());
      return false;
    }
    Slot() = self;
    self->gameObject().root().SetPersistent(true);
    return true;
  }
};

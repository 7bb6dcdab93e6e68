#pragma once

#include "core/GameServices.h"
#include "core/RealtimeCallbacks.h"
#include "engine/core/Engine.h"

// The generic singleton bases (T is the derived manager). Each keeps one weak reference per T,
// so a destroyed instance is never handed out and a new engine starts with none.

// Scene-local: the instance that wakes last takes the reference; nothing persists.
template <typename T>
class Singleton : public engine::Component {
 public:
  static T& Instance() {
    if (T* held = InstanceSlot().get()) return *held;
    engine::Engine& e = GameServices::Engine();
    if (T* found = e.FindObjectOfType<T>()) {
      InstanceSlot() = found;
      return *found;
    }
    T* created = e.CreateObject("")->template AddComponent<T>();
    InstanceSlot() = created;
    return *created;
  }

  void Awake() override { InstanceSlot() = static_cast<T*>(this); }
  static T* Held() { return InstanceSlot().get(); }

 protected:
  // Per thread, like the current engine (a function-local slot: GCC rejects several
  // thread-local inline members of one template in a translation unit).
  static engine::Ref<T>& InstanceSlot() {
    thread_local engine::Ref<T> slot;
    return slot;
  }
};

// The first instance survives screen loads; a later duplicate destroys its whole object.
template <typename T>
class PersistentSingleton : public engine::Component {
 public:
  static T& Instance() {
    if (T* held = InstanceSlot().get()) return *held;
    engine::Engine& e = GameServices::Engine();
    if (T* found = e.FindObjectOfType<T>()) {
      InstanceSlot() = found;
      return *found;
    }
    T* created = e.CreateObject("")->template AddComponent<T>();
    if (!InstanceSlot()) InstanceSlot() = created;
    return *created;
  }

  void Awake() override {
    if (InstanceSlot() && InstanceSlot().get() != this) {
      engine().Destroy(&gameObject());
      return;
    }
    InstanceSlot() = static_cast<T*>(this);
    gameObject().root().SetPersistent(true);
    _enabled = true;
  }
  static T* Held() { return InstanceSlot().get(); }

 protected:
  // Per thread, like the current engine (a function-local slot: GCC rejects several
  // thread-local inline members of one template in a translation unit).
  static engine::Ref<T>& InstanceSlot() {
    thread_local engine::Ref<T> slot;
    return slot;
  }
  bool _enabled = false;
};

// The newest instance survives: when an instance wakes it destroys every older instance of T.
// The held reference keeps pointing at the first instance taken until that one is gone.
template <typename T>
class PersistentHumbleSingleton : public RealtimeCallbacks {
 public:
  static T& Instance() {
    if (T* held = InstanceSlot().get()) return *held;
    engine::Engine& e = GameServices::Engine();
    if (T* found = e.FindObjectOfType<T>()) {
      InstanceSlot() = found;
      return *found;
    }
    engine::GameObject* object = e.CreateObject("");
    object->SetHidden(true);
    T* created = object->template AddComponent<T>();
    object->SetName(created->TypeName());
    if (!InstanceSlot()) InstanceSlot() = created;
    return *created;
  }

  void Awake() override {
    InitializationTime = static_cast<float>(engine().Time().time());
    gameObject().root().SetPersistent(true);
    for (T* other : engine().template FindObjectsOfType<T>(true)) {
      if (other != this && other->InitializationTime < InitializationTime) {
        engine().Destroy(&other->gameObject());
      }
    }
    if (!InstanceSlot()) InstanceSlot() = static_cast<T*>(this);
  }

  // The held instance, without creating one.
  static T* Held() { return InstanceSlot().get(); }

  // Engine time in seconds when this instance woke.
  float InitializationTime = 0;

 protected:
  // Per thread, like the current engine (a function-local slot: GCC rejects several
  // thread-local inline members of one template in a translation unit).
  static engine::Ref<T>& InstanceSlot() {
    thread_local engine::Ref<T> slot;
    return slot;
  }
};

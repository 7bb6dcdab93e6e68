#pragma once

#include "core/GameServices.h"
#include "core/Managed.h"
#include "core/RealtimeCallbacks.h"
#include "engine/core/Engine.h"

// The generic singleton bases (T is the derived manager), each one rule over the shared held
// reference of Managed<T>.

// Scene-local: the instance that wakes last takes the reference; nothing persists.
template <typename T>
class Singleton : public engine::Component, public Managed<T> {
 public:
  static T& Instance() {
    if (T* held = Singleton::HeldOrFound()) return *held;
    T* created = GameServices::Engine().CreateObject("")->template AddComponent<T>();
    Singleton::Slot() = created;
    return *created;
  }

  void Awake() override { Singleton::Slot() = static_cast<T*>(this); }
};

// The first instance survives screen loads; a later duplicate destroys its whole object.
template <typename T>
class PersistentSingleton : public engine::Component, public Managed<T> {
 public:
  static T& Instance() {
    if (T* held = PersistentSingleton::HeldOrFound()) return *held;
    T* created = GameServices::Engine().CreateObject("")->template AddComponent<T>();
    if (!PersistentSingleton::Held()) PersistentSingleton::Slot() = created;
    return *created;
  }

  void Awake() override {
    if (PersistentSingleton::WakeFirst()) _enabled = true;
  }

 protected:
  bool _enabled = false;
};

// The newest instance survives: when an instance wakes it destroys every older instance of T.
// The held reference keeps pointing at the first instance taken until that one is gone.
template <typename T>
class PersistentHumbleSingleton : public RealtimeCallbacks, public Managed<T> {
 public:
  static T& Instance() {
    if (T* held = PersistentHumbleSingleton::HeldOrFound()) return *held;
    engine::GameObject* object = GameServices::Engine().CreateObject("");
    object->SetHidden(true);
    T* created = object->template AddComponent<T>();
    object->SetName(created->TypeName());
    if (!PersistentHumbleSingleton::Held()) PersistentHumbleSingleton::Slot() = created;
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
    if (!PersistentHumbleSingleton::Held())
      PersistentHumbleSingleton::Slot() = static_cast<T*>(this);
  }

  // Engine time in seconds when this instance woke.
  float InitializationTime = 0;
};

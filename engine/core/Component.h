#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {

class Engine;
class GameObject;

// A behaviour attached to a GameObject. The engine calls the virtual steps:
//  Awake      once, when the component first exists on an active object (inside AddComponent,
//             a template instantiation or a scene build, after the whole tree is built);
//  OnEnable   each time it becomes enabled and active (right after Awake the first time);
//  Start      once, before its first Update, in the frame after it was created;
//  Update / LateUpdate each frame, FixedUpdate each fixed step, while active and enabled;
//  OnDisable  on deactivation, on disabling, and before destruction;
//  OnDestroy  when destroyed (only if it was awoken);
//  OnApplicationPause/Focus/Quit when the application reports them.
// Components never reach the engine from their constructor; gameObject() is set afterwards.
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

  GameObject& gameObject() const { return *object_; }
  Engine& engine() const { return *engine_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  // Marked for destruction at the end of the frame (or already torn down).
  bool IsBeingDestroyed() const { return pendingDestroy_; }

  // The class name, for log lines ("PlayerController").
  std::string TypeName() const;
  // Object name and type, the way log lines show a component: "Name (Type)".
  std::string ToString() const;

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

 private:
  friend class Engine;
  friend class GameObject;

  GameObject* object_ = nullptr;
  Engine* engine_ = nullptr;
  size_t registryIndex_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableState_ = false;    // OnEnable ran and OnDisable has not since
  bool awaitingBuild_ = false;  // created inside a build batch, Awake still to come
  bool pendingDestroy_ = false;
};

}  // namespace engine

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {

class Engine;

// A screen object: name, flags, a local transform, an ordered list of components and owned
// children. Created with Engine::CreateObject; destroyed with engine::Destroy (deferred to the
// end of the frame, children and components with it).
class GameObject : public Tracked {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Own flag, and the effective state (this and every ancestor active).
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Hidden objects are left out of hierarchy listings; they are still found and still run.
  bool hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  // Persistent objects survive single scene loads. Only a root object can be persistent.
  bool persistent() const { return persistent_; }
  void SetPersistent(bool persistent);

  bool IsBeingDestroyed() const { return pendingDestroy_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Engine& engine() const { return *engine_; }
  Ref<GameObject> ref() { return Ref<GameObject>(this); }

  // Hierarchy. SetParent keeps the local transform; null makes the object a root. Refuses
  // (with an error line) to parent an object under itself or one of its descendants.
  GameObject* parent() const { return parent_; }
  GameObject& root();
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t index) const;
  std::vector<GameObject*> children() const;
  bool SetParent(GameObject* parent);
  size_t SiblingIndex() const;
  void SetSiblingIndex(size_t index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const GameObject& ancestor) const;

  // Descendant by path of names ("Panel/Title"), one level per segment; null when absent.
  GameObject* Find(std::string_view path) const;

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->pendingDestroy_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->pendingDestroy_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Depth first, this object included; inactive objects only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& ch : children_) {
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

  size_t componentCount() const { return components_.size(); }
  Component* component(size_t index) const;

 private:
  friend class Engine;
  GameObject(Engine& engine, std::string name);

  void Attach(std::unique_ptr<Component> component);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (c->pendingDestroy_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const auto& ch : children_) ch->CollectInChildren(out, includeInactive);
  }

  Engine* engine_;
  std::string name_;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  size_t registryIndex_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool hidden_ = false;
  bool persistent_ = false;
  bool pendingDestroy_ = false;
  bool tearing_ = false;
};

// Component conveniences forward to the object.
template <typename T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
  return object_->GetComponents<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return object_->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
  return object_->GetComponentInParent<T>();
}

// Deferred destruction: OnDisable and OnDestroy run at the end of the current frame, and the
// object (with its children and components) is freed then. Until that point it stays
// reachable, but it is no longer found by Find* and no longer updated. Null does nothing.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Immediate teardown, for factories that throw away a half-built tree. Never call it on an
// object whose component is running right now.
void DestroyImmediate(GameObject* object);
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine

#pragma once

#include <string>
#include <typeinfo>

#include "core/GameServices.h"
#include "core/Managed.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// The accessor rules of the game's managers, each one rule over the shared held reference of
// Managed<T>.
namespace ManagerAccess {

// Generic add: with the singleton flag and a live T already present, refuses with a debug line
// and returns the existing one; otherwise creates an object of that name carrying a new T.
// The select flag has no effect.
template <typename T>
T* AddToScene(const std::string& objectName, bool singleton, bool /*select*/) {
  engine::Engine& e = GameServices::Engine();
  if (singleton) {
    if (T* existing = e.FindObjectOfType<T>(true)) {
      engine::Log::Debug("Cannot add another " + existing->TypeName() +
                         " to this Scene because you don't need more than one.");
      return existing;
    }
  }
  engine::GameObject* object = e.CreateObject(objectName);
  return object->AddComponent<T>();
}

}  // namespace ManagerAccess

// Named-object managers: `Instance()` returns the held manager, else the first live one in the
// loaded screens, else a new persistent object named after the class. It never returns null.
// The manager calls `WakeNamedManager()` from its Awake and stops there when it returns false
// (a duplicate that has destroyed its own object).
template <typename T>
class NamedObjectManager : public Managed<T> {
 public:
  static T& Instance() {
    if (T* held = NamedObjectManager::HeldOrFound()) return *held;
    T* created = AddToScene(false);
    created->gameObject().SetPersistent(true);
    // The new manager took the reference in its wake step; hold it in case its Awake has not run
    // (an inactive parent) so the accessor still never returns null.
    if (!NamedObjectManager::Held()) NamedObjectManager::Slot() = created;
    return *created;
  }

  static T* AddToScene(bool select) {
    return ManagerAccess::AddToScene<T>(T::kObjectName, true, select);
  }

 protected:
  // The wake step: a second instance destroys its whole object; the first is held and persists.
  bool WakeNamedManager() { return NamedObjectManager::WakeFirst(); }
};

// Template managers: `Instance()` returns the held manager, else instantiates the stored template
// of the class's name and holds the first live manager then found (null when the template is
// missing, which is a fault of the game's data and logged).
template <typename T>
class TemplateManager : public Managed<T> {
 public:
  static T* Instance() {
    if (T* held = TemplateManager::Held()) return held;
    engine::Engine& e = GameServices::Engine();
    if (!e.Templates().Has(T::kTemplateName)) {
      engine::Log::Error(std::string("[Managers] The template ") + T::kTemplateName +
                         " is missing");
      return nullptr;
    }
    e.Templates().Instantiate(T::kTemplateName);
    if (T* found = e.FindObjectOfType<T>()) TemplateManager::Slot() = found;
    return TemplateManager::Held();
  }

 protected:
  // The wake step: a second instance destroys its whole object; the first is held and persists.
  bool WakeTemplateManager() { return TemplateManager::WakeFirst(); }
};

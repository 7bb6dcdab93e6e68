/*
 * Gives components their way back to the owning object and engine, and builds the names used in
 * log lines.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Transform& Component::transform() const {
  return object_->transform();
}

void Component::SetEnabled(bool enabled) {
  // Not attached yet, so just the flag is stored; the engine reads it after Awake to decide on
  // OnEnable.
  if (!engine_) {
    enabled_ = enabled;
    return;
  }
  engine_->SetComponentEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy() && !pendingDestroy_;
}

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler returns a malloc'ed buffer, which must go back through free rather than delete.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string Component::ToString() const {
  return (object_ ? object_->name() : std::string("?")) + " (" + TypeName() + ")";
}

}  // namespace engine

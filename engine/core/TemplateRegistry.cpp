/*
 * Keeps factories by name and runs them inside an Engine::BuildScope, so an unknown name and a
 * factory that built nothing both end as an error line and null.
 */
#include "engine/core/TemplateRegistry.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// A name registered again gets the new factory in place of the old one.
void TemplateRegistry::Register(std::string name, Factory factory) {
  factories_[std::move(name)] = std::move(factory);
}

bool TemplateRegistry::Has(std::string_view name) const {
  return factories_.contains(name);
}

GameObject* TemplateRegistry::Instantiate(std::string_view name, GameObject* parent) {
  auto it = factories_.find(name);
  if (it == factories_.end()) {
    Log::Errorf("[Templates] No template named \"{}\"", name);
    return nullptr;
  }
  Factory factory = it->second;  // the factory may register templates
  GameObject* root = nullptr;
  {
    Engine::BuildScope scope(engine_);
    root = factory(engine_, parent);
    // A factory may ignore `parent`; the root is then attached before the scope closes.
    if (root && parent && root->parent() != parent) root->SetParent(parent);
  }
  if (!root) Log::Errorf("[Templates] Template \"{}\" built nothing", name);
  return root;
}

}  // namespace engine

/*
 * Copies stored templates and places them under a parent, and destroys a parent's children, both
 * through the engine that GameServices gives out.
 */
#include "core/PrefabHelper.h"

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

engine::GameObject* PrefabHelper::Instantiate(const std::string& templateName,
                                              engine::GameObject* parent, bool isDefaultValue,
                                              bool forceUseCanvas) {
  engine::Engine& e = GameServices::Engine();
  // An empty or unknown name ends here, before anything is created.
  if (templateName.empty() || !e.Templates().Has(templateName)) {
    engine::Log::Error("[Helper] The template \"" + templateName + "\" is null");
    return nullptr;
  }
  engine::GameObject* copy = e.Templates().Instantiate(templateName);
  if (!copy) return nullptr;
  if (!parent) {
    engine::Log::Debug("[Helper] The parent is null");
    if (!forceUseCanvas) {
      e.Destroy(copy);
      return nullptr;
    }
    // When no canvas is found either, parent stays null and the copy is returned without one.
    if (engine::Canvas* canvas = e.FindObjectOfType<engine::Canvas>()) {
      parent = &canvas->gameObject();
    }
  }
  if (parent) copy->SetParent(parent);
  // Follows SetParent, so the reset decides the final local values whatever re-parenting did to
  // them.
  if (isDefaultValue) {
    copy->transform().localPosition = {0, 0, 0};
    copy->transform().localScale = {1, 1, 1};
  }
  return copy;
}

void PrefabHelper::DestroyAllChilds(engine::GameObject* parent) {
  if (!parent) return;
  for (engine::GameObject* child : parent->children()) {
    engine::Log::Debug("[Helper] Destroy child...");
    GameServices::Engine().Destroy(child);
  }
}

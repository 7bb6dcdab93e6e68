#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace engine {

RectF Canvas::FrameRect() {
  return {0, 0, static_cast<float>(Renderer::kDesignWidth),
          static_cast<float>(Renderer::kDesignHeight)};
}

void Canvas::Awake() {
  UiSystem::Of(engine());
}

bool GroupsAllowInteraction(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (g->enabled() && !g->interactable) return false;
    }
  }
  return true;
}

bool GroupsBlockRaycasts(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (g->enabled() && (!g->blocksRaycasts || g->alpha <= 0)) return false;
    }
  }
  return true;
}

}  // namespace engine

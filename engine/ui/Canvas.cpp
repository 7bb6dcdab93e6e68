#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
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

namespace {

// Whether every enabled canvas group on the object and above it passes `test` (widgets ask
// every frame, so the groups come from the UI system's record of each object's parts).
template <typename Test>
bool EveryGroup(const GameObject& object, Test&& test) {
  const UiSystem* ui = object.engine().Service<UiSystem>();
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (ui) {
      for (const CanvasGroup* g : ui->GroupsOn(*o)) {
        if (g->enabled() && !test(*g)) return false;
      }
    } else {
      for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
        if (g->enabled() && !test(*g)) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool GroupsAllowInteraction(const GameObject& object) {
  return EveryGroup(object, [](const CanvasGroup& g) { return g.interactable; });
}

bool GroupsBlockRaycasts(const GameObject& object) {
  return EveryGroup(object, [](const CanvasGroup& g) { return g.blocksRaycasts && g.alpha > 0; });
}

}  // namespace engine

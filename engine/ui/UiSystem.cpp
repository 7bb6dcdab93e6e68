#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/InputRouter.h"
#include "engine/locale/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

bool HasCanvasAncestor(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent()) {
    if (p->GetComponent<Canvas>()) return true;
  }
  return false;
}

std::optional<RectF> Narrow(std::optional<RectF> clip, const RectF& screen) {
  return clip ? clip->Intersect(screen) : screen;
}

bool ClipsChildren(const GameObject& o) {
  const RectMask* m = o.GetComponent<RectMask>();
  return m && m->enabled();
}

float GroupAlpha(const GameObject& o) {
  float a = 1;
  for (const CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
    if (g->enabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
  }
  return a;
}

bool GroupBlocks(const GameObject& o) {
  for (const CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
    if (g->enabled() && (!g->blocksRaycasts || g->alpha <= 0)) return false;
  }
  return true;
}

}  // namespace

TextSystem& UiDrawContext::Text() const {
  return ui.Text();
}

UiSystem& UiSystem::Of(Engine& engine) {
  if (UiSystem* ui = engine.Service<UiSystem>()) return *ui;
  auto ui = std::make_shared<UiSystem>(engine);
  engine.SetService<UiSystem>(ui);
  return *ui;
}

UiSystem::UiSystem(Engine& engine) : engine_(engine), input_(std::make_unique<InputRouter>(*this)) {
  stepId_ = engine_.AddPreUpdateStep([this] {
    UpdateLayout();
    input_->DispatchQueued();
  });
}

UiSystem::~UiSystem() {
  engine_.RemovePreUpdateStep(stepId_);
}

TextSystem& UiSystem::Text() {
  if (TextSystem* t = engine_.Service<TextSystem>()) return *t;
  auto t = std::make_shared<TextSystem>();
  engine_.SetService<TextSystem>(t);
  return *t;
}

const Localization* UiSystem::Locale() const {
  return engine_.Service<Localization>();
}

std::vector<Canvas*> UiSystem::Canvases() const {
  std::vector<Canvas*> out;
  for (Canvas* c : engine_.FindObjectsOfType<Canvas>()) {
    if (c->enabled() && !HasCanvasAncestor(c->gameObject())) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

void UiSystem::LayoutTree(GameObject& object) {
  if (!object.activeInHierarchy()) return;
  for (size_t i = 0; i < object.childCount(); ++i) LayoutTree(*object.child(i));
  auto controllers = object.GetComponents<ILayoutController>();
  std::stable_sort(controllers.begin(), controllers.end(),
                   [](const ILayoutController* a, const ILayoutController* b) {
                     return a->LayoutOrder() < b->LayoutOrder();
                   });
  for (ILayoutController* l : controllers) {
    if (auto* c = dynamic_cast<Component*>(l); c && c->enabled()) l->ApplyLayout();
  }
}

void UiSystem::UpdateLayout() {
  for (Canvas* c : Canvases()) LayoutTree(c->gameObject());
}

void UiSystem::RenderFrame(Renderer& renderer, Color clear) {
  renderer.BeginFrame(clear);
  Draw(renderer);
  renderer.EndFrame();
}

const Damage& UiSystem::RenderChanges(Renderer& renderer, Color clear) {
  renderer.BeginFrame(clear);
  Draw(renderer);
  return renderer.EndFrame(Renderer::Redraw::Changes);
}

void UiSystem::Draw(Renderer& renderer) {
  UpdateLayout();
  UiDrawContext context{renderer, *this, Locale()};
  for (Canvas* c : Canvases()) {
    GameObject& root = c->gameObject();
    UiGeometry g{Canvas::FrameRect(), {}};
    DrawTree(root, g, std::nullopt, context);
  }
}

void UiSystem::DrawSubtree(Renderer& renderer, GameObject& root, const RectF& frame) {
  LayoutTree(root);
  UiDrawContext context{renderer, *this, Locale()};
  DrawTree(root, UiGeometry{frame, {}}, std::nullopt, context);
}

void UiSystem::DrawTree(GameObject& object, const UiGeometry& g, std::optional<RectF> clip,
                        UiDrawContext& context) {
  if (!object.activeInHierarchy()) return;
  const float alpha = GroupAlpha(object);
  if (alpha <= 0) return;
  Renderer& r = context.renderer;
  if (alpha < 1) r.PushAlpha(alpha);
  const bool transformed = !g.toScreen.IsIdentity();
  const auto graphics = object.GetComponents<Graphic>();
  if (!graphics.empty()) {
    if (transformed) r.PushTransform(g.toScreen);
    for (Graphic* gr : graphics) {
      if (!gr->enabled()) continue;
      gr->Draw(context, g.rect);
    }
    if (transformed) r.PopTransform();
  }
  std::optional<RectF> childClip = clip;
  const bool clips = ClipsChildren(object);
  if (clips) {
    childClip = Narrow(clip, TransformBounds(g.toScreen, g.rect));
    r.PushClip(*childClip);
  }
  for (size_t i = 0; i < object.childCount(); ++i) {
    GameObject& child = *object.child(i);
    if (!child.activeInHierarchy()) continue;
    DrawTree(child, ChildGeometry(child, g), childClip, context);
  }
  if (clips) r.PopClip();
  const auto overlays = object.GetComponents<IUiOverlay>();
  if (!overlays.empty()) {
    if (transformed) r.PushTransform(g.toScreen);
    for (IUiOverlay* o : overlays) {
      if (auto* c = dynamic_cast<Component*>(o); c && c->enabled()) o->DrawOverlay(context, g.rect);
    }
    if (transformed) r.PopTransform();
  }
  if (alpha < 1) r.PopAlpha();
}

void UiSystem::VisitTree(GameObject& object, const UiGeometry& g, std::optional<RectF> clip,
                         bool hittable, const std::function<void(const Visit&, bool)>& fn) {
  if (!object.activeInHierarchy()) return;
  hittable = hittable && GroupBlocks(object);
  fn(Visit{&object, g, clip}, hittable);
  std::optional<RectF> childClip = clip;
  if (ClipsChildren(object)) childClip = Narrow(clip, TransformBounds(g.toScreen, g.rect));
  for (size_t i = 0; i < object.childCount(); ++i) {
    GameObject& child = *object.child(i);
    if (!child.activeInHierarchy()) continue;
    VisitTree(child, ChildGeometry(child, g), childClip, hittable, fn);
  }
}

void UiSystem::ForEachInDrawOrder(const std::function<void(const Visit&)>& fn) {
  for (Canvas* c : Canvases()) {
    VisitTree(c->gameObject(), UiGeometry{Canvas::FrameRect(), {}}, std::nullopt, true,
              [&](const Visit& v, bool) { fn(v); });
  }
}

GameObject* UiSystem::Raycast(PointF point) {
  GameObject* hit = nullptr;
  for (Canvas* c : Canvases()) {
    VisitTree(c->gameObject(), UiGeometry{Canvas::FrameRect(), {}}, std::nullopt, true,
              [&](const Visit& v, bool hittable) {
                if (!hittable) return;
                if (v.clip && !v.clip->Contains(point)) return;
                const PointF local = Inverse(v.geometry.toScreen).Apply(point);
                for (const Graphic* gr : v.object->GetComponents<Graphic>()) {
                  if (gr->enabled() && gr->raycastTarget && gr->HitTest(v.geometry.rect, local)) {
                    hit = v.object;
                    break;
                  }
                }
              });
  }
  return hit;
}

}  // namespace engine

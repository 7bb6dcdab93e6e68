/*
 * Walks the object trees under the canvases to lay them out, draw them and find what lies under a
 * point. The walks share a per-object table of UI components, which is rebuilt lazily whenever the
 * engine's component version changes. A Walk guard keeps replaced tables alive while a traversal
 * may still hold references into them. Each frame's pre-update step runs layout and then
 * dispatches queued input, and drawing runs layout again before it starts.
 */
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

// With no clip so far, the new rectangle is the clip; otherwise clips only ever shrink.
std::optional<RectF> Narrow(std::optional<RectF> clip, const RectF& screen) {
  return clip ? clip->Intersect(screen) : screen;
}

}  // namespace

// Moving the map keeps its nodes where they are, so references to Parts obtained earlier remain
// usable in retired_.
void UiSystem::Renew() const {
  // Entries handed out stay valid until the outermost walk of the tree ends (a walk may hold
  // them across a component added meanwhile).
  retired_.push_back(std::move(parts_));
  parts_.clear();
  allCanvases_.clear();
  partsVersion_ = engine_.ComponentsVersion();
}

// Walks nest, as when Draw() calls UpdateLayout(), so they are counted; only the end of the
// outermost one may free the retired tables.
UiSystem::Walk::Walk(const UiSystem& ui) : ui_(ui) {
  ++ui_.walking_;
}

UiSystem::Walk::~Walk() {
  if (--ui_.walking_ == 0) ui_.retired_.clear();
}

// Fills an object's entry on first request and returns it unchanged until the component version
// moves. The reference survives later insertions because unordered_map does not relocate its
// elements, but it survives a Renew() only while a Walk is open.
const UiSystem::Parts& UiSystem::PartsOf(const GameObject& o) const {
  if (partsVersion_ != engine_.ComponentsVersion()) Renew();
  auto [it, added] = parts_.try_emplace(&o);
  Parts& p = it->second;
  if (!added) return p;
  // One component can land in several lists, since each interface is tested on its own.
  for (Component* c : o.GetComponents<Component>()) {
    if (auto* g = dynamic_cast<Graphic*>(c)) p.graphics.push_back(g);
    if (auto* overlay = dynamic_cast<IUiOverlay*>(c)) p.overlays.emplace_back(overlay, c);
    if (auto* group = dynamic_cast<const CanvasGroup*>(c)) p.groups.push_back(group);
    if (auto* layout = dynamic_cast<ILayoutController*>(c)) p.layout.emplace_back(layout, c);
    // Only the first mask on an object counts.
    if (!p.mask) p.mask = dynamic_cast<const RectMask*>(c);
    if (dynamic_cast<const Canvas*>(c)) p.canvas = true;
  }
  // A stable sort, so controllers with equal LayoutOrder() keep the order of the components.
  std::stable_sort(p.layout.begin(), p.layout.end(), [](const auto& a, const auto& b) {
    return a.first->LayoutOrder() < b.first->LayoutOrder();
  });
  return p;
}

// The canvas flag records that a canvas is present, whether or not it is enabled.
bool UiSystem::HasCanvasAncestor(const GameObject& o) const {
  for (const GameObject* p = o.parent(); p; p = p->parent()) {
    if (PartsOf(*p).canvas) return true;
  }
  return false;
}

bool UiSystem::ClipsChildren(const GameObject& o) const {
  const RectMask* m = PartsOf(o).mask;
  return m && m->enabled();
}

// Several groups on one object multiply: 0.5 and 0.5 give 0.25. Groups on ancestors are not
// included here, since DrawTree() pushes each level's alpha in turn.
float UiSystem::GroupAlpha(const GameObject& o) const {
  float a = 1;
  for (const CanvasGroup* g : PartsOf(o).groups) {
    if (g->enabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
  }
  return a;
}

// A single enabled group that lets raycasts through, or is fully transparent, is enough to take
// the object and its subtree out of hit testing.
bool UiSystem::GroupBlocks(const GameObject& o) const {
  for (const CanvasGroup* g : PartsOf(o).groups) {
    if (g->enabled() && (!g->blocksRaycasts || g->alpha <= 0)) return false;
  }
  return true;
}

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
  // Layout comes before input so that queued pointer events are tested against current positions.
  stepId_ = engine_.AddPreUpdateStep([this] {
    UpdateLayout();
    input_->DispatchQueued();
  });
}

UiSystem::~UiSystem() {
  // The step captures this, so it must not outlive the object. The engine has to be alive here.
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

// The list of all canvases is cached, while the enabled, active and nesting checks run on each
// call. The stable sort leaves canvases with equal sortOrder in the order they were found.
std::vector<Canvas*> UiSystem::Canvases() const {
  if (partsVersion_ != engine_.ComponentsVersion()) Renew();
  if (allCanvases_.empty()) allCanvases_ = engine_.FindObjectsOfType<Canvas>(true);
  std::vector<Canvas*> out;
  for (Canvas* c : allCanvases_) {
    if (c->enabled() && !c->IsBeingDestroyed() && c->gameObject().activeInHierarchy() &&
        !HasCanvasAncestor(c->gameObject())) {
      out.push_back(c);
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

// Children are laid out first, so a parent's controllers can work from sizes already settled below
// it.
void UiSystem::LayoutTree(GameObject& object) {
  if (!object.activeInHierarchy()) return;
  for (size_t i = 0; i < object.childCount(); ++i) LayoutTree(*object.child(i));
  // ApplyLayout() may add components and so renew the table in the middle of this loop; callers
  // hold a Walk, which keeps the list being iterated alive.
  for (const auto& [layout, component] : PartsOf(object).layout) {
    if (component->enabled()) layout->ApplyLayout();
  }
}

void UiSystem::UpdateLayout() {
  const Walk walk(*this);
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
  const Walk walk(*this);
  UpdateLayout();
  UiDrawContext context{renderer, *this, Locale()};
  for (Canvas* c : Canvases()) {
    GameObject& root = c->gameObject();
    UiGeometry g{Canvas::FrameRect(), {}};
    DrawTree(root, g, std::nullopt, context);
  }
}

void UiSystem::DrawSubtree(Renderer& renderer, GameObject& root, const RectF& frame) {
  const Walk walk(*this);
  LayoutTree(root);
  UiDrawContext context{renderer, *this, Locale()};
  DrawTree(root, UiGeometry{frame, {}}, std::nullopt, context);
}

void UiSystem::DrawSubtreeChildren(Renderer& renderer, GameObject& root, const RectF& frame,
                                   size_t first, size_t last) {
  const Walk walk(*this);
  LayoutTree(root);
  UiDrawContext context{renderer, *this, Locale()};
  DrawTree(root, UiGeometry{frame, {}}, std::nullopt, context, first, last);
}

// Draws the object's own graphics, then its children, then its overlays, all under the object's
// group alpha. Its mask clips the children only. With five children, the range [0, 2) draws the
// graphics and children 0 and 1, and [2, 5) draws children 2 to 4 and the overlays.
void UiSystem::DrawTree(GameObject& object, const UiGeometry& g, std::optional<RectF> clip,
                        UiDrawContext& context, size_t first, size_t last) {
  if (!object.activeInHierarchy()) return;
  const float alpha = GroupAlpha(object);
  // Leaves before anything is pushed, so the pushes and pops below stay paired.
  if (alpha <= 0) return;
  Renderer& r = context.renderer;
  if (alpha < 1) r.PushAlpha(alpha);
  const bool transformed = !g.toScreen.IsIdentity();
  const Parts& parts = PartsOf(object);
  const auto& graphics = parts.graphics;
  const size_t end = std::min(last, object.childCount());
  if (!graphics.empty() && first == 0) {
    // The transform is popped again before the children are drawn, because each child's geometry
    // carries its own complete mapping to the screen.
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
    // The clip is an upright screen rectangle, so a rotated mask clips to its bounding box.
    childClip = Narrow(clip, TransformBounds(g.toScreen, g.rect));
    r.PushClip(*childClip);
  }
  for (size_t i = first; i < end; ++i) {
    GameObject& child = *object.child(i);
    if (!child.activeInHierarchy()) continue;
    DrawTree(child, ChildGeometry(child, g), childClip, context);
  }
  if (clips) r.PopClip();
  const auto& overlays = parts.overlays;
  if (!overlays.empty() && last >= object.childCount()) {
    if (transformed) r.PushTransform(g.toScreen);
    for (const auto& [overlay, component] : overlays) {
      if (component->enabled()) overlay->DrawOverlay(context, g.rect);
    }
    if (transformed) r.PopTransform();
  }
  if (alpha < 1) r.PopAlpha();
}

// Passes over objects in the order DrawTree() draws them. Objects that cannot be hit are still
// reported, with hittable false, and once it is false it stays false for the whole subtree.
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
  const Walk walk(*this);
  for (Canvas* c : Canvases()) {
    VisitTree(c->gameObject(), UiGeometry{Canvas::FrameRect(), {}}, std::nullopt, true,
              [&](const Visit& v, bool) { fn(v); });
  }
}

// Each later match overwrites the earlier one, so the object drawn last, the one on top, wins.
GameObject* UiSystem::Raycast(PointF point) {
  const Walk walk(*this);
  GameObject* hit = nullptr;
  for (Canvas* c : Canvases()) {
    VisitTree(c->gameObject(), UiGeometry{Canvas::FrameRect(), {}}, std::nullopt, true,
              [&](const Visit& v, bool hittable) {
                if (!hittable) return;
                // The clip is in screen coordinates and is compared with the point as given,
                // whereas the graphics' rectangle needs the point mapped back through the object's
                // transform.
                if (v.clip && !v.clip->Contains(point)) return;
                const PointF local = Inverse(v.geometry.toScreen).Apply(point);
                for (const Graphic* gr : PartsOf(*v.object).graphics) {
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

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Component;
class Damage;
class Graphic;
class ILayoutController;
class IUiOverlay;
class RectMask;
class Engine;
class GameObject;
class InputRouter;
class Localization;
class Renderer;
class TextSystem;

// The engine's UI: canvases, the layout pass, drawing and pointer hits, and the input router
// that feeds the widgets. One per engine, created on first use (UiSystem::Of) and kept as an
// engine service; it hooks the router into every frame. Drawing happens only when someone
// draws (the window's frame host each frame, a render test, a screenshot), so headless
// logic tests pay nothing for it.
class UiSystem {
 public:
  static UiSystem& Of(Engine& engine);
  explicit UiSystem(Engine& engine);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  Engine& engine() const { return engine_; }
  InputRouter& Input() { return *input_; }
  // The engine's text layer (created as an engine service when none is attached).
  TextSystem& Text();
  const Localization* Locale() const;

  // Outermost active canvases in drawing order.
  std::vector<Canvas*> Canvases() const;
  // Runs the layout controllers of every active canvas (children before parents). Runs at
  // the start of every frame (before input) and before drawing; hit tests and visits use
  // the layout as it stands.
  void UpdateLayout();
  // Lays out and draws every canvas as one whole frame.
  void RenderFrame(Renderer& renderer, Color clear = colors::kBlack);
  // Lays out every canvas and redraws only the rectangles where the frame differs from the
  // last one drawn on `renderer`; returns them (empty: nothing changed, nothing drawn).
  const Damage& RenderChanges(Renderer& renderer, Color clear = colors::kBlack);
  // Lays out and draws into a frame already begun.
  void Draw(Renderer& renderer);
  // Lays out and draws one object's subtree into a frame already begun, the object covering
  // `frame`: an off-screen picture (a template under no canvas) rendered at a size of its own.
  // The object must be active; canvases are not involved.
  void DrawSubtree(Renderer& renderer, GameObject& root, const RectF& frame);
  // The same in parts: the root's children [first, last), with the root's own graphics before
  // its first child and its overlays after its last. The parts in turn record what one
  // DrawSubtree() records.
  void DrawSubtreeChildren(Renderer& renderer, GameObject& root, const RectF& frame, size_t first,
                           size_t last);

  // Hit testing: the topmost raycast target under a design point (null when none). Inactive
  // objects, disabled graphics, graphics that are no raycast target, subtrees whose canvas
  // group blocks no raycasts (or is fully transparent) and points outside a clipping parent
  // are passed over.
  GameObject* Raycast(PointF point);

  // Every active object under the canvases, in drawing order, with its geometry and the
  // clip (screen bounds) that applies to it.
  struct Visit {
    GameObject* object;
    UiGeometry geometry;
    std::optional<RectF> clip;
  };
  void ForEachInDrawOrder(const std::function<void(const Visit&)>& fn);

  // The canvas groups on an object (found once, kept until components change).
  const std::vector<const CanvasGroup*>& GroupsOn(const GameObject& object) const {
    return PartsOf(object).groups;
  }

 private:
  // The UI components of an object, found once and kept until any object's components
  // change (a frame walks every object several times).
  struct Parts {
    std::vector<Graphic*> graphics;
    std::vector<std::pair<IUiOverlay*, Component*>> overlays;
    std::vector<const CanvasGroup*> groups;
    std::vector<std::pair<ILayoutController*, Component*>> layout;  // in LayoutOrder
    const RectMask* mask = nullptr;
    bool canvas = false;
  };
  const Parts& PartsOf(const GameObject& object) const;
  void Renew() const;
  class Walk {
   public:
    explicit Walk(const UiSystem& ui);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

   private:
    const UiSystem& ui_;
  };
  float GroupAlpha(const GameObject& object) const;
  bool GroupBlocks(const GameObject& object) const;
  bool ClipsChildren(const GameObject& object) const;
  bool HasCanvasAncestor(const GameObject& object) const;

  void LayoutTree(GameObject& object);
  void DrawTree(GameObject& object, const UiGeometry& geometry, std::optional<RectF> clip,
                struct UiDrawContext& context, size_t first = 0, size_t last = SIZE_MAX);
  void VisitTree(GameObject& object, const UiGeometry& geometry, std::optional<RectF> clip,
                 bool hittable, const std::function<void(const Visit&, bool)>& fn);

  Engine& engine_;
  std::unique_ptr<InputRouter> input_;
  int stepId_ = 0;
  mutable std::unordered_map<const GameObject*, Parts> parts_;
  mutable std::vector<Canvas*> allCanvases_;
  mutable uint64_t partsVersion_ = ~uint64_t{0};
  mutable std::vector<std::unordered_map<const GameObject*, Parts>> retired_;
  mutable int walking_ = 0;
};

}  // namespace engine

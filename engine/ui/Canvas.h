#pragma once

#include "engine/core/Component.h"
#include "engine/render/Geometry.h"

namespace engine {

// The root of a UI tree. The outermost canvas of a tree covers the design frame (720 x 1280);
// canvases are drawn in order of sortOrder (creation order among equals), each one's objects
// in hierarchy order (a parent before its children, siblings in order), so later objects
// are drawn on top and are hit first. A canvas inside another is drawn as part of it.
class Canvas : public Component {
 public:
  int sortOrder = 0;

  // The first canvas brings up the engine's UI system (layout and input every frame).
  void Awake() override;

  static RectF FrameRect();
};

// Settings for a whole subtree: opacity (multiplied down the tree), whether its widgets can
// be used, and whether it takes pointer hits at all. A subtree at opacity 0 takes no hits.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Clips the children of its object to the object's rectangle, for drawing and for hits.
class RectMask : public Component {};

// Whether every CanvasGroup above (and on) the object lets its widgets be used / be hit.
bool GroupsAllowInteraction(const GameObject& object);
bool GroupsBlockRaycasts(const GameObject& object);

}  // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vec.h"
#include "engine/render/Geometry.h"
#include "engine/render/Transform2D.h"

namespace engine {

// Margins from the parent's edges, for stretched rectangles.
struct Margins {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// Where a widget sits inside its parent's rectangle, in design pixels with y growing
// downwards (anchor (0, 0) is the parent's top-left corner, (1, 1) its bottom-right):
//  - the anchors pick a reference rectangle of the parent (a point when min == max);
//  - sizeDelta is the size beyond that reference (the whole size for point anchors);
//  - the position (the object's local position x, y, so position tweens move widgets) is
//    where the pivot sits relative to the anchors' pivot-weighted reference point;
//  - the local scale and rotation apply about the pivot.
// An object inside a canvas without a RectTransform fills its parent's rectangle.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);

  // Conveniences for screen builders.
  // A fixed-size rectangle whose top-left corner is at (x, y) of the parent's top-left.
  RectTransform& SetTopLeft(float x, float y, float width, float height);
  // A fixed-size rectangle centred on an anchor point of the parent, offset by (dx, dy).
  RectTransform& SetAnchored(Vec2 anchor, float width, float height, float dx = 0, float dy = 0);
  // Fills the parent, inset by the margins.
  RectTransform& SetStretch(Margins margins = {});
  RectTransform& SetSize(float width, float height);

  // The rectangle within a parent rectangle (both in the parent's layout space).
  RectF RectIn(const RectF& parent) const;
  // This object's rectangle in its parent's layout space, and the matrix from its own layout
  // space to the screen (design frame); the layout pass keeps both current on demand.
  RectF Rect() const;
  Transform2D LocalToScreen() const;
  // Bounds of the rectangle on the screen (after every scale and rotation on the way up).
  RectF ScreenRect() const;
  Vec2 Size() const {
    const RectF r = Rect();
    return {r.w, r.h};
  }
};

// Geometry of any object in the UI tree: rectangle in the parent's layout space and the
// matrix from the object's layout space to the screen. Objects outside every canvas use the
// design frame.
struct UiGeometry {
  RectF rect;
  Transform2D toScreen;
};
UiGeometry ComputeGeometry(const GameObject& object);
// One step down the tree: the child's geometry from its parent's.
UiGeometry ChildGeometry(const GameObject& child, const UiGeometry& parent);
// The matrix an object's local scale and rotation add about a pivot point.
Transform2D LocalMatrix(const Transform& transform, PointF pivot);
// Inverse of an affine matrix (identity when it cannot be inverted).
Transform2D Inverse(const Transform2D& m);
// Axis-aligned bounds of a rectangle under a matrix.
RectF TransformBounds(const Transform2D& m, const RectF& r);

}  // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vec.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Arranges the active children (those with a RectTransform) of its object. Children keep
// their own sizes unless the group controls the size across its axis (then they fill the
// group's width, or height, inside the padding). childAlignment places the block of children
// inside the group when it is larger than they need.
class LayoutGroup : public Component, public ILayoutController {
 public:
  Margins padding;
  float spacing = 0;
  TextAlign childAlignment = TextAlign::UpperLeft;
  bool controlChildWidth = false;
  bool controlChildHeight = false;

  // The size the children need, padding included.
  virtual Vec2 PreferredSize() const = 0;

 protected:
  struct Child {
    RectTransform* rect;
    Vec2 size;
  };
  std::vector<Child> Children() const;
  RectF OwnRect() const;
  // Puts a child's top-left corner at (x, y) of the group's rectangle with the given size.
  static void Place(RectTransform& child, float x, float y, Vec2 size);
  // Share of the free space before the block: 0, 0.5 or 1 along x / y.
  float AlignX() const;
  float AlignY() const;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  Vec2 PreferredSize() const override;
  void ApplyLayout() override;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  Vec2 PreferredSize() const override;
  void ApplyLayout() override;
};

// Cells of one size in rows, left to right then top to bottom; `columns` > 0 fixes the
// number of columns, otherwise as many as fit the width.
class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cellSize{100, 100};
  Vec2 cellSpacing{0, 0};
  int columns = 0;

  int ColumnCount() const;
  Vec2 PreferredSize() const override;
  void ApplyLayout() override;
};

enum class FitMode { Unconstrained, PreferredSize };

// Sizes its object to what its content needs: the layout group on the object, else the text
// on it (its laid-out size; the width stays when only the height fits).
class ContentSizeFitter : public Component, public ILayoutController {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::PreferredSize;

  void ApplyLayout() override;
  int LayoutOrder() const override { return -1; }
};

}  // namespace engine

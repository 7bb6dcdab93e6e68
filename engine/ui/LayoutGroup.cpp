/*
 * Computes positions and sizes for child objects and writes them into their RectTransforms. Each
 * group reads its active children's current sizes, derives the space they need with PreferredSize,
 * and uses what is left over to align the block before placing the children one after another.
 * ContentSizeFitter works the other way round: it takes the needed size from a group or text on
 * the same object and resizes that object. Positions are measured from the group's top-left
 * corner, and needed sizes include the padding.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Column and Row split an alignment into two independent shares of the free space: MiddleRight
// gives 1 here and 0.5 from Row. The default covers the left-hand values.
float Column(TextAlign a) {
  switch (a) {
    case TextAlign::UpperCenter:
    case TextAlign::MiddleCenter:
    case TextAlign::LowerCenter:
      return 0.5f;
    case TextAlign::UpperRight:
    case TextAlign::MiddleRight:
    case TextAlign::LowerRight:
      return 1;
    default:
      return 0;
  }
}

float Row(TextAlign a) {
  switch (a) {
    case TextAlign::MiddleLeft:
    case TextAlign::MiddleCenter:
    case TextAlign::MiddleRight:
      return 0.5f;
    case TextAlign::LowerLeft:
    case TextAlign::LowerCenter:
    case TextAlign::LowerRight:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

float LayoutGroup::AlignX() const {
  return Column(childAlignment);
}
float LayoutGroup::AlignY() const {
  return Row(childAlignment);
}

RectF LayoutGroup::OwnRect() const {
  return ComputeGeometry(gameObject()).rect;
}

// Sizes are resolved against the group's rectangle, so a child with stretched anchors reports its
// real size rather than its sizeDelta.
std::vector<LayoutGroup::Child> LayoutGroup::Children() const {
  std::vector<Child> out;
  const RectF own = OwnRect();
  for (GameObject* child : gameObject().children()) {
    if (!child->activeSelf()) continue;
    auto* rt = child->GetComponent<RectTransform>();
    if (!rt) continue;
    const RectF r = rt->RectIn(own);
    out.push_back({rt, {r.w, r.h}});
  }
  return out;
}

void LayoutGroup::Place(RectTransform& child, float x, float y, Vec2 size) {
  // With both anchors on one point the anchor span is zero, so sizeDelta is the whole size and
  // later passes read the same size back.
  child.anchorMin = child.anchorMax = {0, 0};
  child.sizeDelta = size;
  // The anchored position refers to the pivot, not the corner: x = 10 with width 100 and pivot 0.5
  // gives 60.
  child.SetAnchoredPosition({x + size.x * child.pivot.x, y + size.y * child.pivot.y});
}

Vec2 VerticalLayoutGroup::PreferredSize() const {
  const auto children = Children();
  float w = 0, h = 0;
  for (const auto& c : children) {
    w = std::max(w, c.size.x);
    h += c.size.y;
  }
  // Spacing lies only between children, so three children at spacing 10 add 20. The guard keeps
  // the unsigned size() - 1 from wrapping when there are none.
  if (!children.empty()) h += spacing * static_cast<float>(children.size() - 1);
  return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void VerticalLayoutGroup::ApplyLayout() {
  const RectF own = OwnRect();
  const Vec2 need = PreferredSize();
  const float innerW = own.w - padding.left - padding.right;
  // A group 300 high whose children need 200 starts 50 below the padding when centred. When they
  // need more than there is, the free space counts as 0 and the block runs over the bottom.
  float y = padding.top + std::max(0.0f, own.h - need.y) * AlignY();
  for (const auto& c : Children()) {
    Vec2 size = c.size;
    if (controlChildWidth) size.x = innerW;
    // This offset is not clamped, so a centred child wider than the inner width sticks out equally
    // on both sides. A child whose width is controlled leaves no space to share.
    const float x = padding.left + (innerW - size.x) * AlignX();
    Place(*c.rect, x, y, size);
    y += size.y + spacing;
  }
}

Vec2 HorizontalLayoutGroup::PreferredSize() const {
  const auto children = Children();
  float w = 0, h = 0;
  for (const auto& c : children) {
    w += c.size.x;
    h = std::max(h, c.size.y);
  }
  if (!children.empty()) w += spacing * static_cast<float>(children.size() - 1);
  return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

// Mirrors the vertical group with the axes swapped: the free width shifts the whole row, while
// each child is aligned on its own across the height.
void HorizontalLayoutGroup::ApplyLayout() {
  const RectF own = OwnRect();
  const Vec2 need = PreferredSize();
  const float innerH = own.h - padding.top - padding.bottom;
  float x = padding.left + std::max(0.0f, own.w - need.x) * AlignX();
  for (const auto& c : Children()) {
    Vec2 size = c.size;
    if (controlChildHeight) size.y = innerH;
    const float y = padding.top + (innerH - size.y) * AlignY();
    Place(*c.rect, x, y, size);
    x += size.x + spacing;
  }
}

int GridLayoutGroup::ColumnCount() const {
  if (columns > 0) return columns;
  const float inner = OwnRect().w - padding.left - padding.right;
  const float step = cellSize.x + cellSpacing.x;
  if (step <= 0) return 1;
  // n columns have only n - 1 gaps, so one gap is added before dividing. With inner width 320,
  // cells of 100 and gaps of 10, 330 / 110 gives 3 columns; without the extra gap it would give 2.
  return std::max(1, static_cast<int>(std::floor((inner + cellSpacing.x) / step)));
}

Vec2 GridLayoutGroup::PreferredSize() const {
  const int n = static_cast<int>(Children().size());
  // Columns that would stay empty are not counted, so two children in a three-column grid are
  // aligned as a block two cells wide. An empty grid still counts one column, but no rows.
  const int cols = std::max(1, std::min(ColumnCount(), std::max(n, 1)));
  // Rounds up: 7 children in 3 columns take 3 rows.
  const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  const float w =
      static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * cellSpacing.x;
  const float h = rows == 0 ? 0
                            : static_cast<float>(rows) * cellSize.y +
                                  static_cast<float>(rows - 1) * cellSpacing.y;
  return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void GridLayoutGroup::ApplyLayout() {
  const RectF own = OwnRect();
  const auto children = Children();
  const int cols = ColumnCount();
  const Vec2 need = PreferredSize();
  const float x0 = padding.left + std::max(0.0f, own.w - need.x) * AlignX();
  const float y0 = padding.top + std::max(0.0f, own.h - need.y) * AlignY();
  for (size_t i = 0; i < children.size(); ++i) {
    // Index 5 with 3 columns lands in column 2, row 1. The child's own size is ignored in favour
    // of cellSize.
    const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
    Place(*children[i].rect, x0 + static_cast<float>(col) * (cellSize.x + cellSpacing.x),
          y0 + static_cast<float>(row) * (cellSize.y + cellSpacing.y), cellSize);
  }
}

void ContentSizeFitter::ApplyLayout() {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  std::optional<Vec2> need;
  // An enabled group takes precedence over a text on the same object; with neither, the size is
  // left alone.
  if (const auto* group = GetComponent<LayoutGroup>(); group && group->enabled()) {
    need = group->PreferredSize();
  } else if (const auto* text = GetComponent<Text>(); text && text->enabled()) {
    UiSystem& ui = UiSystem::Of(engine());
    const RectF r = rt->Rect();
    // When the width is not fitted, the text is laid out in its current width, so the height found
    // belongs to that width.
    const float width = horizontalFit == FitMode::PreferredSize ? 0 : r.w;
    const auto layout = text->Layout(ui.Text(), ui.Locale(), width, 0);
    // Rounded up so that the box is never a fraction smaller than its text.
    need = Vec2{std::ceil(layout->width), std::ceil(layout->height)};
  }
  if (!need) return;
  // The size is what the anchors' span leaves to sizeDelta.
  const GameObject* parent = gameObject().parent();
  const RectF p = parent ? ComputeGeometry(*parent).rect : Canvas::FrameRect();
  if (horizontalFit == FitMode::PreferredSize) {
    // In a parent 400 wide, anchors at 0.25 and 0.75 already span 200, so a need of 260 leaves 60
    // for sizeDelta, and a need of 150 leaves -50.
    rt->sizeDelta.x = need->x - (rt->anchorMax.x - rt->anchorMin.x) * p.w;
  }
  if (verticalFit == FitMode::PreferredSize) {
    rt->sizeDelta.y = need->y - (rt->anchorMax.y - rt->anchorMin.y) * p.h;
  }
}

}  // namespace engine

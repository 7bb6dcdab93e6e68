/*
 * Places the active children cell by cell, row after row, sizing the cells from the container's
 * current rectangle.
 */
#include "match_screens/AnswerGrid.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void AnswerGrid::ApplyLayout() {
  auto* container = GetComponent<engine::RectTransform>();
  // The counts are divisors below, so anything under 1 is refused.
  if (!container || columns < 1 || rows < 1) return;
  const engine::Vec2 size = container->Size();
  // A width of 628 with two columns and a spacing of 28 gives cells of 300, centred at 150 and
  // 478.
  const float cellW =
      (size.x - spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns);
  const float cellH = (size.y - spacing * static_cast<float>(rows - 1)) / static_cast<float>(rows);
  int index = 0;
  for (engine::GameObject* child : gameObject().children()) {
    // Skipped children use up no index, so the remaining ones close the gap.
    if (child->IsBeingDestroyed() || !child->activeSelf()) continue;
    auto* cell = child->GetComponent<engine::RectTransform>();
    if (!cell) continue;
    const int column = index % columns;
    const int row = index / columns;
    // Anchoring to one corner with a centred pivot is why half a cell is added to each position.
    cell->anchorMin = cell->anchorMax = {0, 0};
    cell->pivot = {0.5f, 0.5f};
    cell->sizeDelta = {cellW, cellH};
    cell->SetAnchoredPosition({static_cast<float>(column) * (cellW + spacing) + cellW / 2,
                               static_cast<float>(row) * (cellH + spacing) + cellH / 2});
    ++index;
  }
}

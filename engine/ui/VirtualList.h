#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

// A scrolling list of many items of one size that only keeps rows for the items in view
// (plus one on each side). Rows leaving the view go to a pool and are reused for the items
// coming into view: createRow builds a new row under the content only when the pool is
// empty; bindRow fills a row with the data of an item index each time the row takes an item.
// Sits beside a ScrollRect; its axis is the scroll view's.
class VirtualList : public Component, public ILayoutController {
 public:
  float itemSize = 100;  // along the scroll axis
  float spacing = 0;
  float paddingStart = 0;
  float paddingEnd = 0;
  std::function<GameObject*(GameObject& content)> createRow;
  std::function<void(GameObject& row, int index)> bindRow;

  // A new data list of `count` items: every row is bound again.
  void ResetItems(int count);
  // Binds the rows in view again (the data changed, not the count).
  void RefreshRows();
  int ItemCount() const { return count_; }

  // Moves the list so that the point `itemPivot` (0 start .. 1 end) of item `index` lands on
  // `viewportOffset` (0 .. 1) of the viewport, over `seconds` (0: at once).
  void ScrollTo(int index, float seconds, float itemPivot = 0.5f, float viewportOffset = 0.5f);

  // Rows currently bound, by item index; and how many rows exist in all.
  const std::map<int, Ref<GameObject>>& BoundRows() const { return rows_; }
  GameObject* RowFor(int index) const;
  size_t RowCount() const { return rows_.size() + pool_.size(); }
  // The first and last item index in view (inclusive); empty list: {0, -1}.
  std::pair<int, int> VisibleRange() const;

  void ApplyLayout() override;
  int LayoutOrder() const override { return 1; }

 private:
  ScrollRect* Scroll() const { return GetComponent<ScrollRect>(); }
  bool Horizontal() const;
  float Stride() const { return itemSize + spacing; }
  float ContentLength() const;
  void SizeContent(RectTransform& content) const;

  int count_ = 0;
  std::map<int, Ref<GameObject>> rows_;
  std::vector<Ref<GameObject>> pool_;
};

}  // namespace engine

/*
 * Shows a long list with only enough row objects to cover the viewport. The content is sized for
 * the whole list, the visible index range is worked out from the scroll offset, and rows outside
 * it move to a pool from which new indices are served. ApplyLayout() does this work and can be run
 * repeatedly; ResetItems() and ScrollTo() both go through it.
 */
#include "engine/ui/VirtualList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// A scroll rect with both axes enabled counts as vertical.
bool VirtualList::Horizontal() const {
  const ScrollRect* s = Scroll();
  return s && s->horizontal && !s->vertical;
}

// Three items of 40 with spacing 10 and padding 5 at each end give 5 + 120 + 20 + 5 = 150. The
// empty list is handled apart because count_ - 1 would subtract a spacing.
float VirtualList::ContentLength() const {
  if (count_ == 0) return paddingStart + paddingEnd;
  return paddingStart + static_cast<float>(count_) * itemSize +
         static_cast<float>(count_ - 1) * spacing + paddingEnd;
}

// Returns all live rows to the pool, so each one shown afterwards is bound afresh even if its
// index is unchanged. A negative count is taken as zero.
void VirtualList::ResetItems(int count) {
  count_ = std::max(0, count);
  for (auto& [index, row] : rows_) {
    if (GameObject* r = row.get()) {
      r->SetActive(false);
      pool_.push_back(row);
    }
  }
  rows_.clear();
  // A shorter list may leave the content scrolled past its new end: bring it back before
  // any row is bound.
  if (ScrollRect* s = Scroll(); s && s->content) {
    // Overflow() has to be measured against the new length, so the content is resized first.
    SizeContent(*s->content);
    const Vec2 over = s->Overflow();
    if (over.x != 0 || over.y != 0) {
      s->StopMovement();
      s->SetContentPosition(s->ContentPosition() + over);
    }
  }
  ApplyLayout();
}

void VirtualList::SizeContent(RectTransform& content) const {
  // The content spans the viewport across the axis and the whole list along it.
  const Vec2 pos = content.anchoredPosition();
  content.pivot = {0, 0};
  content.anchorMin = {0, 0};
  if (Horizontal()) {
    content.anchorMax = {0, 1};
    content.sizeDelta = {ContentLength(), 0};
  } else {
    content.anchorMax = {1, 0};
    content.sizeDelta = {0, ContentLength()};
  }
  // The position is saved above and put back here, so changing pivot and anchors does not move the
  // scrolled content.
  content.SetAnchoredPosition(pos);
}

void VirtualList::RefreshRows() {
  if (!bindRow) return;
  for (auto& [index, row] : rows_) {
    if (GameObject* r = row.get()) bindRow(*r, index);
  }
}

GameObject* VirtualList::RowFor(int index) const {
  auto it = rows_.find(index);
  return it == rows_.end() ? nullptr : it->second.get();
}

// Returns an inclusive range, with {0, -1} for nothing. Scrolled by 120 with stride 50, length 200
// and no padding, it gives floor(2.4) = 2 to floor(6.4) = 6. Clamping keeps the range valid when
// the content is pulled past an end.
std::pair<int, int> VirtualList::VisibleRange() const {
  const ScrollRect* s = Scroll();
  if (!s || count_ == 0 || Stride() <= 0) return {0, -1};
  const RectF v = s->ViewportRect(), c = s->ContentRect();
  const bool h = Horizontal();
  const float offset = h ? v.x - c.x : v.y - c.y;  // how far the content is scrolled
  const float length = h ? v.w : v.h;
  const int first = static_cast<int>(std::floor((offset - paddingStart) / Stride()));
  const int last = static_cast<int>(std::floor((offset + length - paddingStart) / Stride()));
  return {std::clamp(first, 0, count_ - 1), std::clamp(last, 0, count_ - 1)};
}

void VirtualList::ApplyLayout() {
  ScrollRect* s = Scroll();
  RectTransform* content = s ? s->content.get() : nullptr;
  if (!content) return;
  const bool h = Horizontal();
  SizeContent(*content);

  auto [first, last] = VisibleRange();
  if (count_ > 0) {
    // One spare row on each side is ready before it scrolls into view.
    first = std::max(0, first - 1);
    last = std::min(count_ - 1, last + 1);
  }
  // Rows that left the view go to the pool.
  for (auto it = rows_.begin(); it != rows_.end();) {
    GameObject* r = it->second.get();
    // A null reference means the row object is gone; its entry is erased but not pooled.
    if (!r || it->first < first || it->first > last) {
      if (r) {
        r->SetActive(false);
        pool_.push_back(it->second);
      }
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
  // Clears destroyed objects from the pool, so the row taken from it below can be used without a
  // null check.
  std::erase_if(pool_, [](const Ref<GameObject>& r) { return !r; });
  for (int i = first; i <= last && count_ > 0; ++i) {
    GameObject* row = RowFor(i);
    if (!row) {
      if (!pool_.empty()) {
        row = pool_.back().get();
        pool_.pop_back();
        row->SetActive(true);
      } else if (createRow) {
        row = createRow(content->gameObject());
        if (!row) {
          Log::Error("[VirtualList] createRow returned no row");
          return;
        }
        if (row->parent() != &content->gameObject()) row->SetParent(&content->gameObject());
      } else {
        return;
      }
      // Recorded before binding, so RowFor() already finds the row while bindRow runs.
      rows_[i] = row;
      if (bindRow) bindRow(*row, i);
    }
    auto* rt = row->GetComponent<RectTransform>();
    if (!rt) rt = row->AddComponent<RectTransform>();
    // Placement is redone for kept rows too, so a changed item size or padding takes effect on the
    // next pass.
    const float at = paddingStart + static_cast<float>(i) * Stride();
    rt->pivot = {0, 0};
    if (h) {
      rt->anchorMin = {0, 0};
      rt->anchorMax = {0, 1};
      rt->sizeDelta = {itemSize, 0};
      rt->SetAnchoredPosition({at, 0});
    } else {
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 0};
      rt->sizeDelta = {0, itemSize};
      rt->SetAnchoredPosition({0, at});
    }
  }
}

// Brings the point at itemPivot along the item to the point at viewportOffset along the viewport,
// both as fractions. With stride 50, item size 40, no padding and both at 0.5, item 20 has its
// point at 1020; in a viewport of 400 starting at 0 the content must start at 200 - 1020 = -820.
void VirtualList::ScrollTo(int index, float seconds, float itemPivot, float viewportOffset) {
  ScrollRect* s = Scroll();
  if (!s || !s->content || count_ == 0) return;
  index = std::clamp(index, 0, count_ - 1);
  // Content size must be current before its rectangle is read.
  ApplyLayout();
  const RectF v = s->ViewportRect(), c = s->ContentRect();
  const bool h = Horizontal();
  const float itemPoint =
      paddingStart + static_cast<float>(index) * Stride() + itemSize * itemPivot;
  Vec2 pos = s->ContentPosition();
  if (h) {
    pos.x += (v.x + v.w * viewportOffset - itemPoint) - c.x;
  } else {
    pos.y += (v.y + v.h * viewportOffset - itemPoint) - c.y;
  }
  s->AnimateTo(pos, seconds);
}

}  // namespace engine

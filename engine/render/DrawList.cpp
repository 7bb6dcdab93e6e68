/*
 * Works out which pixels must be redrawn between two frames and which commands matter for them.
 * DiffCommands trims what both lists share at their ends, searches the middle for the fewest edits
 * and passes the changed bounds to Damage, which keeps a short list of separate rectangles.
 * IncludeUncuttable can then widen those, and FindVisible and LastOpaqueOver use opaque areas to
 * tell what lies hidden. The comparison relies on commands being byte-equal, so they must start
 * from DrawCommand::Make.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

PixelRect PixelRect::Intersect(const PixelRect& o) const {
  const int l = std::max(x, o.x), t = std::max(y, o.y);
  const int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
  // Rectangles that do not meet would give a negative size; the floor of 0 makes the result empty
  // instead.
  return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

PixelRect PixelRect::Union(const PixelRect& o) const {
  // An empty rectangle still has a position, which would stretch the union towards it if it were
  // not skipped.
  if (Empty()) return o;
  if (o.Empty()) return *this;
  const int l = std::min(x, o.x), t = std::min(y, o.y);
  const int r = std::max(Right(), o.Right()), b = std::max(Bottom(), o.Bottom());
  return {l, t, r - l, b - t};
}

PixelRect EnclosingPixels(const RectF& r, int margin) {
  // Written as a negation so that a NaN size also counts as empty. The margin does not turn an
  // empty shape into a visible one.
  if (!(r.w > 0) || !(r.h > 0)) return {};
  // Far outside any frame: clamp before converting, so huge or broken values stay defined.
  constexpr float kLimit = 1 << 24;
  const float l = std::clamp(std::floor(r.x), -kLimit, kLimit);
  const float t = std::clamp(std::floor(r.y), -kLimit, kLimit);
  const float rt = std::clamp(std::ceil(r.Right()), -kLimit, kLimit);
  const float b = std::clamp(std::ceil(r.Bottom()), -kLimit, kLimit);
  // With x = 1.2, w = 2.5 and margin 1, the edges 1.2 and 3.7 round out to 1 and 4, giving x = 0
  // and a width of 5.
  const int x = static_cast<int>(l) - margin, y = static_cast<int>(t) - margin;
  return {x, y, static_cast<int>(rt) + margin - x, static_cast<int>(b) + margin - y};
}

DrawCommand DrawCommand::Make(Op op) {
  DrawCommand c;
  // This also wipes the members' default values, so colours start as transparent black, not white.
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  c.op = op;
  return c;
}

bool DrawCommand::SameAs(const DrawCommand& o) const {
  // Values that are equal but stored differently, such as 0.0 and -0.0, count as a change. That
  // costs a redraw but never leaves stale pixels.
  return std::memcmp(static_cast<const void*>(this), static_cast<const void*>(&o), sizeof o) == 0;
}

long long Damage::Area() const {
  long long area = 0;
  // Add leaves the rectangles apart from each other, so the plain sum counts no pixel twice.
  for (const auto& r : rects_) area += r.Area();
  return area;
}

void Damage::SetAll(const PixelRect& frame) {
  rects_.clear();
  if (!frame.Empty()) rects_.push_back(frame);
}

void Damage::ClipTo(const PixelRect& frame) {
  for (auto& r : rects_) r = r.Intersect(frame);
  std::erase_if(rects_, [](const PixelRect& r) { return r.Empty(); });
}

void Damage::Add(const PixelRect& r) {
  if (r.Empty()) return;
  for (const auto& existing : rects_) {
    if (existing.Contains(r)) return;
  }
  rects_.push_back(r);
  MergeOverlaps();
}

void Damage::MergeOverlaps() {
  // Overlapping or touching rectangles become one (a pixel is never drawn twice in a frame).
  auto touching = [](const PixelRect& a, const PixelRect& b) {
    // The comparisons include equality, so rectangles that merely share an edge, such as 0 to 10
    // and 10 to 20, are joined as well.
    return a.x <= b.Right() && b.x <= a.Right() && a.y <= b.Bottom() && b.y <= a.Bottom();
  };
  bool merged = true;
  // The scan starts over after each merge because the larger union may reach rectangles already
  // passed. Each merge removes one rectangle, so the loop ends.
  while (merged) {
    merged = false;
    for (size_t i = 0; i < rects_.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects_.size(); ++j) {
        if (touching(rects_[i], rects_[j])) {
          rects_[i] = rects_[i].Union(rects_[j]);
          rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
    if (!merged && rects_.size() > kMaxRects) {
      size_t bi = 0, bj = 1;
      long long best = std::numeric_limits<long long>::max();
      for (size_t i = 0; i < rects_.size(); ++i) {
        for (size_t j = i + 1; j < rects_.size(); ++j) {
          // Waste is the area the union adds that neither rectangle needed. Two 10 by 10 squares
          // side by side with a gap of 10 have a union of 300, so they waste 100.
          const long long waste =
              rects_[i].Union(rects_[j]).Area() - rects_[i].Area() - rects_[j].Area();
          if (waste < best) {
            best = waste;
            bi = i;
            bj = j;
          }
        }
      }
      rects_[bi] = rects_[bi].Union(rects_[bj]);
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bj));
      // The forced union may now overlap others, so another pass is needed even when the count is
      // within the limit.
      merged = true;
    }
  }
}

void Damage::IncludeUncuttable(const std::vector<DrawCommand>& commands) {
  bool grown = !rects_.empty();
  // Growing over one picture can bring the rectangle onto another that was already checked, so the
  // passes repeat until nothing changes.
  while (grown) {
    grown = false;
    for (auto& r : rects_) {
      for (const auto& c : commands) {
        if (c.scaledCopy && c.bounds.Intersects(r) && !r.Contains(c.bounds)) {
          r = r.Union(c.bounds);
          grown = true;
        }
      }
    }
    // Merging erases entries, so it has to wait until the loop over rects_ is done.
    if (grown) MergeOverlaps();
  }
}

void FindVisible(const std::vector<DrawCommand>& commands, std::vector<uint8_t>& visible) {
  // Walking back from the top, the larger opaque areas seen so far hide what lies under them.
  constexpr size_t kMaxOccluders = 24;
  constexpr long long kMinOccluderArea = 1024;
  std::vector<PixelRect> occluders;
  visible.assign(commands.size(), 1);
  for (size_t i = commands.size(); i-- > 0;) {
    const DrawCommand& c = commands[i];
    // One occluder must cover the bounds alone. A command hidden only by several together stays
    // marked visible, which costs drawing time but not correctness.
    if (std::any_of(occluders.begin(), occluders.end(),
                    [&](const PixelRect& o) { return o.Contains(c.bounds); })) {
      visible[i] = 0;
      continue;
    }
    for (const PixelRect& o : c.opaque) {
      // Areas under 1024 pixels, such as 31 by 31, rarely hide much and would lengthen the test
      // for every command below.
      if (o.Area() < kMinOccluderArea) continue;
      occluders.push_back(o);
      if (occluders.size() > kMaxOccluders) {
        auto smallest = std::min_element(
            occluders.begin(), occluders.end(),
            [](const PixelRect& a, const PixelRect& b) { return a.Area() < b.Area(); });
        // Dropping an occluder can only leave more commands visible, and the smallest is the least
        // likely to be missed.
        occluders.erase(smallest);
      }
    }
  }
}

int LastOpaqueOver(const std::vector<DrawCommand>& commands, const PixelRect& area) {
  for (size_t i = commands.size(); i-- > 0;) {
    for (const PixelRect& o : commands[i].opaque) {
      if (!o.Empty() && o.Contains(area)) return static_cast<int>(i);
    }
  }
  return -1;
}

namespace {

// Marks as changed the commands outside the longest common subsequence of a[0, n) and
// b[0, m) (Myers' O((n + m) d) search). False when more than maxEdits edits would be needed.
bool MarkEdits(const DrawCommand* a, int n, const DrawCommand* b, int m, int maxEdits,
               Damage& damage) {
  const int limit = std::min(maxEdits, n + m);
  // Diagonal k = x - y runs from -limit to limit and its neighbours are read too, so the table has
  // one extra slot at each end. A limit of 256 gives offset 257 and 515 entries.
  const int offset = limit + 1;
  std::vector<int> v(static_cast<size_t>(2 * offset + 1), 0);
  std::vector<std::vector<int>> trace;
  int found = -1;
  for (int d = 0; d <= limit && found < 0; ++d) {
    // The table is saved as it stood before round d, since the walk back needs the positions
    // reached with d - 1 edits. Memory grows with the rounds: at most 257 copies of 515 ints at a
    // limit of 256.
    trace.push_back(v);
    for (int k = -d; k <= d; k += 2) {
      const size_t ki = static_cast<size_t>(k + offset);
      // Each diagonal is entered from the neighbour that got further: from k + 1 by taking a
      // command of b, x unchanged, or from k - 1 by skipping one of a. In round 0 this reads the
      // zero stored at k = 1, so the search starts at x = 0.
      int x = (k == -d || (k != d && v[ki - 1] < v[ki + 1])) ? v[ki + 1] : v[ki - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[x].SameAs(b[y])) {
        ++x;
        ++y;
      }
      v[ki] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  if (found < 0) return false;
  // Walk back from the end: each step of d past the first is one command only one list has.
  int x = n, y = m;
  for (int d = found; d > 0; --d) {
    const std::vector<int>& prev = trace[static_cast<size_t>(d)];
    const int k = x - y;
    const size_t ki = static_cast<size_t>(k + offset);
    // This must repeat the forward choice exactly, ties included, or the walk would follow a path
    // that was never taken.
    const bool down = k == -d || (k != d && prev[ki - 1] < prev[ki + 1]);
    const int prevK = down ? k + 1 : k - 1;
    const int prevX = prev[static_cast<size_t>(prevK + offset)];
    const int prevY = prevX - prevK;
    if (down) {
      damage.Add(b[prevY].bounds);  // only in the new list
    } else {
      damage.Add(a[prevX].bounds);  // only in the old list
    }
    // Shared commands between the two positions are jumped over here and add no damage.
    x = prevX;
    y = prevY;
  }
  return true;
}

}  // namespace

void DiffCommands(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& after,
                  Damage& damage, int maxEdits) {
  size_t start = 0;
  while (start < before.size() && start < after.size() && before[start].SameAs(after[start])) {
    ++start;
  }
  size_t endA = before.size(), endB = after.size();
  // Stopping at start keeps a command from being matched twice. For A A against A, the prefix
  // takes one A and the other is left as the single change.
  while (endA > start && endB > start && before[endA - 1].SameAs(after[endB - 1])) {
    --endA;
    --endB;
  }
  const int n = static_cast<int>(endA - start), m = static_cast<int>(endB - start);
  if (n == 0 && m == 0) return;
  // For A B C against A C, the trimming leaves only B; the search finds it with one edit and adds
  // its bounds.
  if (MarkEdits(before.data() + start, n, after.data() + start, m, maxEdits, damage)) return;
  if (n == m) {
    // Too different for the search: pair the commands place by place instead.
    for (size_t i = start; i < endA; ++i) {
      if (!before[i].SameAs(after[i])) {
        damage.Add(before[i].bounds);
        damage.Add(after[i].bounds);
      }
    }
    return;
  }
  // With different lengths there is no pairing by place, so everything between the shared ends is
  // added from both lists: the old bounds to clear, the new ones to draw.
  for (size_t i = start; i < endA; ++i) damage.Add(before[i].bounds);
  for (size_t i = start; i < endB; ++i) damage.Add(after[i].bounds);
}

}  // namespace engine

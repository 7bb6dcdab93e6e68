#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/render/Transform2D.h"

namespace engine {

// The smallest pixel rectangle holding `r` (in frame pixels), grown by `margin` pixels.
PixelRect EnclosingPixels(const RectF& r, int margin = 0);

// One drawing primitive as the renderer was asked for it, with the transform, clip and
// opacity that applied. Everything its pixels depend on is in the plain fields, so two
// commands draw the same pixels exactly when their bytes are equal. Commands are made with
// Make() (all bytes zeroed first, padding included).
struct DrawCommand {
  enum class Op : uint8_t {
    FillRect,
    FillRoundedRect,
    StrokeRoundedRect,
    FillEllipse,
    StrokeEllipse,
    Line,
    Radial,
    Texture,
  };

  Op op;
  uint8_t gradient;   // Paint's gradient
  uint8_t flip;       // Texture
  uint8_t clockwise;  // Radial
  uint8_t hasClip;
  uint8_t hasSource;   // Texture: `source` is set
  uint8_t scaledCopy;  // Texture: drawn resampled (its pixels depend on where a clip cuts it)
  uint8_t unused = 0;
  int32_t blendMode;  // Texture: the picture's blend mode when it was drawn
  RectF rect;         // the shape, the picture's destination, or a line's ends (x, y) to (w, h)
  RectF source;       // Texture: part of the picture
  float radius;       // rounded corners
  float width;        // strokes and lines
  float radialAmount;
  float radialStart;
  float radialInner;
  float alpha;
  Color color;       // paint colour or picture tint
  Color to;          // gradient end
  uint64_t texture;  // Texture::Id() of a picture or textured paint (0: none)
  Transform2D transform;
  RectF clip;        // in frame pixels, when hasClip
  PixelRect bounds;  // frame pixels the command may touch (transform, clip and rims applied)
  // Frame pixels it covers with opaque colour whatever lies below (none when empty).
  PixelRect opaque[2];

  static DrawCommand Make(Op op);
  bool SameAs(const DrawCommand& o) const;
};

// The pixel rectangles where two frames' command lists differ, found from the longest run of
// commands both lists share in order: every pixel outside them is touched by the same
// commands, in the same order, in both frames, so it is already right on screen.
class Damage {
 public:
  // At most this many rectangles; more are merged (the pair whose union wastes least first).
  static constexpr size_t kMaxRects = 8;

  const std::vector<PixelRect>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  long long Area() const;
  void Clear() { rects_.clear(); }
  // Adds a rectangle (clipped to nothing when empty), merging it with those it overlaps.
  void Add(const PixelRect& r);
  // The whole of `frame`.
  void SetAll(const PixelRect& frame);
  // Cuts every rectangle to `frame` (dropping those outside it).
  void ClipTo(const PixelRect& frame);
  // Grows every rectangle over the whole bounds of each command in `commands` that must not
  // be cut by a redraw's edge (resampled pictures: a cut one samples differently), until no
  // such command straddles a rectangle's edge.
  void IncludeUncuttable(const std::vector<DrawCommand>& commands);

 private:
  void MergeOverlaps();
  std::vector<PixelRect> rects_;
};

// The commands of `commands` that show in the frame: those whose bounds no later command
// covers opaquely (marked 1 in `visible`).
void FindVisible(const std::vector<DrawCommand>& commands, std::vector<uint8_t>& visible);
// The last command (index) that covers all of `area` opaquely; -1 when none does.
int LastOpaqueOver(const std::vector<DrawCommand>& commands, const PixelRect& area);

// Adds to `damage` the bounds of every command of `before` and `after` outside their longest
// shared ordered run. `maxEdits` bounds the work on lists that share little: beyond it every
// command between the common start and end counts as changed.
void DiffCommands(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& after,
                  Damage& damage, int maxEdits = 256);

}  // namespace engine

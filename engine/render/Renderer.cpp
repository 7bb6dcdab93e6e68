/*
 * Draws 2D shapes and pictures through SDL, at once or from a recorded list. After BeginFrame,
 * draw calls become DrawCommands that carry their transform, clip, alpha and pixel bounds.
 * EndFrame compares the list with that of the previous frame and replays the damaged areas through
 * the Raster functions into a frame texture that keeps its contents. EndRecording, DrawRows and
 * FinishRows instead paint the list in bands of rows, without a comparison. Outside a recording,
 * draw calls go straight to the Raster functions, which read the tops of the same transform, clip
 * and alpha stacks.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/ImageFile.h"

namespace engine {

// Has no members of its own, so a vector of these can be handed to SDL_RenderGeometry as an array
// of SDL_Vertex.
struct Renderer::Vertex : SDL_Vertex {};

// One outline point and the direction in which the rim pushes it. The direction need not have
// length one: square corners use (-1, -1) and the like, so that a push by d moves both adjoining
// sides out by exactly d.
struct Renderer::PathPoint {
  PointF p;
  PointF n;  // outward direction; p + n * d is the outline moved out by d
};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFringe = 0.5f;  // half the width of the anti-aliasing rim, in frame pixels

// The scale belongs to b alone: the result is a + b * s, and a negative s moves against b.
PointF Add(PointF a, PointF b, float s) {
  return {a.x + b.x * s, a.y + b.y * s};
}

// A zero vector comes back as zero instead of being divided by zero; DrawLine uses this to
// recognise a line without length.
PointF Normalized(PointF v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  return len > 0 ? PointF{v.x / len, v.y / len} : PointF{0, 0};
}

SDL_Color ToSdl(Color c) {
  return {c.r, c.g, c.b, c.a};
}

// Number of straight pieces for an arc that makes up turnFraction of a full turn. A full circle
// gets radius * 0.9 + 12 pieces, held between 16 and 160: radius 25 gives 22 + 12 = 34, and a
// quarter turn of it ceil(8.5) = 9. However short the arc, there are at least two. The radius is
// in the shape's own units, before the transform.
int ArcSegments(float radius, float turnFraction) {
  const int full = std::clamp(static_cast<int>(radius * 0.9f) + 12, 16, 160);
  return std::max(2, static_cast<int>(std::ceil(static_cast<float>(full) * turnFraction)));
}

// The upright rectangle in frame pixels that holds `rect` once `t` has moved it.
RectF TransformedBounds(const Transform2D& t, const RectF& rect) {
  // All four corners are needed, because a rotation can make any of them the outermost; two
  // opposite ones would do only for an upright transform.
  const PointF corners[4] = {t.Apply({rect.x, rect.y}), t.Apply({rect.Right(), rect.y}),
                             t.Apply({rect.x, rect.Bottom()}),
                             t.Apply({rect.Right(), rect.Bottom()})};
  float l = corners[0].x, r = l, top = corners[0].y, b = top;
  for (const auto& c : corners) {
    l = std::min(l, c.x);
    r = std::max(r, c.x);
    top = std::min(top, c.y);
    b = std::max(b, c.y);
  }
  return {l, top, r - l, b - top};
}

}  // namespace

namespace {

// The longest run of true values: [first, first + length).
std::pair<int, int> LongestRun(const std::vector<uint8_t>& ok) {
  int bestStart = 0, bestLength = 0, start = 0;
  // Runs one step past the end, so that a run reaching the last element is closed like the others.
  // For {1, 1, 0, 1, 1, 1} the run at 0 has length 2, and the one at 3 is closed at i = 6 with
  // length 3.
  for (int i = 0; i <= static_cast<int>(ok.size()); ++i) {
    if (i < static_cast<int>(ok.size()) && ok[static_cast<size_t>(i)]) continue;
    // Strictly longer, so the first of several equal runs wins; without a true value the length
    // stays 0.
    if (i - start > bestLength) {
      bestStart = start;
      bestLength = i - start;
    }
    start = i + 1;
  }
  return {bestStart, bestLength};
}

// Where a picture is fully opaque: its longest band of opaque rows and of opaque columns.
void OpaqueBands(SDL_Surface* surface, PixelRect& rows, PixelRect& columns) {
  rows = columns = {};
  if (!surface || surface->w <= 0 || surface->h <= 0) return;
  const SDL_PixelFormat* f = surface->format;
  // No alpha mask means no alpha channel, so the whole picture counts as opaque. Indexed pictures
  // have no mask either, but their palette can hold alpha, which is why they are kept out of this
  // case.
  if (f->Amask == 0 && !SDL_ISPIXELFORMAT_INDEXED(f->format) && f->BytesPerPixel >= 2) {
    rows = columns = {0, 0, surface->w, surface->h};
    return;
  }
  // Other layouts are not examined and keep empty bands. That is the cautious answer: a picture
  // not known to be opaque hides nothing when it is blended.
  if (f->BytesPerPixel != 4 || f->Amask == 0) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // The pixels of each row and of each column ANDed together: opaque where the alpha bits
  // survive. Branch-free, so the loop runs several pixels at a time.
  std::vector<uint8_t> rowOk(static_cast<size_t>(surface->h), 1);
  // All bits set is the neutral value for AND. A column keeps its full alpha mask only if each
  // pixel in it has all the alpha bits, that is, the highest alpha value.
  std::vector<Uint32> columnBits(static_cast<size_t>(surface->w), ~Uint32{0});
  const size_t width = static_cast<size_t>(surface->w);
  for (int y = 0; y < surface->h; ++y) {
    // Rows are found by pitch, which counts bytes and can be larger than width * 4.
    const auto* line = reinterpret_cast<const Uint32*>(
        static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch);
    Uint32 rowBits = ~Uint32{0};
    Uint32* bits = columnBits.data();
    for (size_t x = 0; x < width; ++x) {
      rowBits &= line[x];
      bits[x] &= line[x];
    }
    rowOk[static_cast<size_t>(y)] = (rowBits & f->Amask) == f->Amask;
  }
  std::vector<uint8_t> columnOk(width);
  for (size_t x = 0; x < width; ++x) columnOk[x] = (columnBits[x] & f->Amask) == f->Amask;
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const auto [y0, h] = LongestRun(rowOk);
  const auto [x0, w] = LongestRun(columnOk);
  // A band of rows spans the full width and a band of columns the full height, so either is a
  // rectangle without a translucent pixel. A picture with soft left and right edges has a band of
  // columns but none of rows.
  if (h > 0) rows = {0, y0, surface->w, h};
  if (w > 0) columns = {x0, 0, w, surface->h};
}

}  // namespace

Renderer::Renderer() = default;

// The caches let go of their textures first, while the SDL renderer those belong to still exists.
// The frame goes before the renderer, and the surface last, because the software renderer was made
// on it. An accelerated renderer has no surface.
Renderer::~Renderer() {
  fileTextures_.clear();
  uploaded_.clear();
  resized_.clear();
  ellipses_.clear();
  masked_.clear();
  corners_.clear();
  alive_.reset();  // textures still held elsewhere become empty shells
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

// Frees SDL's thread-local storage of the calling thread, so it has to be called on the very
// thread that is done with SDL.
void Renderer::ReleaseThreadState() {
  SDL_TLSCleanup();
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, float viewScale) {
  // The scale test is written as a negation so that NaN is refused together with zero and negative
  // values.
  if (width <= 0 || height <= 0 || !(viewScale > 0)) {
    Log::Errorf("[Renderer] Bad frame size {} x {} at {}", width, height, viewScale);
    return nullptr;
  }
  // The renderer draws into a frame texture of its own, so the surface it is made on is never
  // drawn into and can stay tiny; a resize then replaces the frame and keeps every picture.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    Log::Errorf("[Renderer] Cannot create the frame: {}", SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  if (!sdl) {
    Log::Errorf("[Renderer] Cannot create a software renderer: {}", SDL_GetError());
    SDL_FreeSurface(surface);
    return nullptr;
  }
  std::unique_ptr<Renderer> renderer(new Renderer());  // private constructor: factory only
  if (!renderer->Init(sdl, surface, width, height, viewScale)) return nullptr;
  return renderer;
}

std::unique_ptr<Renderer> Renderer::CreateAccelerated(SDL_Window* window) {
  // SDL looks at this hint when a texture is created, so it is set before the first one is made;
  // "1" asks for linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Renderer* sdl =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!sdl) {
    Log::Debugf("[Renderer] No accelerated renderer: {}", SDL_GetError());
    return nullptr;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl, &w, &h);
  std::unique_ptr<Renderer> renderer(new Renderer());
  // A size that could not be read stays 0. Raising it to 1 gives a tiny frame where Resize would
  // refuse one without pixels.
  if (!renderer->Init(sdl, nullptr, std::max(w, 1), std::max(h, 1), 1.0f)) return nullptr;
  return renderer;
}

// Takes ownership of both handles before anything can fail, so the destructor frees them whatever
// the result and the factories need no cleanup after this call. The backend name is kept because
// FillEllipseFromMask and ResizedCopy do their work only when it is "software".
bool Renderer::Init(SDL_Renderer* renderer, SDL_Surface* surface, int width, int height,
                    float viewScale) {
  renderer_ = renderer;
  surface_ = surface;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) backendName_ = info.name;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (!Resize(width, height, viewScale)) return false;
  Log::Debugf("[Renderer] {} renderer, frame {} x {}", backendName_, width, height);
  return true;
}

// The new frame texture is created and selected as the target before the old one is destroyed. On
// failure the old frame, its size and its scale therefore stay in force and drawing goes on into
// it. After success the contents are new and the next EndFrame repaints everything.
bool Renderer::Resize(int width, int height, float viewScale) {
  if (width <= 0 || height <= 0 || !(viewScale > 0)) return false;
  // The same size in pixels keeps the texture and what is on it. Another view scale moves
  // everything, so the old list can no longer serve for comparison.
  if (frame_ && width == width_ && height == height_) {
    if (viewScale != viewScale_) previousValid_ = false;
    viewScale_ = viewScale;
    ResetStacks();
    return true;
  }
  SDL_Texture* frame = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, width, height);
  if (!frame || SDL_SetRenderTarget(renderer_, frame) != 0) {
    Log::Errorf("[Renderer] Cannot create the frame texture: {}", SDL_GetError());
    if (frame) SDL_DestroyTexture(frame);
    if (frame_) SDL_SetRenderTarget(renderer_, frame_);
    return false;
  }
  // Without blending, a copy of the frame replaces what lies under it, whatever alpha the frame's
  // pixels hold.
  SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = frame;
  width_ = width;
  height_ = height;
  viewScale_ = viewScale;
  // The new texture holds nothing of the last frame, so redrawing only the differences would leave
  // the rest unpainted.
  previousValid_ = false;
  previous_.clear();
  ResetStacks();
  return true;
}

Transform2D Renderer::BaseTransform() const {
  return viewScale_ == 1.0f ? Transform2D{} : Transform2D::Scale(viewScale_, viewScale_);
}

// Leaves exactly one entry on each stack: the view scale, no clip and full alpha. The pop
// functions refuse to take this last entry away, so back() has something to return. Dropping
// redrawClip_ also lifts the limit that ReplayArea set.
void Renderer::ResetStacks() {
  transforms_.assign(1, BaseTransform());
  clips_.assign(1, std::nullopt);
  alphas_.assign(1, 1.0f);
  redrawClip_.reset();
  ApplyClip();
}

float Renderer::Fringe() const {
  const Transform2D& t = transforms_.back();
  const float scale = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
  return scale > 1e-6f ? kFringe / scale : kFringe;
}

// Starts a recording; the frame is not painted again until EndFrame or DrawRows. Commands of a
// recording that was never ended are dropped, and DrawRows has no effect until EndRecording sets
// banded_ again.
void Renderer::BeginFrame(Color clear) {
  ResetStacks();
  clear_ = clear;
  commands_.clear();
  commandTextures_.clear();
  recording_ = true;
  banded_ = false;
}

// Ends the recording and sifts it. Visible commands and their textures move in drawing order into
// shown_ and shownTextures_, which run in parallel: index i means the same command in both, and
// the replay depends on that.
void Renderer::StopRecording() {
  recording_ = false;
  ResetStacks();
  damage_.Clear();
  // What lies wholly under something opaque drawn later cannot show: it is left out, from the
  // comparison (its changes are not seen) and from the drawing.
  FindVisible(commands_, visible_);
  shown_.clear();
  shownTextures_.clear();
  for (size_t i = 0; i < commands_.size(); ++i) {
    if (!visible_[i]) continue;
    shown_.push_back(commands_[i]);
    // Moved, not copied: from here on shownTextures_ holds the texture, and FinishReplay lets it
    // go after the drawing.
    shownTextures_.push_back(std::move(commandTextures_[i]));
  }
}

// Repaints one area of the frame from shown_. While redrawClip_ is set, ApplyClip cuts each
// command to the area, so a command reaching beyond it does not blend a second time over pixels
// that are to stay. replaying_ tells Record and DrawTexture that drawing now belongs to the replay
// and must not make the previous list invalid.
void Renderer::ReplayArea(const PixelRect& r) {
  const PixelRect whole{0, 0, width_, height_};
  const PixelRect area = r.Intersect(whole);
  if (area.Empty()) return;
  replaying_ = true;
  const bool all = area == whole;
  redrawClip_ = all ? std::nullopt : std::optional<PixelRect>(area);
  // Drawing starts at the last command that covers the whole area opaquely (nothing under
  // it shows); with none, the area is cleared first.
  const int top = LastOpaqueOver(shown_, area);
  if (top < 0) {
    transforms_.back() = Transform2D{};
    clips_.back() = std::nullopt;
    ApplyClip();
    // With blending off the clear colour replaces the old pixels, alpha included, even when it is
    // translucent itself.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    // SDL_RenderClear ignores the clip rectangle, so it serves only for the whole frame; a part is
    // filled as a rectangle.
    if (all) {
      SDL_RenderClear(renderer_);
    } else {
      const SDL_Rect fill{area.x, area.y, area.w, area.h};
      SDL_RenderFillRect(renderer_, &fill);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  for (size_t i = static_cast<size_t>(std::max(top, 0)); i < shown_.size(); ++i) {
    // The bounds were worked out while recording, with room for the rim, so a command that misses
    // the area there has no pixel in it.
    if (all || shown_[i].bounds.Intersects(area)) Replay(shown_[i], shownTextures_[i].get());
  }
  replaying_ = false;
  ResetStacks();
  // SDL may queue drawing; the flush hands the queue over now instead of at some later call.
  SDL_RenderFlush(renderer_);
}

// Makes the list just shown the one the next EndFrame compares with. The swap hands the old list's
// storage to shown_ for reuse. previous_ keeps texture ids but no textures, so comparing does not
// keep pictures alive.
void Renderer::FinishReplay() {
  previous_.swap(shown_);
  commands_.clear();
  commandTextures_.clear();
  shown_.clear();
  shownTextures_.clear();  // the pictures drawn may go now
  previousClear_ = clear_;
  previousValid_ = true;
}

// Finishes a recorded frame: sift, find the damage, repaint it, keep the list. Damage whose area
// is above six tenths of the frame, which is 552,960 of the 921,600 pixels at 720 x 1280, is
// widened to the whole frame. The reference returned points at a member that later calls change.
// Without a running recording nothing is painted and the damage comes back empty.
const Damage& Renderer::EndFrame(Redraw redraw) {
  if (!recording_) {
    ResetStacks();
    damage_.Clear();
    return damage_;
  }
  StopRecording();
  const PixelRect whole{0, 0, width_, height_};
  // Without a valid previous list there is nothing to compare with, and a new clear colour changes
  // pixels that no command touches; both call for the whole frame.
  if (redraw == Redraw::All || !previousValid_ || !(clear_ == previousClear_)) {
    damage_.SetAll(whole);
  } else {
    DiffCommands(previous_, shown_, damage_);
    damage_.ClipTo(whole);
    damage_.IncludeUncuttable(shown_);
    // Past most of the frame, one whole redraw costs less than many pieces.
    if (damage_.Area() * 10 > whole.Area() * 6) damage_.SetAll(whole);
  }
  // Pixels outside these rectangles are left from the last frame, which works because the frame
  // texture is not cleared in between.
  for (const PixelRect& r : damage_.Rects()) ReplayArea(r);
  FinishReplay();
  return damage_;
}

// The other way to end a recording: the list is sifted but neither compared nor painted. The order
// is BeginFrame, the draw calls, EndRecording, DrawRows from the top down, then FinishRows.
void Renderer::EndRecording() {
  if (recording_) {
    StopRecording();
    banded_ = true;
  }
}

// Paints the rows from top up to, but not including, bottom and returns the row where the next
// call should go on, which may lie below the one asked for. With a scaled picture on rows 80 to
// 140, a request for 0 to 100 paints to 140 and returns 140. Both ends are held inside the frame
// first.
int Renderer::DrawRows(int top, int bottom) {
  if (!banded_) return bottom;
  top = std::clamp(top, 0, height_);
  bottom = std::clamp(bottom, top, height_);
  // A resampled picture samples differently where a clip cuts it: the rows reach past the
  // bottom of any that the cut would go through.
  for (bool moved = true; moved;) {
    // Lowering the edge can bring it into another scaled picture, so the list is walked until a
    // pass changes nothing. Pictures on 80 to 140 and 130 to 200 take an edge at 100 to 140 and
    // then to 200, whatever their order. The edge only moves down and stops at the frame's height,
    // so the loop ends.
    moved = false;
    for (const DrawCommand& c : shown_) {
      if (!c.scaledCopy || c.bounds.Empty()) continue;
      const int end = c.bounds.y + c.bounds.h;
      if (c.bounds.y < bottom && bottom < end) {
        bottom = std::min(end, height_);
        moved = true;
      }
    }
  }
  ReplayArea({0, top, width_, bottom - top});
  return bottom;
}

// Declares the list to be what the frame now shows, so the bands must have covered all rows by
// then; the next EndFrame repaints only what differs from it.
void Renderer::FinishRows() {
  if (!banded_) return;
  banded_ = false;
  FinishReplay();
}

// Adds a draw call to the list with the transform, clip and alpha now in force. True means that
// the caller is done; false means that nothing is being recorded and the caller has to rasterise
// at once. pad widens the shape, in local units, by what a stroke adds outside its outline.
bool Renderer::Record(DrawCommand command, const Texture* texture, float pad) {
  if (!recording_) {
    // Drawn straight into the frame: what the last frame's list says is no longer on it.
    if (!replaying_) previousValid_ = false;
    return false;
  }
  const Transform2D& t = transforms_.back();
  const auto& clip = clips_.back();
  command.transform = t;
  command.alpha = alphas_.back();
  if (clip) {
    command.hasClip = 1;
    command.clip = *clip;
  }
  RectF local = command.rect;
  // A line keeps its end points in rect, the second one in w and h, so the box has to be built
  // from them. From (10, 50) to (30, 20) it is x 10, y 20, w 20, h 30.
  if (command.op == DrawCommand::Op::Line) {
    local = {std::min(command.rect.x, command.rect.w), std::min(command.rect.y, command.rect.h),
             std::fabs(command.rect.w - command.rect.x),
             std::fabs(command.rect.h - command.rect.y)};
  }
  local = {local.x - pad, local.y - pad, local.w + 2 * pad, local.h + 2 * pad};
  // Two pixels more than the shape: its anti-aliased rim and the rounding of its corners.
  PixelRect bounds = EnclosingPixels(TransformedBounds(t, local), 2);
  if (clip) {
    // Edges are rounded to pixels just as in ApplyClip, so that the bounds match what SDL lets
    // through: 10.5 becomes 11 and 20.4 becomes 20.
    const int cl = static_cast<int>(std::floor(clip->x + 0.5f));
    const int ct = static_cast<int>(std::floor(clip->y + 0.5f));
    const int cr = static_cast<int>(std::floor(clip->Right() + 0.5f));
    const int cb = static_cast<int>(std::floor(clip->Bottom() + 0.5f));
    bounds = bounds.Intersect({cl, ct, cr - cl, cb - ct});
  }
  bounds = bounds.Intersect({0, 0, width_, height_});
  // Still true, since false would make the caller draw immediately in the middle of a recording.
  if (bounds.Empty()) return true;  // draws nothing in this frame
  command.bounds = bounds;
  std::shared_ptr<const Texture> held;
  if (texture) {
    // The command itself carries only the id, which is what a comparison can use. The pointer to
    // draw with goes into commandTextures_ at the same index; should it be empty, Replay skips the
    // command.
    command.texture = texture->Id();
    held = texture->Holder();
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // The blend mode is a setting of the SDL texture and may be changed before the replay, so its
    // value at the time of the call is noted with the command.
    if (texture->Native()) SDL_GetTextureBlendMode(texture->Native(), &blend);
    command.blendMode = static_cast<int32_t>(blend);
  }
  FindOpaqueAreas(command, texture);
  commands_.push_back(command);
  commandTextures_.push_back(std::move(held));
  return true;
}

// Notes up to two rectangles of frame pixels that the command covers opaquely, so that what lies
// under them need not be drawn. A rectangle too small costs some drawing, but one too large would
// drop commands that should show; doubtful cases therefore get none. Two are kept because a
// rounded shape or a picture may be opaque in a wide band and in a tall one.
void Renderer::FindOpaqueAreas(DrawCommand& c, const Texture* texture) const {
  const Transform2D& t = c.transform;
  // A rotated shape does not fill an upright rectangle to its corners, and with alpha below 1 the
  // layer beneath shows through.
  if (!t.IsAxisAligned() || c.alpha < 1) return;
  PixelRect limit{0, 0, width_, height_};
  if (c.hasClip) {
    const int l = static_cast<int>(std::floor(c.clip.x + 0.5f));
    const int top = static_cast<int>(std::floor(c.clip.y + 0.5f));
    const int r = static_cast<int>(std::floor(c.clip.Right() + 0.5f));
    const int b = static_cast<int>(std::floor(c.clip.Bottom() + 0.5f));
    limit = limit.Intersect({l, top, r - l, b - top});
  }
  // The whole pixels inside a local rectangle, one more pixel in for edges and rounding.
  auto inside = [&](const RectF& local) -> PixelRect {
    if (local.Empty()) return {};
    const PointF a = t.Apply({local.x, local.y}), b = t.Apply({local.Right(), local.Bottom()});
    // A span from 10.3 to 20.7 gives ceil + 1 = 12 and floor - 1 = 19, which leaves out pixels
    // that the rim or a later rounding may cover only in part. min and max put the corners in
    // order after a mirroring transform.
    const int l = static_cast<int>(std::ceil(std::min(a.x, b.x))) + 1;
    const int top = static_cast<int>(std::ceil(std::min(a.y, b.y))) + 1;
    const int r = static_cast<int>(std::floor(std::max(a.x, b.x))) - 1;
    const int bottom = static_cast<int>(std::floor(std::max(a.y, b.y))) - 1;
    if (r <= l || bottom <= top) return {};
    return PixelRect{l, top, r - l, bottom - top}.Intersect(limit);
  };
  // A gradient passes through both of its colours, so both ends have to be opaque.
  const bool opaqueColour =
      c.color.a == 255 && (c.gradient == static_cast<uint8_t>(Gradient::None) || c.to.a == 255);
  const bool picture =
      c.op == DrawCommand::Op::Texture || (c.op == DrawCommand::Op::FillRect && texture &&
                                           c.gradient == static_cast<uint8_t>(Gradient::None));
  if (picture) {
    if (!texture) return;
    const auto blend = static_cast<SDL_BlendMode>(c.blendMode);
    // With blending off a picture replaces what is there, whatever its alpha, so all of it counts.
    // With normal blending the tint must be opaque and the picture's own bands decide; other modes
    // mix with the layer beneath and hide nothing.
    const bool overwrites = blend == SDL_BLENDMODE_NONE;
    if (!overwrites && (blend != SDL_BLENDMODE_BLEND || c.color.a != 255)) return;
    const RectF src = c.hasSource ? c.source
                                  : RectF{0, 0, static_cast<float>(texture->Width()),
                                          static_cast<float>(texture->Height())};
    if (src.Empty()) return;
    const float sx = c.rect.w / src.w, sy = c.rect.h / src.h;
    const PixelRect all{0, 0, texture->Width(), texture->Height()};
    const PixelRect bands[2] = {overwrites ? all : texture->OpaqueRows(),
                                overwrites ? PixelRect{} : texture->OpaqueColumns()};
    for (int k = 0; k < 2; ++k) {
      const RectF in = RectF{static_cast<float>(bands[k].x), static_cast<float>(bands[k].y),
                             static_cast<float>(bands[k].w), static_cast<float>(bands[k].h)}
                           .Intersect(src);
      if (in.Empty()) continue;
      c.opaque[k] = inside(
          {c.rect.x + (in.x - src.x) * sx, c.rect.y + (in.y - src.y) * sy, in.w * sx, in.h * sy});
    }
    return;
  }
  if (texture || !opaqueColour) return;
  if (c.op == DrawCommand::Op::FillRect) {
    c.opaque[0] = inside(c.rect);
  } else if (c.op == DrawCommand::Op::FillRoundedRect) {
    // Without its corners the shape is a cross of two strips. For 100 x 60 with radius 10 they are
    // 80 x 60 and 100 x 40, before the inset made by the lambda.
    const float r = std::clamp(c.radius, 0.0f, std::min(c.rect.w, c.rect.h) / 2);
    c.opaque[0] = inside({c.rect.x + r, c.rect.y, c.rect.w - 2 * r, c.rect.h});
    c.opaque[1] = inside({c.rect.x, c.rect.y + r, c.rect.w, c.rect.h - 2 * r});
  }
}

// Draws one recorded command. Its transform, clip and alpha replace the tops of the stacks, where
// the Raster functions read them. The recorded values already include everything that was pushed
// at the time, so they are set and not multiplied in.
void Renderer::Replay(const DrawCommand& c, const Texture* texture) {
  transforms_.back() = c.transform;
  clips_.back() = c.hasClip ? std::optional<RectF>(c.clip) : std::nullopt;
  alphas_.back() = c.alpha;
  ApplyClip();
  Paint paint(c.color);
  paint.to = c.to;
  paint.gradient = static_cast<Gradient>(c.gradient);
  // For a shape the texture is the paint's filling; a Texture command passes it to RasterTexture
  // directly.
  if (c.op != DrawCommand::Op::Texture) paint.texture = texture;
  if (c.texture && !texture) return;  // the picture is gone
  switch (c.op) {
    case DrawCommand::Op::FillRect:
      RasterFillRect(c.rect, paint);
      break;
    case DrawCommand::Op::FillRoundedRect:
      RasterFillRoundedRect(c.rect, c.radius, paint);
      break;
    case DrawCommand::Op::StrokeRoundedRect:
      RasterStrokeRoundedRect(c.rect, c.radius, c.width, c.color);
      break;
    case DrawCommand::Op::FillEllipse:
      RasterFillEllipse(c.rect, paint);
      break;
    case DrawCommand::Op::StrokeEllipse:
      RasterStrokeEllipse(c.rect, c.width, c.color);
      break;
    case DrawCommand::Op::Line:
      RasterLine({c.rect.x, c.rect.y}, {c.rect.w, c.rect.h}, c.width, c.color);
      break;
    case DrawCommand::Op::Radial:
      RasterRadial(c.rect, {c.radialAmount, c.radialStart, c.clockwise != 0, c.radialInner}, paint);
      break;
    case DrawCommand::Op::Texture:
      if (texture && texture->Native()) {
        SDL_SetTextureBlendMode(texture->Native(), static_cast<SDL_BlendMode>(c.blendMode));
        RasterTexture(*texture, c.rect, c.color, static_cast<Flip>(c.flip),
                      c.hasSource ? std::optional<RectF>(c.source) : std::nullopt);
      }
      break;
  }
}

// Each entry holds the whole product down to the base, so drawing reads only the top and a pop
// brings the outer transform back without undoing any arithmetic.
void Renderer::PushTransform(const Transform2D& transform) {
  transforms_.push_back(transforms_.back() * transform);
}

void Renderer::PopTransform() {
  if (transforms_.size() > 1) {
    transforms_.pop_back();
  } else {
    Log::Warning("[Renderer] PopTransform without a matching push");
  }
}

// The rectangle is turned into frame pixels with the transform in force now, so transforms pushed
// later do not move it. Under a rotation the clip is the upright box around the turned rectangle.
// It is cut with the clip below it, so nesting can only shrink it; clips that do not meet leave an
// empty one, for which the Raster functions draw nothing.
void Renderer::PushClip(const RectF& rect) {
  RectF clip = TransformedBounds(transforms_.back(), rect);
  if (clips_.back()) clip = clip.Intersect(*clips_.back());
  clips_.push_back(clip);
  ApplyClip();
}

void Renderer::PopClip() {
  if (clips_.size() > 1) {
    clips_.pop_back();
    ApplyClip();
  } else {
    Log::Warning("[Renderer] PopClip without a matching push");
  }
}

// Tells SDL the clip now in force: the top of the stack, rounded to pixels and cut with
// redrawClip_. SDL keeps its own copy, so this has to follow each change of either one, and each
// detour to another render target.
void Renderer::ApplyClip() {
  const auto& clip = clips_.back();
  if (!clip && !redrawClip_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  PixelRect area = redrawClip_.value_or(PixelRect{0, 0, width_, height_});
  if (clip) {
    const int l = static_cast<int>(std::floor(clip->x + 0.5f));
    const int t = static_cast<int>(std::floor(clip->y + 0.5f));
    const int r = static_cast<int>(std::floor(clip->Right() + 0.5f));
    const int b = static_cast<int>(std::floor(clip->Bottom() + 0.5f));
    area = area.Intersect({l, t, std::max(0, r - l), std::max(0, b - t)});
  }
  // Null would mean no clip at all, so an empty area is passed as a rectangle of size 0.
  const SDL_Rect rect{area.x, area.y, std::max(0, area.w), std::max(0, area.h)};
  SDL_RenderSetClipRect(renderer_, &rect);
}

// Factors multiply down the stack: 0.5 pushed inside 0.5 draws at 0.25. The clamp keeps a factor
// above 1 from making things more opaque than the level around them.
void Renderer::PushAlpha(float factor) {
  alphas_.push_back(alphas_.back() * std::clamp(factor, 0.0f, 1.0f));
}

void Renderer::PopAlpha() {
  if (alphas_.size() > 1) {
    alphas_.pop_back();
  } else {
    Log::Warning("[Renderer] PopAlpha without a matching push");
  }
}

// The paint's colour at p, with the stack's alpha worked in. The gradient is measured over bounds:
// with y 100 and h 50, a point at y 110 lies 0.2 of the way from color to to. A side of length 0
// leaves the plain colour and avoids a division by zero.
Color Renderer::VertexColor(const Paint& paint, const RectF& bounds, PointF p) const {
  Color c = paint.color;
  if (paint.gradient == Gradient::Vertical && bounds.h > 0) {
    c = Lerp(paint.color, paint.to, (p.y - bounds.y) / bounds.h);
  } else if (paint.gradient == Gradient::Horizontal && bounds.w > 0) {
    c = Lerp(paint.color, paint.to, (p.x - bounds.x) / bounds.w);
  }
  return c.WithAlphaFactor(alphas_.back());
}

// Sends vertices_ and indices_ to SDL as triangles. The vertices are moved through the current
// transform in place, so the buffers are used up afterwards and must be filled anew before the
// next call.
void Renderer::Submit(const Texture* texture) {
  if (vertices_.empty() || indices_.empty()) return;
  const auto& clip = clips_.back();
  if (clip && clip->Empty()) return;
  const Transform2D& t = transforms_.back();
  if (!t.IsIdentity()) {
    for (auto& v : vertices_) {
      const PointF p = t.Apply({v.position.x, v.position.y});
      v.position = {p.x, p.y};
    }
  }
  SDL_Texture* native = texture ? texture->Native() : nullptr;
  // Passing null on would fill the shape with its plain colour, so a texture with nothing behind
  // it draws nothing.
  if (texture && !native) return;
  SDL_RenderGeometry(renderer_, native, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
}

// Fills a shape whose outline `path` is convex (or star-shaped around its first point) with an
// anti-aliased rim: the body runs to half a pixel inside the outline, the rim fades out to
// half a pixel outside it.
void Renderer::FillPath(const std::vector<PathPoint>& path, const RectF& bounds,
                        const Paint& paint) {
  if (paint.texture) {
    // Textured triangles sample unevenly in the software renderer; a picture cut to the
    // shape is drawn as one plain copy instead.
    const Texture& texture = *paint.texture;
    std::vector<PathPoint> local = path;
    // The text before the colon chooses the cache entry in DrawMaskedTexture. The coordinates
    // after it, taken relative to the bounds, tell whether the shape cut there before is still the
    // one wanted, so a shape that merely moves keeps its cut.
    std::string key = fmt::format("path{}:", local.size());
    for (auto& pp : local) {
      pp.p.x -= bounds.x;
      pp.p.y -= bounds.y;
    }
    key += fmt::format("{:.1f},{:.1f},{:.1f},{:.1f}", local.front().p.x, local.front().p.y,
                       local[local.size() / 2].p.x, local[local.size() / 3].p.y);
    // The inner call gets a plain white paint and so takes the triangle route below, which ends
    // the recursion. The lambda runs, if at all, before DrawMaskedTexture returns, which is why it
    // can use local by reference.
    DrawMaskedTexture(texture, bounds, paint.color, key, [&] {
      FillPath(local, {0, 0, bounds.w, bounds.h}, Paint(colors::kWhite));
    });
    return;
  }
  vertices_.clear();
  indices_.clear();
  const size_t n = path.size();
  if (n < 3) return;
  auto add = [&](PointF p, Color c) {
    Vertex v{};
    v.position = {p.x, p.y};
    v.color = ToSdl(c);
    if (paint.texture && bounds.w > 0 && bounds.h > 0) {
      // The rim reaches half a pixel past the bounds; texture coordinates stay inside.
      v.tex_coord = {std::clamp((p.x - bounds.x) / bounds.w, 0.0f, 1.0f),
                     std::clamp((p.y - bounds.y) / bounds.h, 0.0f, 1.0f)};
    }
    vertices_.push_back(v);
    return static_cast<int>(vertices_.size() - 1);
  };
  const float fringe = Fringe();
  // Each outline point yields two vertices: 2i inside with the full colour and 2i + 1 outside with
  // alpha 0. The soft edge comes from SDL's interpolation between the two.
  for (const auto& pp : path) {
    const PointF inner = Add(pp.p, pp.n, -fringe);
    const PointF outer = Add(pp.p, pp.n, fringe);
    add(inner, VertexColor(paint, bounds, inner));
    Color faded = VertexColor(paint, bounds, outer);
    // Only the alpha goes to 0; keeping the colour lets the rim fade without turning dark.
    faded.a = 0;
    add(outer, faded);
  }
  // A fan around the centroid keeps the triangles well shaped (textures map evenly).
  PointF centroid{0, 0};
  for (const auto& pp : path) {
    centroid.x += pp.p.x / static_cast<float>(n);
    centroid.y += pp.p.y / static_cast<float>(n);
  }
  const int center = add(centroid, VertexColor(paint, bounds, centroid));
  // The body has one triangle for each side, from the centre to inner vertices i and i + 1; the
  // modulo joins the last point to the first.
  for (size_t i = 0; i < n; ++i) {
    indices_.insert(indices_.end(),
                    {center, static_cast<int>(2 * i), static_cast<int>(2 * ((i + 1) % n))});
  }
  // The rim has two triangles for each side, between the inner vertices a, b and the outer ones a
  // + 1, b + 1.
  for (size_t i = 0; i < n; ++i) {
    const int a = static_cast<int>(2 * i), b = static_cast<int>(2 * ((i + 1) % n));
    indices_.insert(indices_.end(), {a, a + 1, b + 1, a, b + 1, b});
  }
  Submit(paint.texture);
}

// Strokes `path` with a band of `width` centred on it, anti-aliased on both sides.
void Renderer::StrokePath(const std::vector<PathPoint>& path, float width, Color color,
                          bool closed) {
  vertices_.clear();
  indices_.clear();
  const size_t n = path.size();
  if (n < 2 || width <= 0) return;
  const float fringe = Fringe();
  // At a fringe of 0.5, width 4 gives offsets 2.5, 1.5, -1.5 and -2.5. Width 0.4 raises half to
  // 0.5, which gives 1, 0, 0 and -1, and the alpha below is multiplied by 0.4 to make up for it.
  const float half = std::max(width / 2, fringe);
  // A stroke thinner than a frame pixel keeps a one-pixel body and fades with its width.
  Color core = color.WithAlphaFactor(alphas_.back() * std::min(1.0f, width / (2 * fringe)));
  Color faded = core;
  faded.a = 0;
  for (const auto& pp : path) {
    for (const auto& [offset, c] : {std::pair{half + fringe, faded},
                                    {half - fringe, core},
                                    {-(half - fringe), core},
                                    {-(half + fringe), faded}}) {
      Vertex v{};
      const PointF p = Add(pp.p, pp.n, offset);
      v.position = {p.x, p.y};
      v.color = ToSdl(c);
      vertices_.push_back(v);
    }
  }
  // An open path leaves out the side from the last point back to the first.
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const int a = static_cast<int>(4 * i), b = static_cast<int>(4 * ((i + 1) % n));
    // Four vertices for each point make three bands between neighbouring points: fade, core, fade.
    for (int k = 0; k < 3; ++k) {
      indices_.insert(indices_.end(), {a + k, a + k + 1, b + k + 1, a + k, b + k + 1, b + k});
    }
  }
  Submit(nullptr);
}

namespace {

// The outline of a rounded rectangle, clockwise from the top-left corner's arc.
void RoundedRectOutline(const RectF& rect, float radius, std::vector<PointF>& points,
                        std::vector<PointF>& normals) {
  points.clear();
  normals.clear();
  // At half the shorter side two corner arcs meet; a larger radius would make them overlap.
  const float r = std::clamp(radius, 0.0f, std::min(rect.w, rect.h) / 2);
  if (r < 0.5f) {
    points = {{rect.x, rect.y},
              {rect.Right(), rect.y},
              {rect.Right(), rect.Bottom()},
              {rect.x, rect.Bottom()}};
    normals = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};  // mitred corners
    return;
  }
  const PointF centers[4] = {{rect.x + r, rect.y + r},
                             {rect.Right() - r, rect.y + r},
                             {rect.Right() - r, rect.Bottom() - r},
                             {rect.x + r, rect.Bottom() - r}};
  const int segments = ArcSegments(r, 0.25f);
  for (int corner = 0; corner < 4; ++corner) {
    // Corner 0 starts at angle pi, pointing left. As y grows downwards, growing angles run
    // clockwise on screen, and each corner takes the next quarter turn.
    const float start = kPi + static_cast<float>(corner) * kPi / 2;
    // Runs up to and including segments, so that both ends of each arc are present; the straight
    // sides arise from joining the end of one arc to the start of the next.
    for (int i = 0; i <= segments; ++i) {
      const float a = start + (kPi / 2) * static_cast<float>(i) / static_cast<float>(segments);
      const PointF n{std::cos(a), std::sin(a)};
      points.push_back({centers[corner].x + n.x * r, centers[corner].y + n.y * r});
      normals.push_back(n);
    }
  }
}

// Places points at equal steps of the angle, clockwise on screen from the rightmost one. The first
// point is not repeated at the end, because fill and stroke close the path themselves. The normals
// follow (cos / rx, sin / ry), which is perpendicular to the outline; the direction from the
// centre would be so only for a circle, and the rim would vary in width.
void EllipseOutline(const RectF& bounds, std::vector<PointF>& points,
                    std::vector<PointF>& normals) {
  points.clear();
  normals.clear();
  const float rx = bounds.w / 2, ry = bounds.h / 2;
  const PointF c = bounds.Center();
  const int segments = ArcSegments(std::max(rx, ry), 1.0f);
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float cs = std::cos(a), sn = std::sin(a);
    points.push_back({c.x + rx * cs, c.y + ry * sn});
    normals.push_back(Normalized({rx > 0 ? cs / rx : 0, ry > 0 ? sn / ry : 0}));
  }
}

}  // namespace

namespace {

// Sets what the shape commands share. The texture is not stored here: Record gets it separately
// and notes its id.
DrawCommand ShapeCommand(DrawCommand::Op op, const RectF& rect, const Paint& paint) {
  DrawCommand c = DrawCommand::Make(op);
  c.rect = rect;
  c.color = paint.color;
  c.to = paint.to;
  c.gradient = static_cast<uint8_t>(paint.gradient);
  // A picture cut to a shape is one resampled copy.
  c.scaledCopy = paint.texture ? 1 : 0;
  return c;
}

}  // namespace

// The public shape functions follow one pattern: turn away empty input, build a command, offer it
// to Record, and rasterise only if that returns false. Replay calls the same Raster function
// later, so both routes paint alike.
void Renderer::FillRect(const RectF& rect, const Paint& paint) {
  if (rect.Empty()) return;
  DrawCommand c = ShapeCommand(DrawCommand::Op::FillRect, rect, paint);
  const Transform2D& t = transforms_.back();
  // On an upright transform t.a and t.d are the scales of the two axes. A picture 64 wide in a
  // rectangle 32 wide at scale 2 lands one to one, so a band edge in DrawRows may cut it without
  // changing how it is sampled.
  if (paint.texture && paint.gradient == Gradient::None && t.IsAxisAligned() &&
      std::fabs(std::fabs(t.a) * rect.w - static_cast<float>(paint.texture->Width())) < 0.01f &&
      std::fabs(std::fabs(t.d) * rect.h - static_cast<float>(paint.texture->Height())) < 0.01f) {
    c.scaledCopy = 0;  // a picture filling a rectangle at its own size is one plain copy
  }
  if (Record(c, paint.texture, 0)) return;
  RasterFillRect(rect, paint);
}

// Takes the cheapest way that fits: one SDL fill for a plain colour and one copy for a picture,
// both on upright transforms, and two triangles for gradients and rotated rectangles. The
// triangles have hard edges, without the rim that FillPath adds.
void Renderer::RasterFillRect(const RectF& rect, const Paint& paint) {
  const Transform2D& t = transforms_.back();
  if (paint.gradient == Gradient::None && !paint.texture && t.IsAxisAligned()) {
    const auto& clip = clips_.back();
    if (clip && clip->Empty()) return;
    const PointF a = t.Apply({rect.x, rect.y}), b = t.Apply({rect.Right(), rect.Bottom()});
    const SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                      std::fabs(b.y - a.y)};
    FillTargetRect(r.x, r.y, r.w, r.h, paint.color.WithAlphaFactor(alphas_.back()));
    return;
  }
  if (paint.gradient == Gradient::None && paint.texture && t.IsAxisAligned()) {
    // A picture filling an upright rectangle is one copy (textured triangles are slow).
    RasterTexture(*paint.texture, rect, paint.color, Flip::None, std::nullopt);
    return;
  }
  vertices_.clear();
  indices_.clear();
  const PointF corners[4] = {{rect.x, rect.y},
                             {rect.Right(), rect.y},
                             {rect.Right(), rect.Bottom()},
                             {rect.x, rect.Bottom()}};
  const PointF uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    Vertex v{};
    v.position = {corners[i].x, corners[i].y};
    v.color = ToSdl(VertexColor(paint, rect, corners[i]));
    v.tex_coord = {uv[i].x, uv[i].y};
    vertices_.push_back(v);
  }
  indices_ = {0, 1, 2, 0, 2, 3};
  Submit(paint.texture);
}

// Works in frame pixels: the caller has already applied the transform and the stack's alpha. The
// blend mode is put back to BLEND after an opaque fill, since later translucent fills and
// untextured triangles use the renderer's setting.
void Renderer::FillTargetRect(float x, float y, float w, float h, Color c) {
  if (w <= 0 || h <= 0 || c.a == 0) return;
  // Opaque fills skip blending: a plain fill is several times faster in software.
  if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_FRect r{x, y, w, h};
  SDL_RenderFillRectF(renderer_, &r);
  if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Fills an axis-aligned target rectangle with a gradient in bands of two pixels.
void Renderer::FillTargetGradient(const RectF& part, const RectF& bounds, const Paint& paint) {
  // Each band takes the colour at its middle, measured over bounds and not over part, so the
  // pieces of a rounded rectangle share one continuous gradient. The last band is cut to fit: a
  // part 5 high gets bands of 2, 2 and 1.
  constexpr float kBand = 2;
  if (paint.gradient == Gradient::Vertical) {
    for (float y = part.y; y < part.Bottom(); y += kBand) {
      const float h = std::min(kBand, part.Bottom() - y);
      FillTargetRect(part.x, y, part.w, h, VertexColor(paint, bounds, {part.x, y + h / 2}));
    }
  } else {
    for (float x = part.x; x < part.Right(); x += kBand) {
      const float w = std::min(kBand, part.Right() - x);
      FillTargetRect(x, part.y, w, part.h, VertexColor(paint, bounds, {x + w / 2, part.y}));
    }
  }
}

void Renderer::FillRoundedRect(const RectF& rect, float radius, const Paint& paint) {
  if (rect.Empty()) return;
  // A radius this small leaves no visible curve. FillRect records a command of its own, so none is
  // made here.
  if (radius < 0.5f) {
    FillRect(rect, paint);
    return;
  }
  DrawCommand c = ShapeCommand(DrawCommand::Op::FillRoundedRect, rect, paint);
  c.radius = radius;
  if (Record(c, paint.texture, 0)) return;
  RasterFillRoundedRect(rect, radius, paint);
}

void Renderer::RasterFillRoundedRect(const RectF& rect, float radius, const Paint& paint) {
  const Transform2D& t = transforms_.back();
  if (!paint.texture && t.IsAxisAligned()) {
    const auto& clip = clips_.back();
    if (clip && clip->Empty()) return;
    // Upright and unscaled: the body is three plain fills and only the corners are
    // triangles, on whole pixels so that the pieces meet without seams.
    const PointF a = t.Apply({rect.x, rect.y}), b = t.Apply({rect.Right(), rect.Bottom()});
    // The edges are rounded and the size is taken from them, so shapes that share an edge still
    // meet: 10.4 to 20.6 becomes 10 to 21, width 11.
    const float x = std::round(std::min(a.x, b.x)), y = std::round(std::min(a.y, b.y));
    const float w = std::round(std::max(a.x, b.x)) - x, h = std::round(std::max(a.y, b.y)) - y;
    if (w <= 0 || h <= 0) return;
    // With unequal scales the corners stay circular and follow the smaller one. The radius is made
    // whole because CornerTexture works in whole pixels.
    const float scale = std::min(std::fabs(t.a), std::fabs(t.d));
    const float r = std::round(std::clamp(radius * scale, 0.0f, std::min(w, h) / 2));
    // The gradient runs in the drawn orientation: a flip or half turn reverses it.
    Paint target = paint;
    if ((paint.gradient == Gradient::Vertical && t.d < 0) ||
        (paint.gradient == Gradient::Horizontal && t.a < 0)) {
      std::swap(target.color, target.to);
    }
    const RectF bounds{x, y, w, h};
    // Top strip, middle and bottom strip: for 100 x 60 with radius 10 they are 80 x 10, 100 x 40
    // and 80 x 10, leaving out exactly the four corner squares.
    const RectF parts[3] = {
        {x + r, y, w - 2 * r, r}, {x, y + r, w, h - 2 * r}, {x + r, y + h - r, w - 2 * r, r}};
    for (const auto& part : parts) {
      if (target.gradient == Gradient::None) {
        FillTargetRect(part.x, part.y, part.w, part.h,
                       target.color.WithAlphaFactor(alphas_.back()));
      } else {
        FillTargetGradient(part, bounds, target);
      }
    }
    // The four corners: anti-aliased quarter discs, copied (cached per radius and corner).
    const float corners[4][2] = {{x, y}, {x + w - r, y}, {x + w - r, y + h - r}, {x, y + h - r}};
    // For a plain colour the band is the whole radius, so the loop below runs once for each
    // corner. A gradient uses the two-pixel step of FillTargetGradient, so with a vertical one a
    // corner changes colour on the same rows as the strip beside it.
    const float band = target.gradient == Gradient::None ? r : 2;
    for (int k = 0; k < 4; ++k) {
      const TexturePtr quarter = CornerTexture(static_cast<int>(r), k);
      // A radius rounded to 0 gives no texture, and the middle fill has then already covered the
      // whole shape.
      if (!quarter || !quarter->Native()) return;
      SDL_Texture* native = quarter->Native();
      // Gradients colour the corner in bands along the gradient's direction.
      const bool vertical = target.gradient != Gradient::Horizontal;
      for (float off = 0; off < r; off += band) {
        const float len = std::min(band, r - off);
        SDL_FRect dst{corners[k][0], corners[k][1], r, r};
        SDL_Rect src{0, 0, static_cast<int>(r), static_cast<int>(r)};
        // Source and destination are narrowed by the same amount, so each texel still lands on one
        // pixel.
        if (target.gradient != Gradient::None) {
          if (vertical) {
            dst.y += off;
            dst.h = len;
            src.y = static_cast<int>(off);
            src.h = static_cast<int>(len);
          } else {
            dst.x += off;
            dst.w = len;
            src.x = static_cast<int>(off);
            src.w = static_cast<int>(len);
          }
        }
        const Color c = VertexColor(target, bounds, {dst.x + dst.w / 2, dst.y + dst.h / 2});
        // The corner texture is white, so the modulation gives it its colour. It is shared by all
        // shapes of this radius, which is why the tint is set before each copy.
        SDL_SetTextureColorMod(native, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(native, c.a);
        SDL_RenderCopyF(renderer_, native, &src, &dst);
      }
    }
    return;
  }
  std::vector<PointF> points, normals;
  RoundedRectOutline(rect, radius, points, normals);
  path_.clear();
  for (size_t i = 0; i < points.size(); ++i) path_.push_back({points[i], normals[i]});
  FillPath(path_, rect, paint);
}

void Renderer::StrokeRoundedRect(const RectF& rect, float radius, float width, Color color) {
  if (rect.Empty() || width <= 0) return;
  DrawCommand c = ShapeCommand(DrawCommand::Op::StrokeRoundedRect, rect, Paint(color));
  c.radius = radius;
  c.width = width;
  // The stroke is centred on the outline, so half its width lies outside rect and has to be added
  // to the recorded bounds.
  if (Record(c, nullptr, width / 2)) return;
  RasterStrokeRoundedRect(rect, radius, width, color);
}

void Renderer::RasterStrokeRoundedRect(const RectF& rect, float radius, float width, Color color) {
  std::vector<PointF> points, normals;
  RoundedRectOutline(rect, radius, points, normals);
  path_.clear();
  for (size_t i = 0; i < points.size(); ++i) path_.push_back({points[i], normals[i]});
  StrokePath(path_, width, color, true);
}

void Renderer::FillEllipse(const RectF& bounds, const Paint& paint) {
  if (bounds.Empty()) return;
  if (Record(ShapeCommand(DrawCommand::Op::FillEllipse, bounds, paint), paint.texture, 0)) return;
  RasterFillEllipse(bounds, paint);
}

void Renderer::RasterFillEllipse(const RectF& bounds, const Paint& paint) {
  // False means that the mask does not suit this case, and the ellipse is then built from
  // triangles.
  if (FillEllipseFromMask(bounds, paint)) return;
  std::vector<PointF> points, normals;
  EllipseOutline(bounds, points, normals);
  path_.clear();
  for (size_t i = 0; i < points.size(); ++i) path_.push_back({points[i], normals[i]});
  FillPath(path_, bounds, paint);
}

namespace {

// Ellipse masks are placed to an eighth of a frame pixel.
constexpr float kMaskSteps = 8;
// A mask of this size takes about 1024 * 1024 * 4 bytes, or 4 MiB; larger ellipses are drawn as
// triangles.
constexpr int kMaxMaskSide = 1024;

// An ellipse `w` x `h` frame pixels whose box starts (fx, fy) into a mask of width x height
// pixels, with the same half-pixel rim as the filled outlines have: white with the coverage
// for alpha, or the paint's gradient with its alpha times the coverage.
std::vector<Uint32> EllipseCoverage(float fx, float fy, float w, float h, int width, int height,
                                    const Paint& paint) {
  std::vector<Uint32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  const float rx = w / 2, ry = h / 2;
  const float cx = fx + rx, cy = fy + ry;
  for (int j = 0; j < height; ++j) {
    // Coverage is judged at the pixel's centre. Dividing by the radii turns the ellipse into a
    // unit circle, so r below is 1 on the outline.
    const float py = static_cast<float>(j) + 0.5f;
    const float ny = (py - cy) / ry;
    for (int i = 0; i < width; ++i) {
      const float px = static_cast<float>(i) + 0.5f;
      const float nx = (px - cx) / rx;
      const float r = std::sqrt(nx * nx + ny * ny);
      float coverage = 1;
      // At the very centre r is 0 and the slope would be 0 / 0; that pixel simply counts as
      // covered.
      if (r > 1e-4f) {
        // Distance to the outline along the gradient of the normalised radius.
        const float slope = std::sqrt((nx / rx) * (nx / rx) + (ny / ry) * (ny / ry)) / r;
        // For a circle of radius 10, a pixel 9.8 from the centre has r = 0.98 and slope 0.1, so it
        // lies 0.2 inside and gets 0.5 + 0.2 = 0.7. Pixels more than half a pixel inside reach 1,
        // those as far outside 0.
        coverage = std::clamp(kFringe - (r - 1) / slope, 0.0f, 1.0f);
      }
      Color c = colors::kWhite;
      if (paint.gradient == Gradient::Vertical) {
        c = Lerp(paint.color, paint.to, std::clamp((py - fy) / h, 0.0f, 1.0f));
      } else if (paint.gradient == Gradient::Horizontal) {
        c = Lerp(paint.color, paint.to, std::clamp((px - fx) / w, 0.0f, 1.0f));
      }
      // Packed for ARGB8888, with alpha in the top byte. The colour is not multiplied by the
      // coverage, since SDL's normal blending does that with the alpha.
      const auto alpha = static_cast<Uint32>(std::lround(coverage * static_cast<float>(c.a)));
      pixels[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)] =
          (alpha << 24) | (static_cast<Uint32>(c.r) << 16) | (static_cast<Uint32>(c.g) << 8) | c.b;
    }
  }
  return pixels;
}

}  // namespace

// Returns true when the ellipse is dealt with, which includes an empty clip where nothing has to
// be drawn, and false when the caller must fall back to triangles.
bool Renderer::FillEllipseFromMask(const RectF& bounds, const Paint& given) {
  // Triangles with shaded rims are slow to fill in software; a plain colour is drawn as one
  // copy of a coverage mask tinted by it, the mask kept for the next draws at that size.
  if (backendName_ != "software" || given.texture) return false;
  const Transform2D& t = transforms_.back();
  if (!t.IsAxisAligned()) return false;
  // A mirrored ellipse is the same ellipse, its gradient running the other way.
  Paint paint = given;
  if ((paint.gradient == Gradient::Vertical && t.d < 0) ||
      (paint.gradient == Gradient::Horizontal && t.a < 0)) {
    std::swap(paint.color, paint.to);
  }
  const auto& clip = clips_.back();
  if (clip && clip->Empty()) return true;
  const RectF frame = TransformedBounds(t, bounds);
  // Besides limiting memory, the lower bound keeps the radii that EllipseCoverage divides by away
  // from zero.
  if (frame.w < 1 || frame.h < 1 || frame.w > kMaxMaskSide || frame.h > kMaxMaskSide) {
    return false;
  }
  // The position is split into whole pixels and eighths, so ellipses of one size and fraction
  // share a mask. At 12.97 the fraction is 7.76 eighths and rounds to 8; that is a full pixel, so
  // it becomes 13 with fraction 0 instead of a ninth kind of mask.
  float x0 = std::floor(frame.x), y0 = std::floor(frame.y);
  auto steps = [](float v) { return static_cast<int>(std::lround(v * kMaskSteps)); };
  int sx = steps(frame.x - x0), sy = steps(frame.y - y0);
  if (sx == static_cast<int>(kMaskSteps)) {
    sx = 0;
    x0 += 1;
  }
  if (sy == static_cast<int>(kMaskSteps)) {
    sy = 0;
    y0 += 1;
  }
  const int sw = steps(frame.w), sh = steps(frame.h);
  // The ellipse starts one pixel into the mask to leave room for the rim at the left and top, and
  // dst below moves back by that pixel. With fx = 1.25 and w = 20 the width is ceil(21.75) + 1 =
  // 23.
  const float fx = 1 + static_cast<float>(sx) / kMaskSteps;
  const float fy = 1 + static_cast<float>(sy) / kMaskSteps;
  const float w = static_cast<float>(sw) / kMaskSteps, h = static_cast<float>(sh) / kMaskSteps;
  const int width = static_cast<int>(std::ceil(fx + w + kFringe)) + 1;
  const int height = static_cast<int>(std::ceil(fy + h + kFringe)) + 1;
  // A plain colour tints a white mask; a gradient is part of the mask.
  const bool plain = paint.gradient == Gradient::None;
  // Sizes and fractions are in eighths. A gradient's colours join the key after the swap for
  // mirroring, so a mirrored gradient has a mask of its own.
  std::string key = fmt::format("{}x{}+{},{}", sw, sh, sx, sy);
  if (!plain) {
    key += fmt::format(
        ":{}:{:08x}:{:08x}", static_cast<int>(paint.gradient),
        (paint.color.r << 24) | (paint.color.g << 16) | (paint.color.b << 8) | paint.color.a,
        (paint.to.r << 24) | (paint.to.g << 16) | (paint.to.b << 8) | paint.to.a);
  }
  ++ellipseClock_;
  TexturePtr mask;
  if (const auto it = ellipses_.find(key); it != ellipses_.end() && it->second.texture->Valid()) {
    it->second.lastUse = ellipseClock_;
    mask = it->second.texture;
  } else {
    SDL_Texture* native = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STATIC, width, height);
    if (!native) return false;
    const std::vector<Uint32> pixels = EllipseCoverage(fx, fy, w, h, width, height, paint);
    SDL_UpdateTexture(native, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    mask = std::make_shared<Texture>(native, width, height, alive_);
    const size_t bytes = pixels.size() * 4;
    // Makes room before adding: the masks unused for longest go until both the bytes and the count
    // fit, or none are left.
    while ((ellipseBytes_ + bytes > kEllipseBudget || ellipses_.size() >= kMaxEllipses) &&
           !ellipses_.empty()) {
      auto oldest = ellipses_.begin();
      for (auto e = ellipses_.begin(); e != ellipses_.end(); ++e) {
        if (e->second.lastUse < oldest->second.lastUse) oldest = e;
      }
      ellipseBytes_ -= oldest->second.bytes;
      ellipses_.erase(oldest);
    }
    ellipses_[key] = {mask, bytes, ellipseClock_};
    ellipseBytes_ += bytes;
  }
  // A gradient mask already has its colours, so it is tinted white and only the stack's alpha
  // takes effect.
  const Color c = (plain ? paint.color : colors::kWhite).WithAlphaFactor(alphas_.back());
  SDL_SetTextureColorMod(mask->Native(), c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(mask->Native(), c.a);
  const SDL_Rect dst{static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, width, height};
  SDL_RenderCopy(renderer_, mask->Native(), nullptr, &dst);
  return true;
}

void Renderer::StrokeEllipse(const RectF& bounds, float width, Color color) {
  if (bounds.Empty() || width <= 0) return;
  DrawCommand c = ShapeCommand(DrawCommand::Op::StrokeEllipse, bounds, Paint(color));
  c.width = width;
  if (Record(c, nullptr, width / 2)) return;
  RasterStrokeEllipse(bounds, width, color);
}

void Renderer::RasterStrokeEllipse(const RectF& bounds, float width, Color color) {
  std::vector<PointF> points, normals;
  EllipseOutline(bounds, points, normals);
  path_.clear();
  for (size_t i = 0; i < points.size(); ++i) path_.push_back({points[i], normals[i]});
  StrokePath(path_, width, color, true);
}

void Renderer::DrawLine(PointF from, PointF to, float width, Color color) {
  const PointF dir = Normalized({to.x - from.x, to.y - from.y});
  if (width <= 0 || (dir.x == 0 && dir.y == 0)) return;
  DrawCommand command = DrawCommand::Make(DrawCommand::Op::Line);
  command.rect = {from.x, from.y, to.x, to.y};
  command.width = width;
  command.color = color;
  if (Record(command, nullptr, width / 2)) return;
  RasterLine(from, to, width, color);
}

// Draws the line as a four-cornered shape through FillPath. Each corner's direction is the sum of
// an along part and an across part, so the rim covers the two ends as well as the long sides.
void Renderer::RasterLine(PointF from, PointF to, float width, Color color) {
  const PointF dir = Normalized({to.x - from.x, to.y - from.y});
  const PointF perp{-dir.y, dir.x};
  const float half = width / 2;
  // A line thinner than a frame pixel keeps a one-pixel body and fades with its width instead.
  const float fringe = Fringe();
  const float body = std::max(half, fringe);
  // Width 0.25 at a fringe of 0.5 gives a body one pixel wide at a quarter of the alpha. The
  // stack's alpha is left out here, because VertexColor applies it in FillPath.
  const Color c = width < 2 * fringe ? color.WithAlphaFactor(width / (2 * fringe)) : color;
  path_.clear();
  path_.push_back({Add(Add(from, perp, -body), dir, 0), {-perp.x - dir.x, -perp.y - dir.y}});
  path_.push_back({Add(to, perp, -body), {-perp.x + dir.x, -perp.y + dir.y}});
  path_.push_back({Add(to, perp, body), {perp.x + dir.x, perp.y + dir.y}});
  path_.push_back({Add(from, perp, body), {perp.x - dir.x, perp.y - dir.y}});
  const RectF bounds{std::min(from.x, to.x), std::min(from.y, to.y), std::fabs(to.x - from.x),
                     std::fabs(to.y - from.y)};
  FillPath(path_, bounds, Paint(c));
}

void Renderer::FillRadial(const RectF& bounds, const RadialFill& fill, const Paint& paint) {
  const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
  if (bounds.Empty() || amount <= 0) return;
  DrawCommand c = ShapeCommand(DrawCommand::Op::Radial, bounds, paint);
  c.radialAmount = amount;
  c.radialStart = fill.startDegrees;
  c.radialInner = fill.innerRatio;
  c.clockwise = fill.clockwise ? 1 : 0;
  if (Record(c, paint.texture, 0)) return;
  RasterRadial(bounds, fill, paint);
}

void Renderer::RasterRadial(const RectF& bounds, const RadialFill& fill, const Paint& paint) {
  const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
  if (paint.texture) {
    RadialFill local = fill;
    // The amount is part of the key, so each new amount cuts the picture again. It is cut into the
    // same target, though, as only the word before the colon goes into the cache's own key.
    const std::string key = fmt::format("radial:{:.4f},{:.2f},{},{:.3f}", amount, fill.startDegrees,
                                        fill.clockwise, fill.innerRatio);
    DrawMaskedTexture(*paint.texture, bounds, paint.color, key, [&] {
      FillRadial({0, 0, bounds.w, bounds.h}, local, Paint(colors::kWhite));
    });
    return;
  }
  vertices_.clear();
  indices_.clear();
  const PointF c = bounds.Center();
  const float rx = bounds.w / 2, ry = bounds.h / 2;
  // Kept below 1 so that the ring has some thickness left; 0 makes a pie with a centre vertex.
  const float inner = std::clamp(fill.innerRatio, 0.0f, 0.999f);
  const int segments = ArcSegments(std::max(rx, ry), amount);
  // Angle 0 points right and 90 down, because y grows downwards; a positive sweep is clockwise.
  // Starting at -90 with amount 0.25, the fill runs from the top to the right.
  const float start = fill.startDegrees * kPi / 180;
  const float sweep = (fill.clockwise ? 1.0f : -1.0f) * 2 * kPi * amount;
  auto add = [&](PointF p, bool faded) {
    Vertex v{};
    v.position = {p.x, p.y};
    Color col = VertexColor(paint, bounds, p);
    if (faded) col.a = 0;
    v.color = ToSdl(col);
    if (paint.texture) {
      v.tex_coord = {std::clamp((p.x - bounds.x) / bounds.w, 0.0f, 1.0f),
                     std::clamp((p.y - bounds.y) / bounds.h, 0.0f, 1.0f)};
    }
    vertices_.push_back(v);
  };
  const float fringe = Fringe();
  // Per step: outer body, outer rim, then (ring) inner body, inner rim; or (pie) the centre.
  const int perStep = inner > 0 ? 4 : 2;
  if (inner <= 0) add(c, false);
  // In a pie the centre takes index 0, so the steps begin at 1; a ring has no centre vertex.
  const int base = inner > 0 ? 0 : 1;
  // There is one step more than there are segments, even for a full turn, where the last step lies
  // on the first. The rim follows the curved edges only; the straight sides of a partial fill do
  // not fade.
  for (int i = 0; i <= segments; ++i) {
    const float a = start + sweep * static_cast<float>(i) / static_cast<float>(segments);
    const float cs = std::cos(a), sn = std::sin(a);
    const PointF n = Normalized({rx > 0 ? cs / rx : 0, ry > 0 ? sn / ry : 0});
    const PointF outer{c.x + rx * cs, c.y + ry * sn};
    add(Add(outer, n, -fringe), false);
    add(Add(outer, n, fringe), true);
    if (inner > 0) {
      // The hole is the same ellipse scaled by inner, so the outer normal fits here too. The signs
      // are the other way round, because the body lies outwards from this edge.
      const PointF in{c.x + rx * inner * cs, c.y + ry * inner * sn};
      add(Add(in, n, fringe), false);
      add(Add(in, n, -fringe), true);
    }
  }
  for (int i = 0; i < segments; ++i) {
    const int a = base + i * perStep, b = a + perStep;
    if (inner > 0) {
      // Rim out, body, rim in: bands between the vertices 1-0, 0-2, 2-3 of each step.
      const int order[4] = {1, 0, 2, 3};
      for (int k = 0; k < 3; ++k) {
        const int p = order[k], q = order[k + 1];
        indices_.insert(indices_.end(), {a + p, a + q, b + q, a + p, b + q, b + p});
      }
    } else {
      // One triangle from the centre for the body, then two for the rim outside it.
      indices_.insert(indices_.end(), {0, a, b, a, a + 1, b + 1, a, b + 1, b});
    }
  }
  Submit(paint.texture);
}

// The part of a bar that is filled to amount: a bar 200 wide at 0.25 gives 50, placed at x, or at
// x + 150 when it fills from the right.
RectF Renderer::HorizontalFillRect(const RectF& rect, float amount, bool fromLeft) {
  const float w = rect.w * std::clamp(amount, 0.0f, 1.0f);
  return fromLeft ? RectF{rect.x, rect.y, w, rect.h} : RectF{rect.Right() - w, rect.y, w, rect.h};
}

void Renderer::DrawTexture(const Texture& texture, const RectF& dest, Color tint, Flip flip,
                           std::optional<RectF> source) {
  SDL_Texture* native = texture.Native();
  if (!native || dest.Empty()) return;
  if (recording_) {
    DrawCommand c = DrawCommand::Make(DrawCommand::Op::Texture);
    c.rect = dest;
    c.color = tint;
    c.flip = static_cast<uint8_t>(flip);
    if (source) {
      c.hasSource = 1;
      c.source = *source;
    }
    const RectF src = source.value_or(
        RectF{0, 0, static_cast<float>(texture.Width()), static_cast<float>(texture.Height())});
    const Transform2D& t = transforms_.back();
    const bool oneToOne = t.IsAxisAligned() && std::fabs(std::fabs(t.a) * dest.w - src.w) < 0.01f &&
                          std::fabs(std::fabs(t.d) * dest.h - src.h) < 0.01f;
    // A one-to-one copy can be cut by a clip and still show the same pixels; the mark makes
    // DrawRows move its edge past pictures that are resampled.
    c.scaledCopy = oneToOne ? 0 : 1;
    // The result is not needed: during a recording Record returns true on each path.
    Record(c, &texture, 0);
    return;
  }
  // This route does not pass through Record, so it has to mark the previous list as out of date
  // itself.
  if (!replaying_) previousValid_ = false;
  RasterTexture(texture, dest, tint, flip, source);
}

void Renderer::RasterTexture(const Texture& texture, const RectF& dest, Color tint, Flip flip,
                             std::optional<RectF> source) {
  SDL_Texture* native = texture.Native();
  if (!native || dest.Empty()) return;
  const auto& clip = clips_.back();
  if (clip && clip->Empty()) return;
  const Color c = tint.WithAlphaFactor(alphas_.back());
  const Transform2D& t = transforms_.back();
  const RectF src = source.value_or(
      RectF{0, 0, static_cast<float>(texture.Width()), static_cast<float>(texture.Height())});
  int flips = static_cast<int>(flip);
  if (t.IsAxisAligned()) {
    // Plain copies are much faster than textured triangles in the software renderer.
    const PointF a = t.Apply({dest.x, dest.y}), b = t.Apply({dest.Right(), dest.Bottom()});
    // Exclusive or, so that a mirroring transform and a flip asked for by the caller cancel each
    // other out.
    if (t.a < 0) flips ^= static_cast<int>(Flip::Horizontal);
    if (t.d < 0) flips ^= static_cast<int>(Flip::Vertical);
    SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                  std::fabs(b.y - a.y)};
    SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.w),
               static_cast<int>(src.h)};
    // A copy at the picture's own size lands on whole pixels: no resampling, no blur.
    if (std::fabs(dst.w - src.w) < 0.01f && std::fabs(dst.h - src.h) < 0.01f) {
      dst = {std::round(dst.x), std::round(dst.y), src.w, src.h};
    } else if (const TexturePtr resized =
                   ResizedCopy(texture, s, static_cast<int>(std::lround(dst.w)),
                               static_cast<int>(std::lround(dst.h)))) {
      // Drawn again and again at one size by software: resampled once, then copied.
      native = resized->Native();
      // The copy holds just the wanted part, so the source becomes the whole of it.
      s = {0, 0, resized->Width(), resized->Height()};
      dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(s.w),
             static_cast<float>(s.h)};
    }
    // Set only now, because native may have become the resized copy, which was made without a
    // tint.
    SDL_SetTextureColorMod(native, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(native, c.a);
    SDL_RenderCopyExF(renderer_, native, &s, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flips));
    return;
  }
  // On a turned transform the picture goes out as two triangles with coordinates from 0 to 1, and
  // a flip is made by swapping its ends.
  float u0 = src.x / static_cast<float>(texture.Width());
  float v0 = src.y / static_cast<float>(texture.Height());
  float u1 = src.Right() / static_cast<float>(texture.Width());
  float v1 = src.Bottom() / static_cast<float>(texture.Height());
  if (flips & static_cast<int>(Flip::Horizontal)) std::swap(u0, u1);
  if (flips & static_cast<int>(Flip::Vertical)) std::swap(v0, v1);
  // The tint travels in the vertex colours here, so the texture's own modulation is put back to
  // neutral.
  SDL_SetTextureColorMod(native, 255, 255, 255);
  SDL_SetTextureAlphaMod(native, 255);
  vertices_.clear();
  const PointF corners[4] = {{dest.x, dest.y},
                             {dest.Right(), dest.y},
                             {dest.Right(), dest.Bottom()},
                             {dest.x, dest.Bottom()}};
  const PointF uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  for (int i = 0; i < 4; ++i) {
    Vertex v{};
    v.position = {corners[i].x, corners[i].y};
    v.color = ToSdl(c);
    v.tex_coord = {uv[i].x, uv[i].y};
    vertices_.push_back(v);
  }
  indices_ = {0, 1, 2, 0, 2, 3};
  Submit(&texture);
}

// Draws a picture cut to a shape. The shape is painted white into a cached target and the picture
// multiplied into it; while shapeKey, size and texture stay the same, later calls just draw that
// target. drawMask must paint in coordinates that start at (0, 0) and span the size of bounds.
void Renderer::DrawMaskedTexture(const Texture& texture, const RectF& bounds, Color tint,
                                 const std::string& shapeKey,
                                 const std::function<void()>& drawMask) {
  SDL_Texture* source = texture.Native();
  if (!source) return;
  // Cut at the size it is drawn at, in frame pixels.
  const Transform2D& t = transforms_.back();
  // The lengths of the transformed axes, so a rotation does not change the size. Taking off 0.01
  // before rounding up keeps a float error such as 64.001 from giving 65.
  const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
  const int w = std::clamp(static_cast<int>(std::ceil(bounds.w * sx - 0.01f)), 1, 4096);
  const int h = std::clamp(static_cast<int>(std::ceil(bounds.h * sy - 0.01f)), 1, 4096);
  const std::string key =
      fmt::format("{}:{}x{}:{}", texture.Id(), w, h, shapeKey.substr(0, shapeKey.find(':')));
  Masked& entry = masked_[key];
  entry.lastUse = ++maskClock_;
  if (!entry.target || !entry.target->Valid() || entry.shapeKey != shapeKey) {
    if (!entry.target || !entry.target->Valid()) {
      SDL_Texture* target =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!target) {
        Log::Warningf("[Renderer] Cannot cut a picture to a shape: {}", SDL_GetError());
        masked_.erase(key);
        return;
      }
      SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
      entry.target = std::make_shared<Texture>(target, w, h, alive_);
    }
    entry.shapeKey = shapeKey;
    entry.target->Touch();  // new contents: copies made of it are out of date
    // The target and the stacks are set aside while the mask is drawn, since the caller's
    // transform, clip and alpha would otherwise act on it and then again on the final copy. The
    // scale put in their place maps bounds onto the whole target. ApplyClip comes after they are
    // back, because the mask was drawn without a clip.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    auto transforms = std::move(transforms_);
    auto clips = std::move(clips_);
    auto alphas = std::move(alphas_);
    transforms_.assign(
        1, Transform2D::Scale(static_cast<float>(w) / bounds.w, static_cast<float>(h) / bounds.h));
    clips_.assign(1, std::nullopt);
    alphas_.assign(1, 1.0f);
    SDL_SetRenderTarget(renderer_, entry.target->Native());
    SDL_RenderSetClipRect(renderer_, nullptr);
    // White where the shape covers, transparent elsewhere; then the picture multiplies the
    // colour and leaves the shape's coverage as alpha.
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 0);
    SDL_RenderClear(renderer_);
    // The shape's pixels, rim included, are stored as they are: white with their own alpha.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    drawMask();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_MOD);
    // The cut is made without a tint, which the final DrawTexture applies, so one entry serves any
    // colour.
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_RenderCopy(renderer_, source, nullptr, nullptr);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, previous);
    transforms_ = std::move(transforms);
    clips_ = std::move(clips);
    alphas_ = std::move(alphas);
    ApplyClip();
  }
  // Held by value, so trimming the cache cannot take the texture away before it is drawn.
  const TexturePtr result = entry.target;
  // Keep the cache small: drop the entries unused for the longest time.
  if (masked_.size() > 64) {
    auto oldest = masked_.begin();
    for (auto it = masked_.begin(); it != masked_.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    masked_.erase(oldest);
  }
  DrawTexture(*result, bounds, tint);
}

TexturePtr Renderer::CornerTexture(int radius, int corner) {
  if (radius <= 0) return nullptr;
  // The corner is 0 to 3, so no two pairs share a key: radius 5 with corner 2 gives 22.
  const int key = radius * 4 + corner;
  if (const auto it = corners_.find(key); it != corners_.end()) return it->second;
  // A quarter of a disc of `radius` (corner 0 top-left, 1 top-right, 2 bottom-right,
  // 3 bottom-left): white, with the disc's coverage of each pixel as alpha.
  Image image;
  image.width = image.height = radius;
  image.rgba.assign(static_cast<size_t>(radius) * static_cast<size_t>(radius) * 4, 255);
  const float rf = static_cast<float>(radius);
  for (int j = 0; j < radius; ++j) {
    for (int i = 0; i < radius; ++i) {
      const float px = static_cast<float>(i) + 0.5f, py = static_cast<float>(j) + 0.5f;
      // Distances run from the disc's centre, which sits at the square's corner opposite the
      // rounded one. For the top-left quarter that is the bottom right, hence rf - px and rf - py.
      const float dx = (corner == 0 || corner == 3) ? rf - px : px;
      const float dy = (corner == 0 || corner == 1) ? rf - py : py;
      // With radius 10, a pixel centre 10.2 away gets 10 - 10.2 + 0.5 = 0.3.
      const float coverage = std::clamp(rf - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      const size_t index =
          (static_cast<size_t>(j) * static_cast<size_t>(radius) + static_cast<size_t>(i)) * 4 + 3;
      image.rgba[index] = static_cast<uint8_t>(coverage * 255 + 0.5f);
    }
  }
  TexturePtr texture = CreateTexture(image);
  // The whole cache is dropped when it has grown too large, and corners are made again on demand;
  // one still being drawn is held by its user's pointer.
  if (corners_.size() > 256) corners_.clear();
  if (texture) corners_[key] = texture;
  return texture;
}

// The surface stays the caller's to free. The opaque bands are worked out here, while its pixels
// are at hand, for FindOpaqueAreas to use later.
TexturePtr Renderer::CreateTextureFromSurface(SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!texture) {
    Log::Warningf("[Renderer] Cannot create a texture: {}", SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  auto result = std::make_shared<Texture>(texture, surface->w, surface->h, alive_);
  PixelRect rows, columns;
  OpaqueBands(surface, rows, columns);
  result->SetOpaqueBands(rows, columns);
  return result;
}

TexturePtr Renderer::CreateTexture(const Image& image) {
  // SDL will read height rows of width * 4 bytes from this buffer, so a shorter one would be read
  // past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() !=
          static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    Log::Warning("[Renderer] Refusing to upload an invalid picture");
    return nullptr;
  }
  // The surface borrows the pixels, and nothing here writes through the const_cast. They are
  // copied into the texture, so the image may go afterwards. RGBA32 means the byte order r, g, b,
  // a on any machine.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  TexturePtr texture = CreateTextureFromSurface(surface);
  SDL_FreeSurface(surface);
  return texture;
}

// Uploads a picture once and hands out the same texture while the entry lasts. Entries are found
// by address but hold the picture weakly, so the cache does not keep it alive. uploadedBytes_ must
// match the sum of the entries, so each removal takes its bytes off first.
TexturePtr Renderer::TextureFor(const std::shared_ptr<const Image>& image) {
  if (!image) return nullptr;
  ++uploadClock_;
  if (const auto it = uploaded_.find(image.get()); it != uploaded_.end()) {
    // The same address may be a new picture: only the very one uploaded counts.
    if (it->second.image.lock() == image && it->second.texture && it->second.texture->Valid()) {
      it->second.lastUse = uploadClock_;
      return it->second.texture;
    }
    uploadedBytes_ -= it->second.bytes;
    uploaded_.erase(it);
  }
  TexturePtr texture = CreateTexture(*image);
  if (!texture) return nullptr;
  const size_t bytes = image->rgba.size();
  if (bytes > kUploadedBudget) return texture;  // too big to keep
  // Room for it: pictures gone first, then those drawn longest ago.
  std::erase_if(uploaded_, [&](const auto& entry) {
    if (!entry.second.image.expired()) return false;
    uploadedBytes_ -= entry.second.bytes;
    return true;
  });
  // Ends with enough room, because bytes alone is known to fit the budget by now.
  while (uploadedBytes_ + bytes > kUploadedBudget && !uploaded_.empty()) {
    auto oldest = uploaded_.begin();
    for (auto it = uploaded_.begin(); it != uploaded_.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    uploadedBytes_ -= oldest->second.bytes;
    uploaded_.erase(oldest);
  }
  uploaded_[image.get()] = {image, texture, bytes, uploadClock_};
  uploadedBytes_ += bytes;
  return texture;
}

// Returns part of a picture already scaled to width x height, or null when the caller should scale
// it while drawing. Copies are made for the software backend only, from 4096 pixels up to a
// quarter of the budget, so one copy cannot push out all the others.
TexturePtr Renderer::ResizedCopy(const Texture& texture, const SDL_Rect& source, int width,
                                 int height) {
  // The GPU resamples for nothing; small pictures are cheap to resample as they are drawn.
  if (backendName_ != "software" || width <= 0 || height <= 0 ||
      static_cast<size_t>(width) * static_cast<size_t>(height) * 4 > kResizedBudget / 4 ||
      static_cast<long long>(width) * height < 64 * 64) {
    return nullptr;
  }
  SDL_Texture* from = texture.Native();
  if (!from) return nullptr;
  // The version is in the key, so a copy made from earlier contents is not found again.
  const std::string key = fmt::format("{}.{}:{},{},{},{}:{}x{}", texture.Id(), texture.Version(),
                                      source.x, source.y, source.w, source.h, width, height);
  ++resizedClock_;
  if (const auto it = resized_.find(key); it != resized_.end() && it->second.texture->Valid()) {
    it->second.lastUse = resizedClock_;
    return it->second.texture;
  }
  // Only sizes asked for again are kept (a size a tween passes through is drawn once).
  if (resizeAsked_.insert(key).second) {
    // Emptying the set loses little: a size still in use is merely asked for once more before it
    // is copied.
    if (resizeAsked_.size() > 512) resizeAsked_.clear();
    return nullptr;
  }
  SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, width, height);
  if (!target) return nullptr;
  // The picture's blend mode and modulation are read first and put back after the copy, as are the
  // target and the clip, so the caller finds its drawing state unchanged.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(from, &blend);
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(from, &r, &g, &b);
  SDL_GetTextureAlphaMod(from, &a);
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);  // the picture's own colour and alpha
  SDL_SetTextureColorMod(from, 255, 255, 255);
  SDL_SetTextureAlphaMod(from, 255);
  SDL_RenderCopy(renderer_, from, &source, nullptr);
  SDL_SetTextureBlendMode(from, blend);
  SDL_SetTextureColorMod(from, r, g, b);
  SDL_SetTextureAlphaMod(from, a);
  SDL_SetRenderTarget(renderer_, previous);
  ApplyClip();
  // The copy takes over the picture's blend mode, so it mixes with the frame as the picture itself
  // would.
  SDL_SetTextureBlendMode(target, blend);
  auto copy = std::make_shared<Texture>(target, width, height, alive_);
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  while (resizedBytes_ + bytes > kResizedBudget && !resized_.empty()) {
    auto oldest = resized_.begin();
    for (auto it = resized_.begin(); it != resized_.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    resizedBytes_ -= oldest->second.bytes;
    resized_.erase(oldest);
  }
  resized_[key] = {copy, bytes, resizedClock_};
  resizedBytes_ += bytes;
  return copy;
}

// A path loaded once is served from the cache, even if the file has changed since. A failure is
// not remembered, so the next call tries the file again.
TexturePtr Renderer::LoadTexture(const std::filesystem::path& path) {
  const std::string key = path.string();
  if (const auto it = fileTextures_.find(key); it != fileTextures_.end()) return it->second;
  SDL_Surface* surface = IMG_Load(key.c_str());
  if (!surface) {
    Log::Warningf("[Renderer] Cannot load picture {}: {}", key, IMG_GetError());
    return nullptr;
  }
  TexturePtr texture = CreateTextureFromSurface(surface);
  SDL_FreeSurface(surface);
  if (texture) fileTextures_[key] = texture;
  return texture;
}

// Copies the rows to their own place in a picture as large as the frame, so bands from DrawRows
// can be gathered in one Image, call by call. A picture of another size is first remade and filled
// with zeros, which loses the rows it held.
bool Renderer::ReadRows(int top, int bottom, Image& into) const {
  top = std::clamp(top, 0, height_);
  bottom = std::clamp(bottom, top, height_);
  if (into.width != width_ || into.height != height_ ||
      into.rgba.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    into.width = width_;
    into.height = height_;
    into.rgba.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  }
  if (bottom == top) return true;
  const SDL_Rect rows{0, top, width_, bottom - top};
  if (SDL_RenderReadPixels(
          renderer_, &rows, SDL_PIXELFORMAT_RGBA32,
          into.rgba.data() + static_cast<size_t>(top) * static_cast<size_t>(width_) * 4,
          width_ * 4) != 0) {
    Log::Warningf("[Renderer] Cannot read the frame: {}", SDL_GetError());
    return false;
  }
  return true;
}

// Reads the current render target, which is the frame between draw calls, since DrawMaskedTexture
// and ResizedCopy put it back after their detours.
std::optional<Image> Renderer::ReadFrame() const {
  Image image;
  image.width = width_;
  image.height = height_;
  image.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  const SDL_Rect all{0, 0, width_, height_};
  // The clip does not limit reading, but reading happens with the frame as the target.
  if (SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                           width_ * 4) != 0) {
    Log::Warningf("[Renderer] Cannot read the frame: {}", SDL_GetError());
    return std::nullopt;
  }
  return image;
}

// Saves what was painted last; during a recording that is still the frame before it.
bool Renderer::Screenshot(const std::filesystem::path& path) const {
  const auto frame = ReadFrame();
  if (!frame) return false;
  if (!SaveImagePng(*frame, path)) return false;
  Log::Debugf("[Renderer] Screenshot saved to {}", path.string());
  return true;
}

}  // namespace engine

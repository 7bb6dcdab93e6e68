#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/DrawList.h"
#include "engine/render/Geometry.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/Transform2D.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

enum class Gradient { None, Vertical, Horizontal };

// How a shape is filled: a colour, a two-colour gradient (Vertical: `color` at the top, `to`
// at the bottom; Horizontal: `color` at the left, `to` at the right), or a texture stretched
// over the shape's bounds and tinted by `color`.
struct Paint {
  Color color = colors::kWhite;
  Color to = colors::kWhite;
  Gradient gradient = Gradient::None;
  const Texture* texture = nullptr;

  Paint() = default;
  Paint(Color c) : color(c) {}  // NOLINT: a colour is the common paint
  static Paint VerticalGradient(Color top, Color bottom) {
    Paint p(top);
    p.to = bottom;
    p.gradient = Gradient::Vertical;
    return p;
  }
  static Paint HorizontalGradient(Color left, Color right) {
    Paint p(left);
    p.to = right;
    p.gradient = Gradient::Horizontal;
    return p;
  }
  static Paint Textured(const Texture& texture, Color tint = colors::kWhite) {
    Paint p(tint);
    p.texture = &texture;
    return p;
  }
};

enum class Flip { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

// A radial fill as timers draw it: `amount` (0..1) of a full turn starting at `startDegrees`
// (0 = right, -90 = top; angles grow clockwise on screen). `innerRatio` > 0 leaves a hole of
// that fraction of the radius (a ring).
struct RadialFill {
  float amount = 1;
  float startDegrees = -90;
  bool clockwise = true;
  float innerRatio = 0;
};

// Draws the frame in design coordinates (origin top-left, y down; 720 x 1280 by default),
// scaled by the view scale into a frame of its own pixel size (a window-sized frame draws the
// design at the window's size). Every primitive goes through the current transform (a stack,
// so a subtree can be drawn turned half round), the current clip (a stack of rectangles,
// intersected) and the current alpha (a stack of factors). Shapes have anti-aliased edges.
//
// The primitives between BeginFrame() and EndFrame() are recorded, then drawn at EndFrame():
// all of them, or only where the frame differs from the one drawn before it (the changed
// rectangles, each cleared and redrawn with every primitive that touches it). What a frame
// shows depends only on the primitives asked for, so a change is found whoever made it.
class Renderer {
 public:
  static constexpr int kDesignWidth = 720;
  static constexpr int kDesignHeight = 1280;

  // Frees what the drawing library keeps for the calling thread (the text of its last error).
  // The game draws on its main thread; a thread of its own that drew calls this before it ends.
  static void ReleaseThreadState();

  // A software renderer drawing into memory (tests, benchmarks, headless runs and windows
  // without a GPU): a frame of width x height pixels showing the design at `viewScale`.
  static std::unique_ptr<Renderer> CreateOffscreen(int width = kDesignWidth,
                                                   int height = kDesignHeight,
                                                   float viewScale = 1.0f);
  // The window's accelerated renderer; null when there is none. Its frame is sized with
  // Resize().
  static std::unique_ptr<Renderer> CreateAccelerated(SDL_Window* window);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The frame's size in pixels, and the frame pixels per design pixel.
  int Width() const { return width_; }
  int Height() const { return height_; }
  float ViewScale() const { return viewScale_; }
  // A new frame size (a resized window). The next frame is drawn whole. False (and the old
  // frame kept) when the frame cannot be made.
  bool Resize(int width, int height, float viewScale);
  // "software", "opengl", ... as SDL names the backend.
  const std::string& BackendName() const { return backendName_; }

  enum class Redraw { All, Changes };
  // Starts a frame cleared to `clear` and resets the stacks; EndFrame() draws it (the frame is
  // then what Screenshot() and ReadFrame() see until the next frame). With Redraw::Changes only
  // the rectangles that differ from the last frame drawn are redrawn (all of it when there is
  // no last frame, the clear colour changed or the frame was drawn on outside a frame).
  // Returns the rectangles redrawn, in frame pixels (empty: nothing changed).
  void BeginFrame(Color clear = colors::kBlack);
  const Damage& EndFrame(Redraw redraw = Redraw::All);
  // A recorded frame drawn whole in parts, spread over several calls (a large off-screen
  // picture drawn over a few of the game's frames): EndRecording() ends the frame's recording,
  // each DrawRows() draws rows from `top` to `bottom` or further (past any resampled picture
  // the cut would go through) and returns the row it drew up to, the next call's top, and
  // FinishRows() ends it once every row is drawn. The pixels are those EndFrame(Redraw::All)
  // would draw.
  void EndRecording();
  int DrawRows(int top, int bottom);
  void FinishRows();
  // The next EndFrame(Redraw::Changes) redraws everything.
  void ForgetFrame() { previousValid_ = false; }
  // The primitives of the last frame drawn that show (not wholly under opaque ones).
  const std::vector<DrawCommand>& LastFrameCommands() const { return previous_; }

  // Shapes.
  void FillRect(const RectF& rect, const Paint& paint);
  void FillRoundedRect(const RectF& rect, float radius, const Paint& paint);
  void StrokeRoundedRect(const RectF& rect, float radius, float width, Color color);
  void FillEllipse(const RectF& bounds, const Paint& paint);
  void StrokeEllipse(const RectF& bounds, float width, Color color);
  void FillCircle(PointF center, float radius, const Paint& paint) {
    FillEllipse({center.x - radius, center.y - radius, radius * 2, radius * 2}, paint);
  }
  void DrawLine(PointF from, PointF to, float width, Color color);
  void FillRadial(const RectF& bounds, const RadialFill& fill, const Paint& paint);
  // The part of `rect` a horizontal fill of `amount` (0..1) covers, from the left or right.
  static RectF HorizontalFillRect(const RectF& rect, float amount, bool fromLeft = true);

  // Pictures. `source` is a rectangle in texture pixels (the whole texture by default).
  void DrawTexture(const Texture& texture, const RectF& dest, Color tint = colors::kWhite,
                   Flip flip = Flip::None, std::optional<RectF> source = std::nullopt);
  TexturePtr CreateTexture(const Image& image);
  // A picture held in memory, uploaded once and kept while it lives and was drawn lately (the
  // frames of an animation shown in turn are not uploaded again each time round). The kept
  // uploads are bounded by kUploadedBudget bytes.
  TexturePtr TextureFor(const std::shared_ptr<const Image>& image);
  static constexpr size_t kUploadedBudget = 8u << 20;
  // Pictures the software renderer keeps resampled to the sizes they are drawn at.
  static constexpr size_t kResizedBudget = 4u << 20;
  // A PNG or JPEG file, cached by path; null (and a log line) when it cannot be read.
  TexturePtr LoadTexture(const std::filesystem::path& path);

  // Stacks. Push calls must be matched by Pop calls; EndFrame() drops what is left.
  void PushTransform(const Transform2D& transform);
  void PushRotation(float degrees, PointF pivot) {
    PushTransform(Transform2D::Rotation(degrees, pivot));
  }
  void PopTransform();
  // Design coordinates to frame pixels (the view scale included).
  const Transform2D& CurrentTransform() const { return transforms_.back(); }
  // Clips to `rect` (in current coordinates; under a rotation the clip is its bounding box).
  void PushClip(const RectF& rect);
  void PopClip();
  void PushAlpha(float factor);
  void PopAlpha();
  float CurrentAlpha() const { return alphas_.back(); }

  // The last completed frame.
  std::optional<Image> ReadFrame() const;
  // Rows [top, bottom) of the frame as drawn so far into the same rows of `into` (made the
  // frame's size when it is not).
  bool ReadRows(int top, int bottom, Image& into) const;
  bool Screenshot(const std::filesystem::path& path) const;

  // For the engine's text layer and window: the SDL objects behind the renderer.
  SDL_Renderer* Native() const { return renderer_; }
  SDL_Texture* FrameTexture() const { return frame_; }
  TexturePtr CreateTextureFromSurface(SDL_Surface* surface);

 private:
  struct Vertex;
  struct PathPoint;
  Renderer();
  bool Init(SDL_Renderer* renderer, SDL_Surface* surface, int width, int height, float viewScale);
  Transform2D BaseTransform() const;
  void ResetStacks();
  // The three steps of drawing a recorded frame: the commands that show are picked, each
  // area is redrawn with those that touch it, the frame becomes the last one drawn.
  void StopRecording();
  void ReplayArea(const PixelRect& area);
  void FinishReplay();
  void ApplyClip();
  // Anti-aliasing rim half-width in the current coordinates (half a frame pixel).
  float Fringe() const;
  // While a frame is recorded: keeps the primitive (with the transform, clip and alpha in force
  // and the pixels it may touch, grown by `pad` in current coordinates) and returns true.
  bool Record(DrawCommand command, const Texture* texture, float pad);
  void Replay(const DrawCommand& command, const Texture* texture);
  // Where the command covers the frame with opaque colour whatever lies below.
  void FindOpaqueAreas(DrawCommand& command, const Texture* texture) const;
  void FillPath(const std::vector<PathPoint>& path, const RectF& bounds, const Paint& paint);
  void StrokePath(const std::vector<PathPoint>& path, float width, Color color, bool closed);
  void Submit(const Texture* texture);
  void FillTargetRect(float x, float y, float w, float h, Color color);
  TexturePtr CornerTexture(int radius, int corner);
  void FillTargetGradient(const RectF& part, const RectF& bounds, const Paint& paint);
  // Draws `texture` cut to a shape: the shape's coverage (drawn by `drawMask` in coordinates
  // of the bounds' own box) becomes the picture's alpha. Results are cached by `shapeKey`.
  void DrawMaskedTexture(const Texture& texture, const RectF& bounds, Color tint,
                         const std::string& shapeKey, const std::function<void()>& drawMask);
  Color VertexColor(const Paint& paint, const RectF& bounds, PointF p) const;
  // The drawing itself.
  void RasterFillRect(const RectF& rect, const Paint& paint);
  void RasterFillRoundedRect(const RectF& rect, float radius, const Paint& paint);
  void RasterStrokeRoundedRect(const RectF& rect, float radius, float width, Color color);
  void RasterFillEllipse(const RectF& bounds, const Paint& paint);
  // An ellipse in a colour or gradient drawn from a cached coverage mask (software renderer,
  // upright transforms); false where the outline is filled instead.
  bool FillEllipseFromMask(const RectF& bounds, const Paint& paint);
  void RasterStrokeEllipse(const RectF& bounds, float width, Color color);
  void RasterLine(PointF from, PointF to, float width, Color color);
  void RasterRadial(const RectF& bounds, const RadialFill& fill, const Paint& paint);
  void RasterTexture(const Texture& texture, const RectF& dest, Color tint, Flip flip,
                     std::optional<RectF> source);
  // `source` of `texture` resampled to width x height, kept for the next draws (software
  // renderer only; null where resampling as drawn is as good).
  TexturePtr ResizedCopy(const Texture& texture, const SDL_Rect& source, int width, int height);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen: the (unused) surface the renderer was made on
  SDL_Texture* frame_ = nullptr;    // the frame: the render target every frame is drawn into
  int width_ = 0;
  int height_ = 0;
  float viewScale_ = 1;
  std::string backendName_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<Transform2D> transforms_{Transform2D{}};
  std::vector<std::optional<RectF>> clips_{std::nullopt};
  std::vector<float> alphas_{1.0f};
  std::unordered_map<std::string, TexturePtr> fileTextures_;
  struct Masked {
    TexturePtr target;
    std::string shapeKey;
    uint64_t lastUse = 0;
  };
  std::unordered_map<std::string, Masked> masked_;
  uint64_t maskClock_ = 0;
  std::unordered_map<int, TexturePtr> corners_;
  struct Uploaded {
    std::weak_ptr<const Image> image;
    TexturePtr texture;
    size_t bytes = 0;
    uint64_t lastUse = 0;
  };
  std::unordered_map<const Image*, Uploaded> uploaded_;
  struct Resized {
    TexturePtr texture;
    size_t bytes = 0;
    uint64_t lastUse = 0;
  };
  std::unordered_map<std::string, Resized> resized_;
  std::unordered_set<std::string> resizeAsked_;
  struct EllipseMask {
    TexturePtr texture;
    size_t bytes = 0;
    uint64_t lastUse = 0;
  };
  static constexpr size_t kEllipseBudget = 2u << 20;
  static constexpr size_t kMaxEllipses = 256;
  std::unordered_map<std::string, EllipseMask> ellipses_;
  size_t ellipseBytes_ = 0;
  uint64_t ellipseClock_ = 0;
  size_t resizedBytes_ = 0;
  uint64_t resizedClock_ = 0;
  size_t uploadedBytes_ = 0;
  uint64_t uploadClock_ = 0;
  // Recording: this frame's primitives (with the pictures they draw, held until drawn) and
  // the last frame drawn; the redraw's rectangle limits every clip while it is replayed.
  bool recording_ = false;
  bool replaying_ = false;
  bool previousValid_ = false;
  bool banded_ = false;  // recorded, being drawn in rows
  Color clear_ = colors::kBlack;
  Color previousClear_ = colors::kBlack;
  std::vector<DrawCommand> commands_;
  std::vector<std::shared_ptr<const Texture>> commandTextures_;
  std::vector<uint8_t> visible_;
  std::vector<DrawCommand> shown_;  // the commands not hidden under opaque ones
  std::vector<std::shared_ptr<const Texture>> shownTextures_;
  std::vector<DrawCommand> previous_;
  std::optional<PixelRect> redrawClip_;
  Damage damage_;
  // Scratch buffers reused by every draw call.
  std::vector<PathPoint> path_;
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/Transform2D.h"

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

// Draws the frame in design coordinates (origin top-left, y down; one unit is one pixel of the
// frame, 720 x 1280 by default). Every primitive goes through the current transform (a stack,
// so a subtree can be drawn turned half round), the current clip (a stack of rectangles,
// intersected) and the current alpha (a stack of factors). Shapes have anti-aliased edges.
class Renderer {
 public:
  static constexpr int kDesignWidth = 720;
  static constexpr int kDesignHeight = 1280;

  // Frees what the drawing library keeps for the calling thread (the text of its last error).
  // The game draws on its main thread; a thread of its own that drew calls this before it ends.
  static void ReleaseThreadState();

  // A software renderer drawing into memory: tests, benchmarks and headless tools.
  static std::unique_ptr<Renderer> CreateOffscreen(int width = kDesignWidth,
                                                   int height = kDesignHeight);
  // A renderer for a window (used by Window); null when the frame cannot be created.
  static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window, bool software,
                                                   int width = kDesignWidth,
                                                   int height = kDesignHeight);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // "software", "opengl", ... as SDL names the backend.
  const std::string& BackendName() const { return backendName_; }

  // Starts a frame cleared to `clear` and resets the stacks; EndFrame() completes it (the
  // frame is then what Screenshot() and ReadFrame() see until the next BeginFrame()).
  void BeginFrame(Color clear = colors::kBlack);
  void EndFrame();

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
  // A PNG or JPEG file, cached by path; null (and a log line) when it cannot be read.
  TexturePtr LoadTexture(const std::filesystem::path& path);

  // Stacks. Push calls must be matched by Pop calls; EndFrame() drops what is left.
  void PushTransform(const Transform2D& transform);
  void PushRotation(float degrees, PointF pivot) {
    PushTransform(Transform2D::Rotation(degrees, pivot));
  }
  void PopTransform();
  const Transform2D& CurrentTransform() const { return transforms_.back(); }
  // Clips to `rect` (in current coordinates; under a rotation the clip is its bounding box).
  void PushClip(const RectF& rect);
  void PopClip();
  void PushAlpha(float factor);
  void PopAlpha();
  float CurrentAlpha() const { return alphas_.back(); }

  // The last completed frame.
  std::optional<Image> ReadFrame() const;
  bool Screenshot(const std::filesystem::path& path) const;

  // For the engine's text layer and window: the SDL objects behind the renderer.
  SDL_Renderer* Native() const { return renderer_; }
  SDL_Texture* FrameTexture() const { return frame_; }
  TexturePtr CreateTextureFromSurface(SDL_Surface* surface);

 private:
  struct Vertex;
  struct PathPoint;
  Renderer();
  bool Init(SDL_Renderer* renderer, SDL_Surface* surface, int width, int height);
  void ApplyClip();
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

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen: the memory the frame is drawn into
  SDL_Texture* frame_ = nullptr;    // window: the frame drawn, then scaled to the window
  int width_ = 0;
  int height_ = 0;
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
  // Scratch buffers reused by every draw call.
  std::vector<PathPoint> path_;
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine

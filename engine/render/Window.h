#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/render/InputEvent.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererChoice.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "Arena";
  int width = 405;
  int height = 720;
  // No display: SDL's dummy video driver and the software renderer (frames still render).
  bool headless = false;
  // "software", "gpu" or "auto"; empty: the ARENA_RENDERER environment variable decides.
  std::string renderer;
};

// Where the design frame sits in a window: scaled to fit, centred, bars on the other axis.
struct Letterbox {
  RectF area;  // in window pixels
  float scale = 1;

  static Letterbox Fit(float windowWidth, float windowHeight,
                       float designWidth = Renderer::kDesignWidth,
                       float designHeight = Renderer::kDesignHeight);
  // The same, on whole pixels: the frame drawn at the window's size and where it goes.
  static Letterbox FitPixels(int windowWidth, int windowHeight);
  PointF WindowToDesign(PointF p) const { return {(p.x - area.x) / scale, (p.y - area.y) / scale}; }
  PointF DesignToWindow(PointF p) const { return {area.x + p.x * scale, area.y + p.y * scale}; }
};

// The game's window: a resizable portrait window showing the design frame letterboxed, drawn
// at the window's size by the GPU or (where there is none, or only a rasteriser running on the
// CPU) by SDL's software renderer writing into the window's pixels; its events translated into
// InputEvents.
class Window {
 public:
  // Null (and a log line) when no window can be opened. When no display is available the
  // window falls back to headless mode by itself.
  static std::unique_ptr<Window> Create(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Renderer& GetRenderer() { return *renderer_; }
  bool IsHeadless() const { return headless_; }
  RenderBackend Backend() const { return backend_; }

  // Shows the last completed frame of the renderer, letterboxed: all of it, or only the
  // rectangles of `changed` (frame pixels) while the window still shows the rest.
  void Present();
  void Present(const Damage& changed);
  // Every platform event since the last call, translated; events of no interest are dropped.
  // A resize refits the frame to the window (the next frame is then drawn whole).
  std::vector<InputEvent> PollEvents();
  // Waits until a platform event is queued or `seconds` pass; true when an event came.
  bool WaitForEvent(double seconds);
  // From any thread: ends a WaitForEvent early.
  static void Wake();

  // The window's size in window pixels (the coordinates of mouse events).
  int Width() const;
  int Height() const;
  Letterbox CurrentLetterbox() const;
  PointF WindowToDesign(PointF p) const { return CurrentLetterbox().WindowToDesign(p); }
  PointF DesignToWindow(PointF p) const { return CurrentLetterbox().DesignToWindow(p); }

  void StartTextInput();
  void StopTextInput();

 private:
  Window() = default;
  // Sizes the frame to the window; true when its size or scale changed.
  bool FitFrame();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  RenderBackend backend_ = RenderBackend::Software;
  bool headless_ = false;
  bool presentAll_ = true;  // the window's pixels are unknown (new, resized or exposed)
};

}  // namespace engine

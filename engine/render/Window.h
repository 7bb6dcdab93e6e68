#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/render/InputEvent.h"
#include "engine/render/Renderer.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "Arena";
  int width = 405;
  int height = 720;
  // No display: SDL's dummy video driver and the software renderer (frames still render).
  bool headless = false;
  bool forceSoftware = false;
};

// Where the design frame sits in a window: scaled to fit, centred, bars on the other axis.
struct Letterbox {
  RectF area;  // in window pixels
  float scale = 1;

  static Letterbox Fit(float windowWidth, float windowHeight,
                       float designWidth = Renderer::kDesignWidth,
                       float designHeight = Renderer::kDesignHeight);
  PointF WindowToDesign(PointF p) const { return {(p.x - area.x) / scale, (p.y - area.y) / scale}; }
  PointF DesignToWindow(PointF p) const { return {area.x + p.x * scale, area.y + p.y * scale}; }
};

// The game's window: a resizable portrait window showing the design frame letterboxed, its
// renderer, and its events translated into InputEvents.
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

  // Shows the last completed frame of the renderer, letterboxed.
  void Present();
  // Every platform event since the last call, translated; events of no interest are dropped.
  std::vector<InputEvent> PollEvents();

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

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  bool headless_ = false;
};

}  // namespace engine

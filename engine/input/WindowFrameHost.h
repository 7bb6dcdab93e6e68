#pragma once

#include <memory>

#include "engine/core/MainLoop.h"
#include "engine/render/Color.h"

namespace engine {

class Window;

// The main loop's window side: before each frame the window's events go to the input router
// (pointers and keys to the widgets, window events to the application callbacks); after it
// the UI is drawn and shown. The input router starts and stops the window's text entry as
// input fields take and lose the focus.
class WindowFrameHost : public FrameHost {
 public:
  WindowFrameHost(Engine& engine, std::unique_ptr<Window> window);
  ~WindowFrameHost() override;

  Window& GetWindow() { return *window_; }
  Color clearColor = colors::kBlack;

  bool PollEvents(Engine& engine) override;
  void Present(Engine& engine) override;
  // Hidden or minimised, as the window's last events said.
  bool IsHidden() const override { return hidden_; }
  // Draws the current frame without showing it (screenshots).
  void Render(Engine& engine);

 private:
  std::unique_ptr<Window> window_;
  bool hidden_ = false;
};

}  // namespace engine

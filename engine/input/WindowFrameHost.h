#pragma once

#include <memory>

#include "engine/core/MainLoop.h"
#include "engine/render/Color.h"

namespace engine {

class MainThreadQueue;
class Window;

// The main loop's window side: before each frame the window's events go to the input router
// (pointers and keys to the widgets, window events to the application callbacks); after it
// the UI is drawn where it changed and those parts are shown (nothing at all when nothing
// changed). The input router starts and stops the window's text entry as input fields take
// and lose the focus; work posted to the main thread wakes an idle wait.
class WindowFrameHost : public FrameHost {
 public:
  WindowFrameHost(Engine& engine, std::unique_ptr<Window> window);
  ~WindowFrameHost() override;

  Window& GetWindow() { return *window_; }
  Color clearColor = colors::kBlack;

  bool PollEvents(Engine& engine) override;
  void Present(Engine& engine) override;
  bool PresentedChange() const override { return changed_; }
  bool WaitForEvent(double seconds) override;
  // Hidden or minimised, as the window's last events said.
  bool IsHidden() const override { return hidden_; }
  // Draws the whole current frame without showing it (screenshots).
  void Render(Engine& engine);

 private:
  std::unique_ptr<Window> window_;
  std::weak_ptr<MainThreadQueue> mainThread_;
  bool hidden_ = false;
  bool changed_ = true;
};

}  // namespace engine

#include "engine/input/WindowFrameHost.h"

#include "engine/core/Engine.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"

namespace engine {

WindowFrameHost::WindowFrameHost(Engine& engine, std::unique_ptr<Window> window)
    : window_(std::move(window)) {
  Window* w = window_.get();
  UiSystem::Of(engine).Input().onTextInputWanted = [w](bool wanted) {
    if (wanted) {
      w->StartTextInput();
    } else {
      w->StopTextInput();
    }
  };
}

WindowFrameHost::~WindowFrameHost() = default;

bool WindowFrameHost::PollEvents(Engine& engine) {
  InputRouter& input = UiSystem::Of(engine).Input();
  for (const InputEvent& e : window_->PollEvents()) {
    if (e.type == InputEventType::WindowHidden) hidden_ = true;
    // A quit asked for while hidden wakes the loop too: the next frame hands it to the game.
    if (e.type == InputEventType::WindowShown || e.type == InputEventType::Quit) hidden_ = false;
    input.Inject(e);
  }
  return true;
}

void WindowFrameHost::Render(Engine& engine) {
  UiSystem::Of(engine).RenderFrame(window_->GetRenderer(), clearColor);
}

void WindowFrameHost::Present(Engine& engine) {
  Render(engine);
  window_->Present();
}

}  // namespace engine

/*
 * Connects a window to the engine's frame: events are copied into the input router's queue, and
 * the UI is drawn and presented by its changed parts. It also hooks the main thread's queue to the
 * window's wake call for as long as the host lives.
 */
#include "engine/input/WindowFrameHost.h"

#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"

namespace engine {

WindowFrameHost::WindowFrameHost(Engine& engine, std::unique_ptr<Window> window)
    : window_(std::move(window)), mainThread_(engine.MainThread()) {
  // The queue is held weakly, so both this and the destructor must cope with it being gone.
  if (auto queue = mainThread_.lock()) queue->SetWakeHook(&Window::Wake);
  Window* w = window_.get();
  UiSystem::Of(engine).Input().onTextInputWanted = [w](bool wanted) {
    if (wanted) {
      w->StartTextInput();
    } else {
      w->StopTextInput();
    }
  };
}

WindowFrameHost::~WindowFrameHost() {
  if (auto queue = mainThread_.lock()) queue->SetWakeHook(nullptr);
}

bool WindowFrameHost::PollEvents(Engine& engine) {
  InputRouter& input = UiSystem::Of(engine).Input();
  for (const InputEvent& e : window_->PollEvents()) {
    // Events are taken in order, so when one batch holds both a hide and a show, the later one
    // decides.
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
  const Damage& changed = UiSystem::Of(engine).RenderChanges(window_->GetRenderer(), clearColor);
  // Kept for PresentedChange, which reports on the latest Present.
  changed_ = !changed.Empty();
  window_->Present(changed);
}

bool WindowFrameHost::WaitForEvent(double seconds) {
  // False tells the caller that no wait took place.
  if (window_->IsHeadless()) return false;
  window_->WaitForEvent(seconds);
  return true;
}

}  // namespace engine

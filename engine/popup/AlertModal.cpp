/*
 * Shows alerts as a modal canvas, one at a time. Show opens a request at once or queues it; a
 * button click leads to Close, which destroys the canvas, runs the callback and opens the next
 * request in order. open_ tells whether an alert is up, and done_ holds that alert's callback.
 */
#include "engine/popup/AlertModal.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/device/DeviceServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"

namespace engine {

std::shared_ptr<AlertModal> AlertModal::Install(Engine& engine) {
  auto modal = std::make_shared<AlertModal>(engine);
  engine.SetService<INativeAlert>(modal);
  if (auto* device = engine.Service<DeviceServices>()) device->alert = modal;
  return modal;
}

void AlertModal::Show(const std::string& title, const std::string& message,
                      const std::vector<std::string>& buttons, std::function<void(int)> done) {
  // An empty list becomes one "OK" button, so the alert can be answered and Open does not divide
  // by zero.
  Request r{title, message, buttons.empty() ? std::vector<std::string>{"OK"} : buttons,
            std::move(done)};
  if (open_) {
    queue_.push_back(std::move(r));
    return;
  }
  Open(std::move(r));
}

void AlertModal::Open(Request r) {
  Engine::BuildScope build(engine_);
  GameObject* root = ui::CreateCanvas(engine_, "NativeAlert", kSortOrder);
  root->SetPersistent(true);
  open_ = root;
  done_ = std::move(r.done);
  ui::CreateImage(*root, "Backdrop", Canvas::FrameRect(), Color{0, 0, 0, 150});
  UiImage* panel = ui::CreateImage(*root, "Panel", {60, 420, 600, 440}, colors::kWhite);
  panel->shape = ImageShape::Rounded;
  panel->cornerRadius = 28;
  ui::CreateText(panel->gameObject(), "Title", {30, 24, 540, 70}, r.title, 40, colors::kBlack)
      ->style = kStyleBold;
  Text* msg = ui::CreateText(panel->gameObject(), "Message", {30, 100, 540, 200}, r.message, 30,
                             Color{60, 60, 60, 255});
  msg->richText = false;
  const int n = static_cast<int>(r.buttons.size());
  // 540 is the panel's 600 less 30 on either side. Two buttons are 260 wide, at x 30 and 310,
  // ending at 570.
  const float gap = 20, width = (540 - gap * static_cast<float>(n - 1)) / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    Button* b = ui::CreateButton(panel->gameObject(), "Button" + std::to_string(i),
                                 {30 + static_cast<float>(i) * (width + gap), 330, width, 84},
                                 r.buttons[static_cast<size_t>(i)]);
    b->onClick.Connect([this, i] { Close(i); });
    // The keyboard answers too: Return takes the first button, Escape the last (the way out).
    if (i == 0) b->AddShortcut("Return");
    // A single button is both first and last and gets both keys.
    if (i == n - 1) b->AddShortcut("Escape");
  }
}

// open_ and done_ are cleared before the callback runs, so the callback may call Show and have its
// alert open immediately, ahead of queued ones. The second test of open_ then keeps the queue
// waiting.
void AlertModal::Close(int index) {
  if (GameObject* o = open_.get()) Destroy(o);
  open_.reset();
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done(index);
  if (!open_ && !queue_.empty()) {
    Request next = std::move(queue_.front());
    queue_.pop_front();
    Open(std::move(next));
  }
}

}  // namespace engine

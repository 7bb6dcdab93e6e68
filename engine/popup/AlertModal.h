#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/device/NativeAlert.h"

namespace engine {

class Engine;
class GameObject;

// The native alert as an in-game modal: a dimmed screen ("NativeAlert") with a panel holding
// the title ("Title"), the message ("Message") and one button per label ("Button0", ...).
// Pressing a button closes the modal and passes its index to `done` (once). Alerts asked
// for while one is open wait their turn.
class AlertModal : public INativeAlert {
 public:
  static constexpr int kSortOrder = 25000;

  explicit AlertModal(Engine& engine) : engine_(engine) {}

  // Creates the modal and makes it the engine's alert service (and the device services'
  // alert when those are attached).
  static std::shared_ptr<AlertModal> Install(Engine& engine);

  void Show(const std::string& title, const std::string& message,
            const std::vector<std::string>& buttons, std::function<void(int)> done) override;
  bool IsOpen() const { return static_cast<bool>(open_); }
  size_t Waiting() const { return queue_.size(); }

 private:
  struct Request {
    std::string title, message;
    std::vector<std::string> buttons;
    std::function<void(int)> done;
  };
  void Open(Request request);
  void Close(int index);

  Engine& engine_;
  Ref<GameObject> open_;
  std::function<void(int)> done_;
  std::deque<Request> queue_;
};

}  // namespace engine

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// A modal question with buttons. `done` receives the index of the pressed button (0 for the
// first). The in-game modal that implements it belongs to the widget layer.
class INativeAlert {
 public:
  virtual ~INativeAlert() = default;
  virtual void Show(const std::string& title, const std::string& message,
                    const std::vector<std::string>& buttons, std::function<void(int)> done) = 0;
};

}  // namespace engine

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Starts the desktop's handler for a link that has already been checked.
class ILinkLauncher {
 public:
  virtual ~ILinkLauncher() = default;
  virtual bool Launch(const std::string& url) = 0;
};

// Runs "xdg-open URL" through posix_spawn with an argument vector (never a shell).
class XdgOpenLauncher final : public ILinkLauncher {
 public:
  bool Launch(const std::string& url) override;
};

// Keeps the links it is given (tests, headless runs).
class RecordingLinkLauncher final : public ILinkLauncher {
 public:
  bool Launch(const std::string& url) override {
    launched.push_back(url);
    return true;
  }
  std::vector<std::string> launched;
};

// Whether `url` may be handed to the desktop: an absolute http or https link with a host and
// no spaces or control characters. Every other scheme (file:, javascript:, data:, custom app
// schemes) is refused.
bool IsOpenableLink(std::string_view url);

// Opens links in the browser. Refused links are logged and never reach the launcher.
class LinkOpener {
 public:
  explicit LinkOpener(std::shared_ptr<ILinkLauncher> launcher) : launcher_(std::move(launcher)) {}
  bool Open(const std::string& url);

 private:
  std::shared_ptr<ILinkLauncher> launcher_;
};

}  // namespace engine

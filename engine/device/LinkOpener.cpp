#include "engine/device/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

bool IsOpenableLink(std::string_view url) {
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return false;
  const std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return false;
  const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  // The host is what follows any user info; it must not be empty.
  const std::string_view host = authority.substr(authority.rfind('@') + 1);
  return !host.empty() && host[0] != ':';
}

bool XdgOpenLauncher::Launch(const std::string& url) {
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Warningf("[Device] Cannot start xdg-open (error {})", rc);
    return false;
  }
  // Reap the opener when it ends so no zombie stays behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

namespace {

// The link as it may appear in a log line: control characters shown as '?'.
std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 200));
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

}  // namespace

bool LinkOpener::Open(const std::string& url) {
  if (!IsOpenableLink(url)) {
    Log::Warningf("[Device] Refused to open link \"{}\": only http and https links open",
                  Printable(url));
    return false;
  }
  if (!launcher_) {
    Log::Warning("[Device] No link launcher; link not opened");
    return false;
  }
  Log::Debugf("[Device] Open link {}", url);
  return launcher_->Launch(url);
}

}  // namespace engine

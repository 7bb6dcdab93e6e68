/*
 * Picks the data folder, creates it, and turns relative names into paths inside it. Resolve and
 * PathOf only compute paths and leave the disk unchanged, so Create has to succeed before files
 * can be written under a new root.
 */
#include "engine/storage/DataDirectory.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

std::optional<std::filesystem::path> DataDirectory::Resolve(std::string_view flag,
                                                            const Environment& environment) {
  if (!flag.empty()) {
    // A flag that fails here ends the search; the environment is not tried instead. Normalising is
    // textual: from /home/u, "x/../data" gives /home/u/data.
    std::error_code ec;
    std::filesystem::path root = std::filesystem::absolute(std::filesystem::path(flag), ec);
    if (ec) {
      Log::Errorf("[DataDirectory] Cannot use the data folder {}: {}", flag, ec.message());
      return std::nullopt;
    }
    return root.lexically_normal();
  }
  // A relative XDG_DATA_HOME is to be ignored.
  if (auto xdg = environment("XDG_DATA_HOME");
      xdg && !xdg->empty() && std::filesystem::path(*xdg).is_absolute()) {
    return (std::filesystem::path(*xdg) / "arena").lexically_normal();
  }
  // An empty HOME needs no test of its own, since an empty path is not absolute.
  if (auto home = environment("HOME"); home && std::filesystem::path(*home).is_absolute()) {
    return (std::filesystem::path(*home) / ".local" / "share" / "arena").lexically_normal();
  }
  Log::Error("[DataDirectory] No data folder: HOME is not set to an absolute path");
  return std::nullopt;
}

std::optional<std::filesystem::path> DataDirectory::Resolve(std::string_view flag) {
  return Resolve(flag, [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

DataDirectory::DataDirectory(std::filesystem::path root) : root_(std::move(root)) {}

bool DataDirectory::Create() const {
  std::error_code ec;
  const bool made = std::filesystem::create_directories(root_, ec);
  // A folder the game makes holds the player's secrets: its owner alone may look inside. A
  // folder that was there before is left as it is (it may be shared); the files with secrets
  // are the owner's only in any case.
  if (made && !ec) {
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  }
  // An error from creating the folder or setting its permissions skips the folder test, so its
  // message survives for the log.
  if (ec || !std::filesystem::is_directory(root_, ec)) {
    Log::Errorf("[DataDirectory] Cannot create the data folder {}: {}", root_.string(),
                ec ? ec.message() : "not a folder");
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> DataDirectory::PathOf(std::string_view relative) const {
  auto refuse = [relative](const char* why) {
    Log::Errorf("[DataDirectory] Refusing the file name \"{}\": {}", relative, why);
    return std::nullopt;
  };
  if (relative.empty()) return refuse("empty");
  // System calls stop at a NUL, so the file opened would differ from the name checked here.
  if (relative.find('\0') != std::string_view::npos) return refuse("contains a NUL");
  const std::filesystem::path name(relative);
  // Joining an absolute path with / would replace the root instead of extending it.
  if (name.has_root_path()) return refuse("absolute");
  bool namesSomething = false;
  // Parts are compared whole: "a/../b" is refused although it stays inside, while "a..b" passes.
  // "./" yields only "." and an empty part, so it names nothing.
  for (const auto& part : name) {
    if (part == "..") return refuse("leaves the data folder");
    if (!part.empty() && part != ".") namesSomething = true;
  }
  if (!namesSomething) return refuse("names the data folder itself");
  return root_ / name.lexically_normal();
}

}  // namespace engine

#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The folder where the stores and the player's files live, and the only way to name a file
// inside it: names that would leave the folder are refused.
class DataDirectory {
 public:
  // Reads an environment variable; returns nullopt when it is not set.
  using Environment = std::function<std::optional<std::string>(std::string_view name)>;

  // The folder to use: `flag` (the --data-dir value) when not empty, made absolute; else
  // $XDG_DATA_HOME/arena when that variable holds an absolute path; else $HOME/.local/share/arena.
  // Nullopt (with a log line) when none of them is usable.
  static std::optional<std::filesystem::path> Resolve(std::string_view flag,
                                                      const Environment& environment);
  // The same, reading the process environment.
  static std::optional<std::filesystem::path> Resolve(std::string_view flag);

  explicit DataDirectory(std::filesystem::path root);

  // Creates the folder (and its parents) when missing. False, with a log line, on failure.
  bool Create() const;

  const std::filesystem::path& Root() const { return root_; }

  // The path of `relative` inside the folder. Refused (nullopt and a log line) when the name is
  // empty, absolute, contains a ".." part or a NUL, or names the folder itself.
  std::optional<std::filesystem::path> PathOf(std::string_view relative) const;

 private:
  std::filesystem::path root_;
};

}  // namespace engine

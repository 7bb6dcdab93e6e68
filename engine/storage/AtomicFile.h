#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary file in the
// target's folder, is flushed to the disk, and is then renamed over the target (and the folder
// flushed), so the target holds either its old content or the new one, never a part of it.
class AtomicFile {
 public:
  // False, with a log line, when any step fails; the target is then left as it was and the
  // temporary file is removed.
  static bool Write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
  static bool WriteText(const std::filesystem::path& target, std::string_view text);

  // The whole content, or nullopt when the file cannot be opened or read (a log line unless the
  // file simply does not exist).
  static std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& file);
  static std::optional<std::string> ReadText(const std::filesystem::path& file);
};

}  // namespace engine

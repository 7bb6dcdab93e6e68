#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

// Where tests write what is looked at afterwards (screenshots, rendered pages): the build folder
// ctest names in ARENA_BINARY_DIR, else a folder in the system's temporary folder.
inline std::filesystem::path BinaryDir() {
  if (const char* dir = std::getenv("ARENA_BINARY_DIR"); dir != nullptr && *dir != '\0') return dir;
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  dir /= "arena-test-output";
  std::filesystem::create_directories(dir, ec);
  return dir;
}

// One of the programs the build makes in app/ (arena, arena-services): under ARENA_BINARY_DIR,
// else in the build folder the running test program belongs to (<build>/tests/<program>).
inline std::string ProgramPath(std::string_view name) {
  if (const char* dir = std::getenv("ARENA_BINARY_DIR"); dir != nullptr && *dir != '\0')
    return (std::filesystem::path(dir) / "app" / name).string();
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "app" / name).string();
}

}  // namespace testsupport

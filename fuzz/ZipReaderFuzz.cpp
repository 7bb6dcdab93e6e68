// Bytes as a downloaded archive: unpacking refuses what it must and writes nothing outside its
// folder, whatever the archive claims.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  // Memory-backed when the system has such a folder: each run writes and reads files.
  static const std::filesystem::path root =
      (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path()) /
      ("arena-zip-fuzz-" + std::to_string(getpid()));
  const auto archive = root / "in.zip";
  const auto box = root / "box";
  const auto out = box / "out";
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::filesystem::create_directories(box, ec);
  std::ofstream(archive, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::ZipLimits limits;
  limits.maxEntryBytes = 1 << 20;
  limits.maxTotalBytes = 4 << 20;
  const auto result = engine::ExtractZip(archive, out, limits);
  // Nothing lands beside the folder it was unpacked into.
  for (const auto& entry : std::filesystem::directory_iterator(box, ec))
    if (entry.path() != out) __builtin_trap();
  if (result.ok) {
    for (const auto& name : result.files)
      if (!std::filesystem::is_regular_file(out / name, ec)) __builtin_trap();
  }
  std::filesystem::remove_all(root, ec);
  return 0;
}

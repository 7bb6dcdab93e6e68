#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// How much an archive may unpack to. Archives come from elsewhere (downloads): a few bytes of
// archive can claim gigabytes, or millions of entries.
struct ZipLimits {
  std::size_t maxEntries = 256;
  std::uint64_t maxEntryBytes = 8ull * 1024 * 1024;
  std::uint64_t maxTotalBytes = 32ull * 1024 * 1024;
};

struct ZipExtractResult {
  bool ok = false;
  std::string error;               // why the archive was refused; empty when ok
  std::vector<std::string> files;  // the files written, relative to the folder, in entry order
};

// Unpacks every entry of a zip archive into `folder` (made when missing), overwriting files of
// the same name. The archive is checked whole before anything is written: it is refused when it
// cannot be read, is encrypted, holds a link or any entry whose name is absolute, has a ".." part,
// a backslash or a control character, or when it passes the limits. Entries are read with their
// check sums verified; a refused archive may leave the files written before the fault (unpack
// into a fresh folder to keep all or nothing).
ZipExtractResult ExtractZip(const std::filesystem::path& archive,
                            const std::filesystem::path& folder, const ZipLimits& limits = {});

}  // namespace engine

/*
 * Unpacks a zip archive into a folder in two passes. The first reads only what the archive says
 * about its entries and refuses it as a whole for a bad name, an encrypted or link entry or a size
 * over the limits, before anything is written. The second makes the folders and writes the files
 * in archive order through AtomicFile. Refusals go through Refuse, which builds a fresh result, so
 * one in the second pass leaves earlier files on disk without listing them.
 */
#include "engine/storage/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace engine {
namespace {

struct ZipCloser {
  // Discarding closes the archive without writing anything back to it.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Whether bytes form UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // i + extra is the index of the last byte needed. A three-byte lead at index 1 of a 3-byte
    // text needs index 3, so the text is cut short.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 = 0xE9.
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // The table is indexed by the number of following bytes. C0 AF decodes to 0x2F, a slash in two
    // bytes, and fails because two-byte forms start at 0x80.
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// A relative name of plain parts: no root, no "." or ".." part, no backslash (another
// platform's separator), no control character, and UTF-8. Checked on the name's bytes as the
// archive holds them: converted from an old code page, control bytes would read as letters.
bool SafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  // The <= gives a name that ends in a slash one last empty part. "a/b/" reaches start 4 with end
  // 4, the size, and passes; "a//b" has its empty part at 2, before the end, and fails.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string part = name.substr(start, end - start);
    // An empty part is only allowed as the trailing slash of a folder entry.
    if (part.empty() && end != name.size()) return false;
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  for (unsigned char c : name) {
    // A colon marks a drive on Windows, so it is refused like the backslash.
    if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
  }
  return ValidUtf8(name);
}

bool IsLink(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  if (system != ZIP_OPSYS_UNIX) return false;
  // Unix entries keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, whose type bits
  // 0xA000 mean a symbolic link.
  return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

ZipExtractResult Refuse(const std::filesystem::path& archive, std::string why) {
  Log::Warningf("[Zip] refusing {}: {}", archive.filename().string(), why);
  ZipExtractResult result;
  result.error = std::move(why);
  return result;
}

}  // namespace

ZipExtractResult ExtractZip(const std::filesystem::path& archive,
                            const std::filesystem::path& folder, const ZipLimits& limits) {
  int openError = 0;
  // ZIP_CHECKCONS adds libzip's consistency checks on opening, so some damaged archives fail
  // already here.
  ZipPtr zip(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, openError);
    // The text belongs to `error`, so it is copied before zip_error_fini releases it.
    std::string why = std::string("unreadable archive: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return Refuse(archive, std::move(why));
  }
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  // Has to come before the cast below, which would turn -1 into a huge count.
  if (count < 0) return Refuse(archive, "unreadable archive");
  if (static_cast<std::size_t>(count) > limits.maxEntries)
    return Refuse(archive, "too many entries (" + std::to_string(count) + ")");

  struct Entry {
    zip_uint64_t index;
    std::string name;
    std::uint64_t size;
  };
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The raw flag gives the name's bytes unconverted, as SafeEntryName expects. libzip marks the
    // fields it filled in `valid`, so name and size are used only after that test.
    if (zip_stat_index(zip.get(), index, ZIP_FL_ENC_RAW, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
      return Refuse(archive, "unreadable entry " + std::to_string(i));
    const std::string name = stat.name;
    if (!SafeEntryName(name)) return Refuse(archive, "unsafe entry name");
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
      return Refuse(archive, "encrypted entry " + name);
    if (IsLink(zip.get(), index)) return Refuse(archive, "link entry " + name);
    if (stat.size > limits.maxEntryBytes) return Refuse(archive, "entry too large: " + name);
    // These are announced sizes. The reading loop below holds each entry to its own, so this total
    // also bounds what gets written.
    total += stat.size;
    if (total > limits.maxTotalBytes) return Refuse(archive, "archive unpacks too large");
    entries.push_back({index, name, stat.size});
  }

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Refuse(archive, "cannot make " + folder.string() + ": " + ec.message());

  ZipExtractResult result;
  for (const Entry& entry : entries) {
    // Joining with an absolute path would drop `folder`, so this relies on SafeEntryName having
    // refused a leading slash.
    const std::filesystem::path target = folder / entry.name;
    if (entry.name.back() == '/') {
      std::filesystem::create_directories(target, ec);
      if (ec) return Refuse(archive, "cannot make folder " + entry.name);
      continue;
    }
    ZipFilePtr file(zip_fopen_index(zip.get(), entry.index, 0));
    if (!file) return Refuse(archive, "cannot open entry " + entry.name);
    // One byte more than announced: an entry that holds more than its header says is refused.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entry.size) + 1);
    std::size_t filled = 0;
    // One read may return less than asked for, so it repeats until the end of the entry or a full
    // buffer. For 100 announced bytes the buffer has 101; ending with 99 or 101 is a mismatch.
    while (filled < bytes.size()) {
      const zip_int64_t got = zip_fread(file.get(), bytes.data() + filled, bytes.size() - filled);
      if (got < 0) return Refuse(archive, "corrupt entry " + entry.name);
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    if (filled != entry.size) return Refuse(archive, "entry size mismatch: " + entry.name);
    bytes.resize(filled);
    // An archive need not list the folders of its files, so the parent is made here; one that
    // exists is no error.
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec || !AtomicFile::Write(target, bytes))
      return Refuse(archive, "cannot write " + entry.name);
    // Files only, under their archive names; folder entries are not listed.
    result.files.push_back(entry.name);
  }
  result.ok = true;
  return result;
}

}  // namespace engine

#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

// Writes zip archives for tests, including ones no honest tool would make (names that leave
// the folder, links, stored entries whose bytes a test then corrupts).
class ZipWriter {
 public:
  struct Entry {
    std::string name;
    std::string bytes;
    bool link = false;    // a symbolic link whose target is `bytes`
    bool stored = false;  // no compression (the bytes appear as they are in the archive)
    bool raw = false;     // the name's bytes as they are, not marked as UTF-8 (old archivers)
  };

  static bool Write(const std::filesystem::path& path, const std::vector<Entry>& entries) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return false;
    for (const Entry& entry : entries) {
      zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
      if (!source) return Fail(zip);
      const zip_int64_t index =
          zip_file_add(zip, entry.name.c_str(), source,
                       ZIP_FL_OVERWRITE | (entry.raw ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_UTF_8));
      if (index < 0) {
        zip_source_free(source);
        return Fail(zip);
      }
      const auto i = static_cast<zip_uint64_t>(index);
      if (entry.stored) zip_set_file_compression(zip, i, ZIP_CM_STORE, 0);
      if (entry.link)
        zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    return zip_close(zip) == 0;
  }

 private:
  static bool Fail(zip_t* zip) {
    zip_discard(zip);
    return false;
  }
};

/*
 * Checks that ExtractZip unpacks a good archive over an existing folder and turns down bad ones
 * without leaving files behind. Each test builds its archive with ZipWriter inside a TempFolder,
 * extracts it into a subfolder and then compares the reported result with what is on disk. The
 * hostile archives share one table and one loop, while damage to the data itself has a separate
 * test, because it needs the bytes of a finished archive changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/ZipArchive.h"
#include "tests/support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using storage_test::TempFolder;

// Returns the bytes unchanged, and an empty text if the file cannot be opened.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts files at any depth but not folders; the folder must exist, or the iterator throws.
size_t FilesUnder(const fs::path& folder) {
  size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

TEST(ZipArchive, UnpacksFoldersAndFilesOverwritingNamesakes) {
  TempFolder temp;
  const fs::path archive = temp / "a.zip";
  const std::string big(200 * 1024, 'z');
  // The name ending in a slash is a folder entry. It is the one of the four entries that
  // result.files does not list.
  ASSERT_TRUE(ZipWriter::Write(archive, {{"CrossPromotion/", ""},
                                         {"CrossPromotion/Nest/nest.json", "{\"a\": 1}"},
                                         {"CrossPromotion/Nest/nest.png", big},
                                         {"top.txt", "new"}}));
  const fs::path out = temp / "out";
  fs::create_directories(out);
  ASSERT_TRUE(engine::AtomicFile::WriteText(out / "top.txt", "old"));
  ASSERT_TRUE(engine::AtomicFile::WriteText(out / "kept.txt", "kept"));

  const auto result = engine::ExtractZip(archive, out);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.files, (std::vector<std::string>{"CrossPromotion/Nest/nest.json",
                                                    "CrossPromotion/Nest/nest.png", "top.txt"}));
  EXPECT_EQ(ReadAll(out / "CrossPromotion/Nest/nest.png"), big);
  EXPECT_EQ(ReadAll(out / "top.txt"), "new");
  EXPECT_EQ(ReadAll(out / "kept.txt"), "kept");
}

// Archives come from downloads: nothing of a refused one may land outside the folder, and
// hostile ones are refused before any entry is written.
TEST(ZipArchive, RefusesArchivesThatLeaveTheFolderLinkOrPassTheLimits) {
  std::vector<ZipWriter::Entry> many;
  // The 300 entries hold one byte each, so it is their number that goes over a limit, not their
  // size.
  for (int i = 0; i < 300; ++i) many.push_back({"f" + std::to_string(i), "x"});
  const struct {
    const char* why;
    std::vector<ZipWriter::Entry> entries;
  } cases[] = {
      {"parent part", {{"ok.txt", "1"}, {"../evil.txt", "x"}}},
      {"parent part inside", {{"a/../../evil.txt", "x"}}},
      {"absolute name", {{"/tmp/evil.txt", "x"}}},
      {"backslash", {{"..\\evil.txt", "x"}}},
      {"link", {{"CrossPromotion/link", "/etc/passwd", true}}},
      {"too many entries", many},
      {"entry over the limit", {{"big.bin", std::string(9 * 1024 * 1024, '\0')}}},
      // Read as the old code page, these bytes become harmless-looking letters (a smiley for
      // the control byte); as bytes, the name holds a control character.
      {"a control byte in an old code-page name", {{"\x81\x01evil.txt", "x", false, false, true}}},
      {"an escape in an old code-page name", {{"\x82\x1b[2Jevil.txt", "x", false, false, true}}},
      {"a name that is not UTF-8", {{"caf\xe9.txt", "x", false, false, true}}},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps the leftovers of one from being blamed on the next.
    TempFolder temp;
    const fs::path archive = temp / "a.zip";
    ASSERT_TRUE(ZipWriter::Write(archive, c.entries)) << c.why;
    // The target lies two levels down so that an escape still lands inside temp, where it can be
    // seen: "../evil.txt" from box/out would end up as box/evil.txt.
    const auto result = engine::ExtractZip(archive, temp / "box" / "out");
    EXPECT_FALSE(result.ok) << c.why;
    EXPECT_FALSE(result.error.empty()) << c.why;
    EXPECT_FALSE(fs::exists(temp / "box" / "evil.txt")) << c.why;
    EXPECT_FALSE(fs::exists(temp / "evil.txt")) << c.why;
    // Even the target folder must be missing. In the first case the harmless ok.txt comes before
    // the bad name, so this also shows that nothing was unpacked on the way to it.
    EXPECT_FALSE(fs::exists(temp / "box" / "out")) << c.why;
  }
}

TEST(ZipArchive, RefusesCorruptAndForeignFiles) {
  TempFolder temp;
  const fs::path archive = temp / "a.zip";
  const std::string payload(4096, 'P');
  ASSERT_TRUE(ZipWriter::Write(archive, {{"data.bin", payload, false, true}}));
  // Flip one byte of the stored entry's data: its check sum no longer matches.
  std::string bytes = ReadAll(archive);
  // The search works only because the entry is stored uncompressed. A run of 64 P's cannot match
  // the "PK" marks of the zip format, so it finds the data itself.
  const auto at = bytes.find(payload.substr(0, 64));
  ASSERT_NE(at, std::string::npos);
  bytes[at + 100] = 'Q';
  // The temporary stream closes at the end of this statement, so the bytes are on file before
  // ExtractZip opens it.
  std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
  auto result = engine::ExtractZip(archive, temp / "out");
  EXPECT_FALSE(result.ok);
  // A wrong check sum shows only once the data has been read, so here just the file must be
  // missing, not the folder.
  EXPECT_FALSE(fs::exists(temp / "out" / "data.bin"));

  std::ofstream(temp / "page.zip") << "<html>not found</html>";
  result = engine::ExtractZip(temp / "page.zip", temp / "out2");
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(engine::ExtractZip(temp / "missing.zip", temp / "out3").ok);
  EXPECT_FALSE(fs::exists(temp / "out2"));
  // The two files are a.zip and page.zip; any partial or temporary file left by an extraction
  // would raise the count.
  EXPECT_EQ(FilesUnder(temp.Path()), 2u);
}

}  // namespace

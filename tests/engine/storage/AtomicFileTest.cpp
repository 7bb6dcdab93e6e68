/*
 * Checks that AtomicFile replaces a file as a whole or not at all. The tests write a first
 * version, make a later write succeed or fail in different ways, then read the file back and, in
 * some, count the folder's entries to catch leftover temporary files.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace {

using engine::AtomicFile;
using engine::LogCapture;
using storage_test::TempFolder;

size_t EntriesIn(const std::filesystem::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(AtomicFile, WritesReplacesAndReadsWholeFiles) {
  TempFolder folder;
  const auto path = folder / "bot.json";
  EXPECT_FALSE(AtomicFile::ReadText(path));

  ASSERT_TRUE(AtomicFile::WriteText(path, "first, longer content"));
  // Shorter than the first text, so a plain overwrite in place would leave the old tail behind.
  ASSERT_TRUE(AtomicFile::WriteText(path, "second"));
  EXPECT_EQ(AtomicFile::ReadText(path), "second");

  std::string big(300 * 1024, '\0');
  // The pattern runs through all 256 byte values, zero included, so content cut at a null byte
  // would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(AtomicFile::WriteText(path, big));
  EXPECT_EQ(AtomicFile::ReadText(path), big);
  ASSERT_TRUE(AtomicFile::WriteText(path, ""));
  // An empty file reads as empty text, unlike a missing one, which gives no value.
  EXPECT_EQ(AtomicFile::ReadText(path), "");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);  // no temporary file is left over
}

// The file size limit makes the write fail halfway, even for root.
TEST(AtomicFile, AFailedWriteLeavesTheOldContent) {
  TempFolder folder;
  const auto path = folder / "avatar.png";
  ASSERT_TRUE(AtomicFile::WriteText(path, "old"));

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write return an error instead.
  auto* previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Just the soft limit is lowered, because an unprivileged process could not raise a lowered hard
  // limit again.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  LogCapture log;
  const bool written = AtomicFile::WriteText(path, std::string(64 * 1024, 'x'));
  // The limit holds for the whole process, so it is lifted before any check can write output.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_TRUE(log.Contains("Cannot write"));
  EXPECT_EQ(AtomicFile::ReadText(path), "old");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(AtomicFile, AReadOnlyFolderLeavesTheOldContent) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempFolder folder;
  const auto path = folder / "data.json";
  ASSERT_TRUE(AtomicFile::WriteText(path, "old"));
  // Read and execute still let the old file be opened, but no new entry can be created in the
  // folder.
  std::filesystem::permissions(
      folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  LogCapture log;
  EXPECT_FALSE(AtomicFile::WriteText(path, "new"));
  EXPECT_EQ(AtomicFile::ReadText(path), "old");
}

TEST(AtomicFile, MissingFolderAndFolderReadsFail) {
  TempFolder folder;
  LogCapture log;
  EXPECT_FALSE(AtomicFile::WriteText(folder / "no" / "such.txt", "x"));
  EXPECT_FALSE(AtomicFile::Read(folder.Path()));
  // One line for each of the two failures.
  EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace

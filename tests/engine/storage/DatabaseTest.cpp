#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Database.h"
#include "engine/storage/Storage.h"

namespace {

using engine::AtomicFile;
using engine::Database;
using engine::LogCapture;
using engine::Storage;
using storage_test::TempFolder;

// 2024-03-05 06:07:08 UTC.
std::chrono::system_clock::time_point FixedNow() {
  return std::chrono::system_clock::time_point(std::chrono::seconds(1709618828));
}

// A real database whose table pages were overwritten: the header still reads as SQLite.
void WriteDamagedDatabase(const std::filesystem::path& file) {
  {
    Storage storage(file.parent_path());
    for (int i = 0; i < 400; ++i) {
      storage.Prefs().SetString("key" + std::to_string(i), std::string(40, 'v'));
    }
  }
  auto bytes = *AtomicFile::Read(file);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  ASSERT_TRUE(AtomicFile::Write(file, bytes));
}

TEST(Database, DamagedFilesAreMovedAsideAndAFreshDatabaseStarts) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path&);
  };
  const Case cases[] = {
      {"not a database",
       [](const std::filesystem::path& f) {
         ASSERT_TRUE(AtomicFile::WriteText(f, std::string(5000, 'j')));
       }},
      {"damaged pages", WriteDamagedDatabase},
      {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto file = folder / Storage::kDatabaseName;
    c.make(file);
    const auto before =
        std::filesystem::is_regular_file(file) ? AtomicFile::Read(file) : std::nullopt;
    LogCapture log;
    Storage storage(folder.Path(), FixedNow);

    const auto aside = folder / "arena.db.damaged-20240305-060708";
    ASSERT_EQ(storage.Db().MovedAside(), aside);
    EXPECT_TRUE(std::filesystem::exists(aside));
    if (before) {
      EXPECT_EQ(AtomicFile::Read(aside), before);  // kept as it was
    }
    EXPECT_TRUE(log.Contains("is damaged; moved it to"));
    EXPECT_FALSE(storage.Db().InMemory());

    ASSERT_TRUE(storage.Prefs().SetInt("Elo_", 1010));
    ASSERT_TRUE(storage.Saves().Save("Music", false));
    Storage reopened(folder.Path());
    EXPECT_FALSE(reopened.Db().MovedAside());
    EXPECT_EQ(reopened.Prefs().GetInt("Elo_", 0), 1010);
    EXPECT_FALSE(reopened.Saves().Load("Music", true));
  }
}

TEST(Database, AMovedAsideNameIsNeverReused) {
  TempFolder folder;
  const auto file = folder / Storage::kDatabaseName;
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(AtomicFile::WriteText(file, "garbage " + std::to_string(round)));
    LogCapture log;
    auto db = Database::Open(file, FixedNow);
    ASSERT_TRUE(db->MovedAside());
    EXPECT_EQ(AtomicFile::ReadText(*db->MovedAside()), "garbage " + std::to_string(round));
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "arena.db.damaged-20240305-060708"));
  EXPECT_TRUE(std::filesystem::exists(folder / "arena.db.damaged-20240305-060708-2"));
  EXPECT_TRUE(std::filesystem::exists(folder / "arena.db.damaged-20240305-060708-3"));
}

TEST(Database, AnUnusableFolderKeepsTheStoresInMemory) {
  TempFolder folder;
  const auto blocker = folder / "file";
  ASSERT_TRUE(AtomicFile::WriteText(blocker, "x"));
  LogCapture log;
  Storage storage(blocker / "data");  // a folder cannot be made inside a file
  EXPECT_TRUE(storage.Db().InMemory());
  EXPECT_TRUE(log.Contains("in memory"));
  EXPECT_TRUE(storage.Prefs().SetInt("Elo_", 900));
  EXPECT_EQ(storage.Prefs().GetInt("Elo_", 0), 900);

  LogCapture log2;
  auto db = Database::Open(folder / "missing" / "arena.db");
  EXPECT_TRUE(db->InMemory());
  EXPECT_FALSE(db->MovedAside());
  EXPECT_TRUE(log2.Contains("in memory"));
}

TEST(Database, StatementsResetBetweenUsesAndBadSqlIsReported) {
  auto db = Database::OpenInMemory();
  {
    auto session = db->Lock();
    ASSERT_TRUE(session.Execute("CREATE TABLE t(v TEXT)"));
    for (std::string_view v : {"a", "", "c"}) {
      auto insert = session.Prepare("INSERT INTO t(v) VALUES(?1)");
      ASSERT_TRUE(insert && insert->Bind(1, v).Run());
    }
  }
  auto session = db->Lock();
  std::vector<std::string> seen;
  for (int round = 0; round < 2; ++round) {
    auto select = session.Prepare("SELECT v FROM t WHERE v IS NOT NULL ORDER BY rowid");
    ASSERT_TRUE(select);
    while (select->Step() == Database::StepResult::Row) seen.push_back(select->Text(0));
  }
  // The empty text is bound as text, not NULL; each use starts from the first row.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "", "c", "a", "", "c"}));

  LogCapture log;
  EXPECT_FALSE(session.Prepare("SELEC nonsense"));
  EXPECT_FALSE(session.Execute("DROP TABLE nothing"));
  EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace

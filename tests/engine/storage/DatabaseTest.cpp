/*
 * Opens real SQLite files through Storage and Database and checks what becomes of the player's
 * values when the file is damaged, cannot be placed, or sits on a full disk. A typical test fills
 * a store, closes it by leaving a block, harms the file or the disk, then opens it again and looks
 * at the health, the values and the name of any file moved aside. A fixed clock makes those names
 * predictable. Other tests cover prepared statements and file permissions.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "base/Database.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Storage.h"
#include "tests/support/FullDiskVfs.h"

namespace {

using base::Database;
using engine::AtomicFile;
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
    // The block closes the store before its file is read and rewritten as raw bytes.
    Storage storage(file.parent_path());
    // Enough rows to take the file past three pages of 4096 bytes, which the size check below
    // confirms.
    for (int i = 0; i < 400; ++i) {
      storage.Prefs().SetString("key" + std::to_string(i), std::string(40, 'v'));
    }
  }
  auto bytes = *AtomicFile::Read(file);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  // Bytes 4096 to 12287 are overwritten. The first 4096 stay, and with them the SQLite header.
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
    // A folder has no bytes to compare, so in that case the content check below is left out.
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
    // A second store on the same folder shows that the values reached the file. The defaults
    // differ from what was saved, so a lost value could not pass for a stored one.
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
    // The clock stands still, so all three rounds ask for the same name; the second and third must
    // get the endings -2 and -3 instead of replacing an earlier file.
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
  // Open does not create the missing parent folder; it falls back to memory, and there is no file
  // to move aside.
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
      ASSERT_TRUE(insert && insert.Bind(1, v).Run());
    }
  }
  auto session = db->Lock();
  std::vector<std::string> seen;
  // Both rounds prepare the same text. The first reads to the end, so a statement reused without a
  // reset would give the second round no rows from the start.
  for (int round = 0; round < 2; ++round) {
    auto select = session.Prepare("SELECT v FROM t WHERE v IS NOT NULL ORDER BY rowid");
    ASSERT_TRUE(select);
    while (select.Step()) seen.push_back(select.Text(0));
  }
  // The empty text is bound as text, not NULL; each use starts from the first row.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "", "c", "a", "", "c"}));

  LogCapture log;
  EXPECT_FALSE(session.Prepare("SELEC nonsense"));
  EXPECT_FALSE(session.Execute("DROP TABLE nothing"));
  // The failed prepare and the failed execute log one line each.
  EXPECT_EQ(log.Lines().size(), 2u);
}

// A store that cannot be written (here: the disk is full) is read and never touched: the
// player's values are all there for the run, nothing of the file changes, and the store says
// that nothing new is kept.
TEST(Database, AFullDiskKeepsTheStoredValuesAndLeavesTheFileAsItWas) {
  TempFolder folder;
  {
    Storage storage(folder.Path());
    ASSERT_TRUE(storage.Prefs().SetInt("UniqueID", 4242));
    ASSERT_TRUE(storage.Saves().Save("Music", true));
  }
  const auto file = folder / Storage::kDatabaseName;
  const auto before = AtomicFile::Read(file);
  // SQLite chooses its file layer when a connection opens, so the simulated disk has to be in
  // place before the Storage below.
  test_support::FullDiskVfs disk;
  disk.SetFull(true);
  LogCapture log;
  {
    Storage storage(folder.Path());
    EXPECT_EQ(storage.Db().GetHealth(), Database::Health::ReadOnlyCopy);
    EXPECT_FALSE(storage.Db().MovedAside()) << "a sound file is never moved aside";
    EXPECT_EQ(storage.Prefs().GetInt("UniqueID", 0), 4242) << "no new player id";
    EXPECT_TRUE(storage.Saves().Load("Music", false));
    // In this state a write reports success although it reaches memory alone; a caller learns from
    // the health value that nothing new is kept.
    EXPECT_TRUE(storage.Prefs().SetInt("Elo_", 1200)) << "kept for the run, in memory";
    EXPECT_EQ(storage.Prefs().GetInt("Elo_", 0), 1200);
  }
  disk.SetFull(false);
  // Read after the store has closed, so changes made on closing would show as well.
  EXPECT_EQ(AtomicFile::Read(file), before) << "the file is as it was";
  EXPECT_FALSE(std::filesystem::exists(folder / "arena.db.damaged-20240305-060708"));
  Storage again(folder.Path());
  EXPECT_EQ(again.Db().GetHealth(), Database::Health::Ok);
  EXPECT_EQ(again.Prefs().GetInt("UniqueID", 0), 4242);
}

// The disk fills up while the game runs: the write fails, the store says so once, and what was
// stored before stays readable.
TEST(Database, AWriteThatFailsLaterIsTold) {
  TempFolder folder;
  test_support::FullDiskVfs disk;
  Storage storage(folder.Path());
  ASSERT_TRUE(storage.Prefs().SetString("NickName_", "Ola"));
  EXPECT_EQ(storage.Db().GetHealth(), Database::Health::Ok);
  disk.SetFull(true);
  LogCapture log;
  // A value of 20000 characters needs several new pages, so it cannot fit into space the file
  // already has.
  EXPECT_FALSE(storage.Prefs().SetString("NickName_", std::string(20000, 'x')));
  EXPECT_EQ(storage.Db().GetHealth(), Database::Health::WriteFailed);
  EXPECT_EQ(log.Count("cannot be written any more"), 1u);
  // Later writes go on failing, but the message is not repeated.
  EXPECT_FALSE(storage.Prefs().SetInt("Elo_", 1));
  EXPECT_EQ(log.Count("cannot be written any more"), 1u) << "told once";
  disk.SetFull(false);
  EXPECT_EQ(storage.Prefs().GetString("NickName_", ""), "Ola");
}

// One damaged table does not cost the others: every row SQLite can still read is copied into
// the fresh database before the damaged file goes aside.
TEST(Database, ADamagedFileKeepsWhatCanStillBeRead) {
  TempFolder folder;
  const auto file = folder / Storage::kDatabaseName;
  {
    Storage storage(folder.Path());
    for (int i = 0; i < 300; ++i) storage.Prefs().SetInt("key" + std::to_string(i), i);
    ASSERT_TRUE(storage.Saves().Save("Music", true));
  }
  // The page of the typed save-file store is overwritten; the preferences' pages are not.
  int page = 0, pageSize = 0;
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE name = 'save_values'", -1, &q,
                       nullptr);
    if (sqlite3_step(q) == SQLITE_ROW) page = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    sqlite3_prepare_v2(raw, "PRAGMA page_size", -1, &q, nullptr);
    if (sqlite3_step(q) == SQLITE_ROW) pageSize = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(raw);
  }
  // Page 1 holds the header and the schema, so damage there would cost more than one table; a
  // value of 0 would mean the table was not found.
  ASSERT_GT(page, 1);
  auto bytes = *AtomicFile::Read(file);
  // SQLite numbers its pages from 1: with pages of 4096 bytes, page 5 starts at byte 16384.
  const auto start = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(pageSize);
  ASSERT_LE(start + static_cast<std::size_t>(pageSize), bytes.size());
  for (std::size_t i = start; i < start + static_cast<std::size_t>(pageSize); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  ASSERT_TRUE(AtomicFile::Write(file, bytes));

  LogCapture log;
  Storage storage(folder.Path(), FixedNow);
  ASSERT_TRUE(storage.Db().MovedAside());
  EXPECT_TRUE(std::filesystem::exists(folder / "arena.db.damaged-20240305-060708"));
  // At least the 300 preferences; rows from other tables may add to the count.
  EXPECT_GE(storage.Db().SalvagedRows(), 300u);
  // The fallback of -1 cannot be mistaken for a stored value, as 0 could be for key0.
  for (int i = 0; i < 300; ++i) EXPECT_EQ(storage.Prefs().GetInt("key" + std::to_string(i), -1), i);
  EXPECT_EQ(storage.Db().GetHealth(), Database::Health::Ok);
  EXPECT_TRUE(storage.Saves().Save("Music", false)) << "the damaged table starts afresh";
  EXPECT_FALSE(storage.Saves().Load("Music", true));
}

// The player's stores hold the cloud secret and the push token: the database and a folder the
// game makes are the owner's alone.
TEST(Database, TheStoresAreTheOwnersAlone) {
  TempFolder folder;
  // This folder does not exist yet, so its permissions come from Storage and not from the test's
  // own folder.
  const auto data = folder / "arena";
  Storage storage(data);
  ASSERT_TRUE(storage.Prefs().SetInt("Elo_", 1000));
  struct stat info {};
  ASSERT_EQ(::stat((data / Storage::kDatabaseName).c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const char* side : {"-wal", "-shm"}) {
    const auto path = data / (std::string(Storage::kDatabaseName) + side);
    // SQLite's side files exist only in some journal states, so a missing one is passed over; one
    // that exists must give group and others no access.
    if (::stat(path.c_str(), &info) == 0) {
      EXPECT_EQ(info.st_mode & 0077, 0u) << side;
    }
  }
}

}  // namespace

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Database.h"
#include "base/Log.h"

namespace {

using base::Database;
using base::DatabaseOptions;
using base::LogCapture;

// 2024-03-05 06:07:08 UTC.
std::chrono::system_clock::time_point FixedNow() {
  return std::chrono::system_clock::time_point(std::chrono::seconds(1709618828));
}

class Folder {
 public:
  Folder() {
    path_ = std::filesystem::temp_directory_path() /
            ("arena-base-db-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  static inline int count_ = 0;
  std::filesystem::path path_;
};

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The options decide what happens to a file that cannot be used: the game's stores never fail
// to open (a fresh file, or memory), a shared file's connection leaves the file alone and
// reports the failure, so the damaged file is dealt with once, before any connection opens.
TEST(BaseDatabase, AnUnusableFileIsRecoveredOrRefusedAsTheOptionsSay) {
  Folder folder;
  const auto garbage = folder / "garbage.db";
  WriteText(garbage, std::string(5000, 'j'));
  const auto inFile = folder / "file";
  WriteText(inFile, "x");
  LogCapture log;

  auto shared = Database::Open(garbage, DatabaseOptions::SharedFile("Service"));
  if (shared) {  // SQLite opens lazily: the first statement meets the damage
    EXPECT_FALSE(shared->Exec("CREATE TABLE t(v)"));
  }
  EXPECT_EQ(std::filesystem::file_size(garbage), 5000u) << "a shared file is never replaced";
  EXPECT_EQ(Database::Open(inFile / "x.db", DatabaseOptions::SharedFile("Service")), nullptr);

  const auto moved = Database::MoveAsideIfDamaged(garbage, FixedNow);
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, folder / "garbage.db.damaged-20240305-060708");
  EXPECT_FALSE(std::filesystem::exists(garbage));
  EXPECT_FALSE(Database::MoveAsideIfDamaged(garbage)) << "nothing left to move";

  WriteText(garbage, std::string(5000, 'j'));
  auto store = Database::Open(garbage, FixedNow);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->InMemory());
  EXPECT_EQ(store->MovedAside(), folder / "garbage.db.damaged-20240305-060708-2");
  auto memory = Database::Open(inFile / "x.db", FixedNow);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(memory->GetHealth(), Database::Health::MemoryOnly);
  EXPECT_TRUE(log.Contains("is damaged"));
}

// A shared file's connection: foreign keys hold, a transaction rolls back unless committed,
// and statements of its own may be open side by side on the same text.
TEST(BaseDatabase, ASharedFileConnectionKeepsItsRules) {
  Folder folder;
  auto db = Database::Open(folder / "shared.db", DatabaseOptions::SharedFile("Service"));
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(
      db->Exec("CREATE TABLE parent(id INTEGER PRIMARY KEY);"
               "CREATE TABLE child(parent INTEGER NOT NULL REFERENCES parent(id));"
               "INSERT INTO parent(id) VALUES(1), (2)"));
  {
    LogCapture log;
    EXPECT_FALSE(db->Prepare("INSERT INTO child(parent) VALUES(?1)").Bind(1, 9).Run());
  }
  {
    Database::Transaction tx(*db);
    ASSERT_TRUE(db->Prepare("INSERT INTO child(parent) VALUES(?1)").Bind(1, 1).Run());
  }
  {
    Database::Transaction tx(*db);
    ASSERT_TRUE(db->Prepare("INSERT INTO child(parent) VALUES(?1)").Bind(1, 2).Run());
    EXPECT_TRUE(tx.Commit());
  }
  auto outer = db->Prepare("SELECT id FROM parent ORDER BY id");
  auto inner = db->Prepare("SELECT id FROM parent ORDER BY id");
  ASSERT_TRUE(outer.Step());
  ASSERT_TRUE(inner.Step());
  ASSERT_TRUE(inner.Step());
  EXPECT_EQ(outer.Int(0), 1);
  EXPECT_EQ(inner.Int(0), 2);

  auto children = db->Prepare("SELECT parent FROM child");
  std::vector<std::int64_t> seen;
  while (children.Step()) seen.push_back(children.Int(0));
  EXPECT_FALSE(children.Failed());
  EXPECT_EQ(seen, std::vector<std::int64_t>{2}) << "the uncommitted row was rolled back";

  LogCapture log;
  auto bad = db->Prepare("SELEC nonsense");
  EXPECT_FALSE(bad.Valid());
  EXPECT_FALSE(bad.Step());
  EXPECT_TRUE(bad.Failed());
  EXPECT_TRUE(log.Contains("[Service]"));
}

// A schema runs as one: a statement that fails leaves none of the tables before it, and the
// connection takes the next statements as usual.
TEST(BaseDatabase, StatementsRunTogetherAllOrNone) {
  Folder folder;
  auto db = Database::Open(folder / "schema.db", DatabaseOptions::SharedFile("Service"));
  ASSERT_NE(db, nullptr);
  {
    LogCapture log;
    EXPECT_FALSE(
        db->ExecTogether("CREATE TABLE first(id INTEGER);"
                         "CREATE TABLE second(id INTEGER);"
                         "CREATE TABLE first(id INTEGER);"));
  }
  auto tables = [&db] {
    std::vector<std::string> names;
    auto list = db->Prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (list.Step()) names.push_back(list.Text(0));
    return names;
  };
  EXPECT_TRUE(tables().empty());
  ASSERT_TRUE(
      db->ExecTogether("CREATE TABLE IF NOT EXISTS first(id INTEGER);"
                       "CREATE TABLE IF NOT EXISTS second(id INTEGER);"));
  ASSERT_TRUE(db->ExecTogether("CREATE TABLE IF NOT EXISTS first(id INTEGER);"));
  EXPECT_EQ(tables(), (std::vector<std::string>{"first", "second"}));
  ASSERT_TRUE(db->Exec("INSERT INTO first(id) VALUES(1)"));
  auto rows = db->Prepare("SELECT COUNT(*) FROM first");
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.Int(0), 1);
}

}  // namespace

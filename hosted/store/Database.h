#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hosted::store {

// A value bound to or read from a statement column.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

class Database;

// One prepared statement. Values are always bound as parameters; SQL text never carries
// outside input.
class Statement {
 public:
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  bool Valid() const { return stmt_ != nullptr; }

  // Binds by 1-based index. Returns *this so calls chain.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view value);
  Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
  Statement& Bind(int index, const std::string& value) {
    return Bind(index, std::string_view(value));
  }
  Statement& Bind(int index, const Value& value);
  Statement& BindNull(int index);

  // Advances to the next row: true while a row is available. A failed step is logged and
  // reported as false with Failed() true.
  bool Step();
  // Runs the statement to completion; false on failure.
  bool Run();
  bool Failed() const { return failed_; }
  void Reset();

  std::int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;
  Value Column(int column) const;

 private:
  friend class Database;
  Statement(sqlite3_stmt* stmt, std::string tag);
  sqlite3_stmt* stmt_ = nullptr;
  std::string tag_;
  bool failed_ = false;
};

// A SQLite connection of a service. Every write is committed (and so on disk) when the call
// that made it returns. Not thread-safe: each service serialises its own use.
class Database {
 public:
  // Opens (creating) the file; ":memory:" gives a private in-memory database. The file is
  // readable by its owner only.
  static std::unique_ptr<Database> Open(const std::string& path, std::string tag);
  // Before the services open a shared file: a file that is not a database, fails its check or
  // is not a file at all is moved aside to "<name>.damaged-<UTC date>" (never deleted), so a
  // fresh database starts in its place. Returns where it went, if it was moved.
  static std::optional<std::string> MoveAsideIfDamaged(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs SQL without parameters (schema statements). False on failure (logged).
  bool Exec(std::string_view sql);
  // Prepares SQL; an invalid statement is logged and returned with Valid() false.
  Statement Prepare(std::string_view sql);
  std::int64_t LastInsertRowId() const;
  int Changes() const;

  // A transaction that rolls back unless committed.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool Commit();

   private:
    Database& db_;
    bool done_ = false;
  };

 private:
  Database(sqlite3* db, std::string tag);
  sqlite3* db_ = nullptr;
  std::string tag_;
};

}  // namespace hosted::store

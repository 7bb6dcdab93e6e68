#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// One SQLite connection in WAL mode with full synchronisation, so a statement that has returned
// is on the disk. Statements are prepared once from constant SQL text and take their values as
// bound parameters only. The file is readable by its owner only.
//
// A file that is not a database or fails the integrity check is moved aside to a dated name
// (never deleted) and a fresh database is started in its place, holding every row of the old one
// that SQLite could still read. A file that is sound but cannot be written (a full disk, no
// access) is never touched: its content is copied into memory, so the player keeps everything
// stored, and Health() tells that nothing more is kept; a write that fails later on (the disk
// filled up) is told the same way.
//
// Every use goes through a Session, which holds the connection's mutex: the stores are used
// from the main thread, but a worker thread may call them too.
class Database {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // Opens (or creates) the database file. `now` dates the name of a damaged file that is moved
  // aside; when empty, the system clock is used. Never fails: when no file can be used at all,
  // the database lives in memory (logged as an error; see InMemory()).
  static std::unique_ptr<Database> Open(const std::filesystem::path& file, Clock now = {});
  static std::unique_ptr<Database> OpenInMemory();

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool InMemory() const { return inMemory_; }
  const std::filesystem::path& File() const { return file_; }
  // Where a damaged file was moved to when this database was opened.
  const std::optional<std::filesystem::path>& MovedAside() const { return movedAside_; }
  // Rows copied out of a damaged file into the fresh database.
  std::size_t SalvagedRows() const { return salvagedRows_; }

  enum class Health {
    Ok,
    ReadOnlyCopy,  // the file could not be opened for writing: its content is kept in memory
    WriteFailed,   // a write failed (the disk is full or the file became unwritable)
    MemoryOnly,    // no file could be used at all
  };
  // Safe from any thread.
  Health GetHealth() const { return health_.load(); }

  enum class StepResult { Row, Done, Error };

  // A prepared statement in use. Resets itself (and drops its bindings) when it goes away, so
  // no read stays open between calls. Lives no longer than the Session that made it.
  class Statement {
   public:
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view text);

    StepResult Step();
    // Steps to the end; true when the statement completed without error.
    bool Run();

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;

   private:
    friend class Database;
    Statement(Database& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Database& db_;
    sqlite3_stmt* stmt_;  // owned by the database's statement cache
    bool bindFailed_ = false;
  };

  // Holds the connection for one operation.
  class Session {
   public:
    // The cached statement for `sql` (prepared on first use). An empty optional, with a log
    // line, when the text does not prepare.
    std::optional<Statement> Prepare(std::string_view sql);
    // Runs statements without parameters (schema changes).
    bool Execute(std::string_view sql);

   private:
    friend class Database;
    explicit Session(Database& db) : db_(db), lock_(db.mutex_) {}
    Database& db_;
    std::unique_lock<std::mutex> lock_;
  };

  Session Lock() { return Session(*this); }

 private:
  struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const;
  };
  struct ConnectionDeleter {
    void operator()(sqlite3* db) const;
  };
  enum class OpenResult { Ok, Damaged, Failed };

  Database() = default;
  OpenResult Connect(const std::filesystem::path& file);
  // Copies the sound content of an unwritable file into this (in-memory) connection.
  bool CopyReadOnly(const std::filesystem::path& file);
  void LogError(std::string_view what) const;
  void NoteFailure(int code);

  std::mutex mutex_;
  std::unique_ptr<sqlite3, ConnectionDeleter> db_;
  std::map<std::string, std::unique_ptr<sqlite3_stmt, StatementDeleter>, std::less<>> statements_;
  std::filesystem::path file_;
  std::optional<std::filesystem::path> movedAside_;
  std::size_t salvagedRows_ = 0;
  bool inMemory_ = false;
  std::atomic<Health> health_{Health::Ok};
};

}  // namespace engine

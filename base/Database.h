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
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace base {

class Database;

// A value bound to or read from a statement column.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A prepared statement. Values are always bound as parameters; SQL text never carries outside
// input. A statement from a Session is the connection's cached one: it resets itself (and drops
// its bindings) when it goes away, so no read stays open between calls, and lives no longer
// than its Session. A statement from Database::Prepare is its own and is finalised when it
// goes away.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // False when the SQL text did not prepare (logged); every use of it then fails.
  bool Valid() const { return stmt_ != nullptr; }
  explicit operator bool() const { return Valid(); }

  // Binds by 1-based index, as in SQLite. Returns *this so calls chain. A value that cannot be
  // bound makes the next step fail.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  Statement& Bind(int index, const std::string& text) {
    return Bind(index, std::string_view(text));
  }
  Statement& Bind(int index, const SqlValue& value);
  Statement& BindNull(int index);

  // Advances to the next row: true while a row is available. A failed step is logged and
  // reported as false with Failed() true.
  bool Step();
  // Steps to the end; true when the statement completed without error.
  bool Run();
  bool Failed() const { return failed_; }
  // Starts over from the first row with no values bound.
  void Reset();

  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  SqlValue Column(int column) const;

 private:
  friend class Database;
  Statement(Database* db, sqlite3_stmt* stmt, bool owned) : db_(db), stmt_(stmt), owned_(owned) {}
  void Release();

  Database* db_;
  sqlite3_stmt* stmt_;
  bool owned_;  // finalised when it goes (else a cached statement, reset)
  bool bindFailed_ = false;
  bool failed_ = false;
};

// How a database is opened and kept.
struct DatabaseOptions {
  enum class Sync {
    // In WAL mode each commit is in the log file when the statement returns, so it survives
    // the process being killed at any point after that; only a power cut can lose the last
    // commits.
    Normal,
    // Also flushes the disk on every commit, so a commit is on the disk when the call returns.
    Full,
  };
  Sync sync = Sync::Normal;
  bool foreignKeys = false;
  // SQLite serialises the use of the connection itself (else the owner does, through Lock()).
  bool sqliteMutex = false;
  // On: a file that is not a database or fails the integrity check is moved aside and a fresh
  // database started (see Open); a file that cannot be used is replaced by one in memory, so
  // Open never fails. Off: Open does not check the file (callers sharing one file among several
  // connections check it once with MoveAsideIfDamaged) and returns null when it cannot open it.
  bool recover = true;
  // Dates the name of a damaged file that is moved aside; when empty, the system clock.
  std::function<std::chrono::system_clock::time_point()> now;
  // Prefix of the log lines.
  std::string tag = "Database";

  // A file that several connections share, each owned by one user that serialises its own
  // calls: every commit is on the disk when the call returns, foreign keys hold, and the file is
  // checked once beforehand (MoveAsideIfDamaged), not by every connection.
  static DatabaseOptions SharedFile(std::string logTag) {
    DatabaseOptions options;
    options.sync = Sync::Full;
    options.foreignKeys = true;
    options.sqliteMutex = true;
    options.recover = false;
    options.tag = std::move(logTag);
    return options;
  }
};

// One SQLite connection in WAL mode. The file is readable by its owner only.
//
// With `recover` on (the game's stores): a file that is not a database or fails the integrity
// check is moved aside to a dated name (never deleted) and a fresh database is started in its
// place, holding every row of the old one that SQLite could still read. A file that is sound but
// cannot be written (a full disk, no access) is never touched: its content is copied into
// memory, so the player keeps everything stored, and GetHealth() tells that nothing more is
// kept; a write that fails later on (the disk filled up) is told the same way.
//
// Two ways of use: through a Session, which holds the connection's mutex and caches statements
// by their SQL text (the stores are used from the main thread, but a worker thread may call them
// too); or, for an owner that serialises its own calls (a service), Exec/Prepare/Transaction
// directly, each Prepare a statement of its own.
class Database {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  using Statement = base::Statement;

  // Opens (or creates) the database file; ":memory:" gives a private in-memory database.
  static std::unique_ptr<Database> Open(const std::filesystem::path& file,
                                        DatabaseOptions options = {});
  // The game's stores: `now` dates the name of a damaged file that is moved aside.
  static std::unique_ptr<Database> Open(const std::filesystem::path& file, Clock now) {
    DatabaseOptions options;
    options.now = std::move(now);
    return Open(file, std::move(options));
  }
  static std::unique_ptr<Database> OpenInMemory(DatabaseOptions options = {});
  // A file that is not a database, fails its check or is not a file at all is moved aside to
  // "<name>.damaged-<UTC date>" (never deleted), so a fresh database can start in its place.
  // Returns where it went, if it was moved.
  static std::optional<std::filesystem::path> MoveAsideIfDamaged(const std::filesystem::path& file,
                                                                 Clock now = {});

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

  // Holds the connection for one operation.
  class Session {
   public:
    // The cached statement for `sql` (prepared on first use); not Valid(), with a log line,
    // when the text does not prepare.
    Statement Prepare(std::string_view sql);
    // Runs statements without parameters (schema changes).
    bool Execute(std::string_view sql);

   private:
    friend class Database;
    explicit Session(Database& db) : db_(db), lock_(db.mutex_) {}
    Database& db_;
    std::unique_lock<std::mutex> lock_;
  };
  Session Lock() { return Session(*this); }

  // Use by a single owner, without the connection's mutex.
  // Runs SQL without parameters (schema statements). False on failure (logged).
  bool Exec(std::string_view sql);
  // Runs several statements as one transaction: all of them or none, and one commit (one sync of
  // the disk for a shared file) rather than one per statement. False on failure (logged).
  bool ExecTogether(std::string_view sql);
  // Prepares SQL into a statement of its own; an invalid one is logged and not Valid().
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
  friend class base::Statement;
  struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const;
  };
  struct ConnectionDeleter {
    void operator()(sqlite3* db) const;
  };
  enum class OpenResult { Ok, Damaged, Failed };

  explicit Database(DatabaseOptions options) : options_(std::move(options)) {}
  // Opens the connection (db_) with the connection settings both ways of connecting share; the
  // SQLite result code.
  int OpenConnection(const std::filesystem::path& file);
  OpenResult Connect(const std::filesystem::path& file);
  // Opens without checking the file (recover off).
  bool ConnectPlain(const std::filesystem::path& file);
  // Copies the sound content of an unwritable file into this (in-memory) connection.
  bool CopyReadOnly(const std::filesystem::path& file);
  void LogError(std::string_view what) const;
  void NoteFailure(int code);

  DatabaseOptions options_;
  std::mutex mutex_;
  std::unique_ptr<sqlite3, ConnectionDeleter> db_;
  std::map<std::string, std::unique_ptr<sqlite3_stmt, StatementDeleter>, std::less<>> statements_;
  std::filesystem::path file_;
  std::optional<std::filesystem::path> movedAside_;
  std::size_t salvagedRows_ = 0;
  bool inMemory_ = false;
  std::atomic<Health> health_{Health::Ok};
};

}  // namespace base

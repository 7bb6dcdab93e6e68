/*
 * Wraps SQLite connections and prepared statements in owning objects, so that destructors release
 * the handles and failures turn into a log line plus a false or null result. A caller opens a
 * Database, prepares a Statement from it, binds values, steps through rows and reads columns; the
 * tag given at opening is copied into each Statement to mark its log lines. The damage check uses
 * a separate read-only connection of its own and has to run before Open holds the file.
 * Transaction brackets a group of writes on one connection.
 */
#include "hosted/store/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "engine/core/Log.h"

namespace hosted::store {

Statement::Statement(sqlite3_stmt* stmt, std::string tag) : stmt_(stmt), tag_(std::move(tag)) {}

Statement::Statement(Statement&& other) noexcept
    : stmt_(other.stmt_), tag_(std::move(other.tag_)), failed_(other.failed_) {
  // Nulling the source leaves a single owner, so the handle is finalized once.
  other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    tag_ = std::move(other.tag_);
    failed_ = other.failed_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  if (stmt_) sqlite3_bind_double(stmt_, index, value);
  return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the viewed text may be gone by
// the time Step runs.
Statement& Statement::Bind(int index, std::string_view value) {
  if (stmt_)
    sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

// Dispatches on the type held: monostate becomes SQL NULL, the other alternatives go to the
// matching Bind overload.
Statement& Statement::Bind(int index, const Value& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          BindNull(index);
        } else {
          Bind(index, v);
        }
      },
      value);
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (stmt_) sqlite3_bind_null(stmt_, index);
  return *this;
}

// False means either no more rows or an error; Failed() tells them apart. A statement that did not
// prepare fails here rather than at Bind, which skips a null handle.
bool Statement::Step() {
  if (!stmt_) {
    failed_ = true;
    return false;
  }
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    failed_ = true;
    engine::Log::Errorf("[{}] statement failed: {}", tag_,
                        sqlite3_errmsg(sqlite3_db_handle(stmt_)));
  }
  return false;
}

// Steps past any rows without reading them. An earlier failure also makes this false, because
// failed_ stays set until Reset.
bool Statement::Run() {
  while (Step()) {
  }
  return !failed_;
}

void Statement::Reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps the old bindings, so they are cleared separately; a parameter not bound
  // again is then NULL instead of the previous value.
  sqlite3_clear_bindings(stmt_);
  failed_ = false;
}

// Columns count from 0, unlike the 1-based Bind indexes. The readers need a current row, so call
// them after Step has returned true.
std::int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}
double Statement::Real(int column) const {
  return sqlite3_column_double(stmt_, column);
}
std::string Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  if (!text) return {};
  // The byte count is asked for after the text, so it measures the UTF-8 form, and zero bytes
  // inside the value are kept.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}
bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Value Statement::Column(int column) const {
  // The type is read before the value, since reading a column as text may convert it and leave its
  // type undefined.
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
      return Int(column);
    case SQLITE_FLOAT:
      return Real(column);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
      return Text(column);
    default:
      return std::monostate{};
  }
}

Database::Database(sqlite3* db, std::string tag) : db_(db), tag_(std::move(tag)) {}

Database::~Database() {
  // The v2 close waits for statements still open on the connection, so a Statement may outlive its
  // Database.
  if (db_) sqlite3_close_v2(db_);
}

namespace {

// Creates the file with owner-only access before SQLite can create it with wider permissions, and
// tightens a file that already exists. In-memory names, a missing parent directory and anything
// other than a regular file, symbolic links included, are left alone.
void KeepPrivate(const std::string& path) {
  if (path == ":memory:" || path.empty()) return;
  std::error_code ec;
  const std::filesystem::path file(path);
  if (!std::filesystem::is_directory(file.parent_path().empty() ? "." : file.parent_path(), ec))
    return;
  const auto type = std::filesystem::symlink_status(file, ec).type();
  if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular)
    return;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  // The side files may not exist yet; a failed chmod is ignored.
  for (const char* suffix : {"-wal", "-shm"}) ::chmod((path + suffix).c_str(), 0600);
}

}  // namespace

std::optional<std::string> Database::MoveAsideIfDamaged(const std::string& path) {
  if (path == ":memory:" || path.empty()) return std::nullopt;
  std::error_code ec;
  const auto type = std::filesystem::symlink_status(path, ec).type();
  if (type == std::filesystem::file_type::not_found) return std::nullopt;
  bool damaged = type != std::filesystem::file_type::regular;
  std::string why = damaged ? "it is not a file" : "";
  if (!damaged) {
    sqlite3* raw = nullptr;
    // Read-only without the create flag, so the check cannot make a new file.
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* check = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(check);
      const auto* text = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
      if (rc == SQLITE_ROW &&
          (!text || std::string_view(reinterpret_cast<const char*>(text)) != "ok")) {
        damaged = true;
        why = "it fails its check";
      }
    }
    // The low byte is the primary result code; 267 & 0xff gives 11, SQLITE_CORRUPT. Other errors,
    // such as a locked file, do not count as damage.
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
      damaged = true;
      why = "it is not a database";
    }
    sqlite3_finalize(check);
    sqlite3_close_v2(raw);
  }
  if (!damaged) return std::nullopt;
  const std::time_t seconds = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char date[32];
  std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &utc);
  std::string target = path + ".damaged-" + date;
  // Tries the plain dated name first, then the same name with -2, -3 and so on, so an earlier
  // damaged copy is not overwritten.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n)
    target = path + ".damaged-" + date + "-" + std::to_string(n);
  std::filesystem::rename(path, target, ec);
  if (ec) {
    engine::Log::Errorf("[Database] {} is damaged ({}) and cannot be moved aside: {}", path, why,
                        ec.message());
    return std::nullopt;
  }
  // The side files follow the main file, as a log left behind would sit beside the fresh database
  // under its name.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (std::filesystem::exists(std::filesystem::symlink_status(path + suffix, ec)))
      std::filesystem::rename(path + suffix, target + suffix, ec);
  }
  engine::Log::Errorf("[Database] {} is damaged ({}); moved it to {} and started a fresh one", path,
                      why, target);
  return target;
}

std::unique_ptr<Database> Database::Open(const std::string& path, std::string tag) {
  KeepPrivate(path);
  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    engine::Log::Errorf("[{}] cannot open database {}: {}", tag, path,
                        raw ? sqlite3_errmsg(raw) : "out of memory");
    // SQLite usually hands back a handle even when opening fails, and it must still be closed.
    if (raw) sqlite3_close_v2(raw);
    return nullptr;
  }
  std::unique_ptr<Database> db(new Database(raw, std::move(tag)));
  sqlite3_busy_timeout(raw, 5000);
  // Several services share one file, each with its own connection; WAL lets them read while
  // another writes, and FULL sync makes each commit durable before the call returns.
  db->Exec("PRAGMA journal_mode=WAL");
  db->Exec("PRAGMA synchronous=FULL");
  // SQLite keeps this setting per connection, so it has to be made on each open.
  db->Exec("PRAGMA foreign_keys=ON");
  return db;
}

bool Database::Exec(std::string_view sql) {
  char* error = nullptr;
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  std::string text(sql);
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    engine::Log::Errorf("[{}] exec failed: {}", tag_, error ? error : "unknown error");
    sqlite3_free(error);
    return false;
  }
  return true;
}

Statement Database::Prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    engine::Log::Errorf("[{}] prepare failed: {}", tag_, sqlite3_errmsg(db_));
    if (stmt) sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  return Statement(stmt, tag_);
}

std::int64_t Database::LastInsertRowId() const {
  return sqlite3_last_insert_rowid(db_);
}
int Database::Changes() const {
  return sqlite3_changes(db_);
}

Database::Transaction::Transaction(Database& db) : db_(db) {
  // IMMEDIATE asks for the write lock at the start, so waiting for another writer happens here and
  // not halfway through the writes.
  db_.Exec("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
  if (!done_) db_.Exec("ROLLBACK");
}

bool Database::Transaction::Commit() {
  done_ = true;
  return db_.Exec("COMMIT");
}

}  // namespace hosted::store

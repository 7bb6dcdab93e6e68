#include "engine/storage/Database.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Whether a failure with `code` means the file itself is unusable: not a database, damaged, or
// there but impossible to open (a folder, no access). A missing folder is not such a failure.
bool IsDamaged(int code, const std::filesystem::path& file) {
  const int primary = code & 0xff;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return true;
  std::error_code ec;
  return primary == SQLITE_CANTOPEN && std::filesystem::exists(file, ec) && !ec;
}

std::string DateText(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// Moves `file` and its journal files to "<name>.damaged-<UTC date>" (with a counter when that
// name is taken). Returns the new path of the main file.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                               std::chrono::system_clock::time_point when) {
  const std::string base = file.string() + ".damaged-" + DateText(when);
  std::filesystem::path target = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n) {
    if (n > 1000) return std::nullopt;
    target = base + "-" + std::to_string(n);
  }
  std::filesystem::rename(file, target, ec);
  if (ec) {
    Log::Errorf("[Database] Cannot move {} aside: {}", file.string(), ec.message());
    return std::nullopt;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path side = file.string() + suffix;
    if (!std::filesystem::exists(std::filesystem::symlink_status(side, ec))) continue;
    std::filesystem::rename(side, target.string() + suffix, ec);
    if (ec) {
      Log::Errorf("[Database] Cannot move {} aside: {}", side.string(), ec.message());
    }
  }
  return target;
}

}  // namespace

void Database::StatementDeleter::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}
void Database::ConnectionDeleter::operator()(sqlite3* db) const {
  sqlite3_close(db);
}

Database::~Database() {
  statements_.clear();  // statements first: a connection with open statements does not close
  db_.reset();
}

std::unique_ptr<Database> Database::Open(const std::filesystem::path& file, Clock now) {
  std::unique_ptr<Database> db(new Database());
  db->file_ = file;
  OpenResult result = db->Connect(file);
  if (result == OpenResult::Damaged) {
    db->db_.reset();
    const auto when = now ? now() : std::chrono::system_clock::now();
    db->movedAside_ = MoveAside(file, when);
    if (db->movedAside_) {
      Log::Errorf("[Database] {} is damaged; moved it to {} and started a fresh database",
                  file.string(), db->movedAside_->string());
      result = db->Connect(file);
      if (result == OpenResult::Damaged) result = OpenResult::Failed;
    } else {
      result = OpenResult::Failed;
    }
  }
  if (result == OpenResult::Failed) {
    Log::Errorf("[Database] Cannot open {}; keeping the data in memory only", file.string());
    db->db_.reset();
    db->file_.clear();
    db->Connect(":memory:");
    db->inMemory_ = true;
  }
  return db;
}

std::unique_ptr<Database> Database::OpenInMemory() {
  std::unique_ptr<Database> db(new Database());
  db->Connect(":memory:");
  db->inMemory_ = true;
  return db;
}

Database::OpenResult Database::Connect(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    LogError("open");
    return IsDamaged(rc, file) ? OpenResult::Damaged : OpenResult::Failed;
  }
  sqlite3_extended_result_codes(raw, 1);
  // Another process of the game may hold a write lock for a moment.
  sqlite3_busy_timeout(raw, 5000);

  // Runs one statement and keeps the first column of its first row.
  auto query = [raw](const char* sql, std::string* first) {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
    if (code == SQLITE_OK) {
      code = sqlite3_step(stmt);
      if (code == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        if (first && text) *first = reinterpret_cast<const char*>(text);
        code = SQLITE_OK;
      } else if (code == SQLITE_DONE) {
        code = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    return code;
  };
  auto failed = [this, &file](int code, const char* what) {
    LogError(what);
    return IsDamaged(code, file) ? OpenResult::Damaged : OpenResult::Failed;
  };

  std::string mode;
  if (int code = query("PRAGMA journal_mode=WAL", &mode); code != SQLITE_OK) {
    return failed(code, "set the journal mode");
  }
  if (mode != "wal" && file != ":memory:") {
    Log::Warningf("[Database] {}: journal mode is {}, not wal", file.string(), mode);
  }
  // Normal, in WAL mode: each commit is in the log file when the statement returns, so it
  // survives the process being killed at any point after that; only a power cut can lose the
  // last commits. Full would also flush the disk on every write, which costs a whole match
  // end tens of milliseconds of stalled frames for no protection a game needs.
  if (int code = query("PRAGMA synchronous=NORMAL", nullptr); code != SQLITE_OK) {
    return failed(code, "set the synchronous mode");
  }
  std::string check;
  if (int code = query("PRAGMA integrity_check", &check); code != SQLITE_OK) {
    return failed(code, "check the integrity");
  }
  if (check != "ok") {
    Log::Errorf("[Database] {} fails the integrity check: {}", file.string(), check);
    return OpenResult::Damaged;
  }
  if (sqlite3_db_readonly(raw, "main") == 1) {
    Log::Errorf("[Database] {} is read-only; changes will fail", file.string());
  }
  return OpenResult::Ok;
}

void Database::LogError(std::string_view what) const {
  Log::Errorf("[Database] Cannot {} ({}): {}", what, file_.empty() ? "database" : file_.string(),
              db_ ? sqlite3_errmsg(db_.get()) : "out of memory");
}

// Session

std::optional<Database::Statement> Database::Session::Prepare(std::string_view sql) {
  auto found = db_.statements_.find(sql);
  if (found == db_.statements_.end()) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db_.db_.get(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK || raw == nullptr) {
      sqlite3_finalize(raw);
      db_.LogError("prepare a statement");
      return std::nullopt;
    }
    found = db_.statements_.emplace(std::string(sql), raw).first;
  }
  return Statement(db_, found->second.get());
}

bool Database::Session::Execute(std::string_view sql) {
  char* message = nullptr;
  const std::string text(sql);
  const int rc = sqlite3_exec(db_.db_.get(), text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    Log::Errorf("[Database] Cannot execute a statement: {}", message ? message : "unknown error");
  }
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

// Statement

Database::Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), bindFailed_(other.bindFailed_) {}

Database::Statement::~Statement() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Database::Statement& Database::Statement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) bindFailed_ = true;
  return *this;
}

Database::Statement& Database::Statement::Bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) bindFailed_ = true;
  return *this;
}

Database::Statement& Database::Statement::Bind(int index, std::string_view text) {
  // An empty view may have no data pointer, which SQLite would bind as NULL.
  const char* data = text.data() != nullptr ? text.data() : "";
  if (sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    bindFailed_ = true;
  }
  return *this;
}

Database::StepResult Database::Statement::Step() {
  if (bindFailed_) {
    db_.LogError("bind a value");
    return StepResult::Error;
  }
  switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
      return StepResult::Row;
    case SQLITE_DONE:
      return StepResult::Done;
    default:
      db_.LogError("run a statement");
      return StepResult::Error;
  }
}

bool Database::Statement::Run() {
  StepResult result;
  while ((result = Step()) == StepResult::Row) {
  }
  return result == StepResult::Done;
}

bool Database::Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Database::Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

double Database::Statement::Real(int column) const {
  return sqlite3_column_double(stmt_, column);
}

std::string Database::Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

}  // namespace engine

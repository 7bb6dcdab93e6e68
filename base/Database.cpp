/*
 * Wraps SQLite connections and prepared statements, and keeps a store usable when its file is
 * damaged or cannot be written. With recovery on, opening first connects and checks the file;
 * damage leads to salvaging rows, moving the file aside and connecting again, and other failures
 * lead to a copy in memory or, last, an empty database in memory. The health value records which
 * of these the caller got. Sessions lend out statements from a cache kept on the connection, while
 * the connection's own Prepare hands out statements that finalise themselves. Failed writes report
 * back to the connection, which records the first one.
 */
#include "base/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Log.h"

namespace base {
namespace {

// Whether a failure with `code` means the file itself is unusable: not a database, damaged, or
// something else than a file in its place (a folder). A missing folder, a full disk or a file
// that may not be written is no such failure: the file is sound and must be kept as it is.
bool IsDamaged(int code, const std::filesystem::path& file) {
  // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
  // 0xff is 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return true;
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // SQLITE_CANTOPEN alone has many causes, so it counts as damage only when something that is not
  // a regular file is known to sit at the path.
  return primary == SQLITE_CANTOPEN && !ec &&
         status.type() != std::filesystem::file_type::not_found &&
         status.type() != std::filesystem::file_type::regular;
}

// Failures that mean nothing more can be written: the disk is full, the file or its folder
// became unwritable, or the disk itself fails.
bool IsWriteFailure(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY ||
         primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

// A file path as an SQLite URI path (the characters with a meaning in a URI escaped).
std::string UriPath(const std::filesystem::path& file) {
  std::string out;
  for (char c : file.string()) {
    // '#' is 0x23, so "a#1.db" becomes "a%231.db"; left as it is, it would end the path there. '%'
    // needs escaping too, or SQLite would decode what follows it.
    if (c == '%' || c == '?' || c == '#') {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      out += hex[static_cast<unsigned char>(c) & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

// Opens a file for reading only, never writing a byte of it; with `immutable` it takes no lock
// and reads no write-ahead log (for a disk where not even the shared index can be made).
sqlite3* OpenReading(const std::filesystem::path& file, bool immutable) {
  const std::string uri = "file:" + UriPath(file) + (immutable ? "?immutable=1" : "?mode=ro");
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it must still be closed.
    // Closing null does nothing.
    sqlite3_close(raw);
    return nullptr;
  }
  sqlite3_extended_result_codes(raw, 1);
  return raw;
}

// Copies every row SQLite can still read from the tables of a damaged file into `target` (a new
// file): each table's rows up to the first one that cannot be read, then its indexes. Returns
// the number of rows kept.
std::size_t Salvage(const std::filesystem::path& damaged, const std::filesystem::path& target) {
  sqlite3* source = OpenReading(damaged, false);
  if (!source) source = OpenReading(damaged, true);
  if (!source) return 0;
  sqlite3* out = nullptr;
  if (sqlite3_open_v2(target.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(out);
    sqlite3_close(source);
    return 0;
  }
  std::vector<std::pair<std::string, std::string>> tables;  // name, creating SQL
  std::vector<std::string> indexes;
  sqlite3_stmt* schema = nullptr;
  // Rows without SQL are the automatic indexes, which SQLite makes again with their tables; its
  // own sqlite_ tables cannot be created by a plain statement. Of what is read here, only tables
  // and indexes are carried over, not views or triggers.
  if (sqlite3_prepare_v2(source,
                         "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                         "name NOT LIKE 'sqlite_%' ORDER BY rowid",
                         -1, &schema, nullptr) == SQLITE_OK) {
    while (sqlite3_step(schema) == SQLITE_ROW) {
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(schema, 0));
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(schema, 1));
      const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(schema, 2));
      if (!type || !name || !sql) continue;
      if (std::string_view(type) == "table") tables.emplace_back(name, sql);
      if (std::string_view(type) == "index") indexes.emplace_back(sql);
    }
  }
  sqlite3_finalize(schema);
  std::size_t kept = 0;
  // One transaction around the whole copy spares a disk flush for each row.
  sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr);
  for (const auto& [name, sql] : tables) {
    // A table that cannot be created is passed over, so one bad definition does not cost the
    // others their rows.
    if (sqlite3_exec(out, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) continue;
    // The names come from the file's own schema, quoted as identifiers: no outside text.
    std::string quoted = "\"";
    // A quote inside a name is doubled: a"b becomes "a""b".
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(source, ("SELECT * FROM " + quoted).c_str(), -1, &read, nullptr) !=
        SQLITE_OK) {
      sqlite3_finalize(read);
      continue;
    }
    const int columns = sqlite3_column_count(read);
    std::string insert = "INSERT OR IGNORE INTO " + quoted + " VALUES(";
    // Builds one placeholder per column: three columns give VALUES(?,?,?).
    for (int i = 0; i < columns; ++i) insert += i == 0 ? "?" : ",?";
    insert += ")";
    sqlite3_stmt* write = nullptr;
    if (columns > 0 && sqlite3_prepare_v2(out, insert.c_str(), -1, &write, nullptr) == SQLITE_OK) {
      // Any result but a row ends the loop, the end of the table and a damaged page alike. The
      // rows copied so far stay and the next table is tried.
      while (sqlite3_step(read) == SQLITE_ROW) {
        // Result columns count from 0 and parameters from 1, hence i + 1.
        for (int i = 0; i < columns; ++i)
          sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
        if (sqlite3_step(write) == SQLITE_DONE) ++kept;
        sqlite3_reset(write);
        sqlite3_clear_bindings(write);
      }
    }
    sqlite3_finalize(write);
    sqlite3_finalize(read);
  }
  // Indexes are built after the rows, which is cheaper than updating them on each insert. One that
  // cannot be built is left out without losing any row.
  for (const auto& sql : indexes) sqlite3_exec(out, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(out);
  sqlite3_close(source);
  return kept;
}

// Makes the file (when missing) and keeps it readable by its owner only: the stores hold the
// player's cloud secret and push token. Something else than a file in its place is left alone.
void KeepPrivate(const std::filesystem::path& file) {
  if (file.empty() || file == ":memory:") return;
  std::error_code ec;
  // A bare file name has an empty parent path, which stands for the working directory.
  const auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  if (!std::filesystem::is_directory(folder, ec)) return;
  const auto type = std::filesystem::symlink_status(file, ec).type();
  if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular)
    return;
  // Creating the file here, ahead of SQLite, gives a new store mode 0600 from its first moment.
  // The fchmod that follows narrows a file that existed with wider rights.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  // The journal files may not exist; chmod then fails and the result is ignored on purpose.
  for (const char* suffix : {"-wal", "-shm"}) ::chmod((file.string() + suffix).c_str(), 0600);
}

// Gives UTC text that sorts by time and suits a file name, such as 20240131-235959: 15 characters
// and the terminator, well inside the buffer.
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
  // Tries the plain name, then "-2" up to "-1000", and gives up when all are taken. symlink_status
  // does not follow links, so a dangling link also counts as a taken name.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n) {
    if (n > 1000) return std::nullopt;
    target = base + "-" + std::to_string(n);
  }
  std::filesystem::rename(file, target, ec);
  if (ec) {
    Log::Errorf("[Database] Cannot move {} aside: {}", file.string(), ec.message());
    return std::nullopt;
  }
  // The journal files must leave with their database: a log left behind would lie next to the
  // fresh file of the old name. Failing to move one is logged, but the move of the main file still
  // counts.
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
  // A statement of its own that outlives the connection keeps it until it is finalised.
  sqlite3_close_v2(db);
}

Database::~Database() {
  statements_.clear();  // statements first: a connection with open statements does not close
  db_.reset();
}

std::unique_ptr<Database> Database::Open(const std::filesystem::path& file,
                                         DatabaseOptions options) {
  std::unique_ptr<Database> db(new Database(std::move(options)));
  db->file_ = file;
  // Without recovery a failed open returns null and the file stays where it is. With recovery an
  // object comes back on every path, and health_ tells what it works on.
  if (!db->options_.recover) {
    if (!db->ConnectPlain(file)) return nullptr;
    db->inMemory_ = file == ":memory:";
    return db;
  }
  std::error_code ec;
  if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found ||
      std::filesystem::is_regular_file(file, ec))
    KeepPrivate(file);
  OpenResult result = db->Connect(file);
  if (result == OpenResult::Damaged) {
    // The damaged file is closed before it is copied from and renamed.
    db->db_.reset();
    db->statements_.clear();
    const auto when = db->options_.now ? db->options_.now() : std::chrono::system_clock::now();
    // What can still be read is copied out first, into a file that then takes the old one's
    // place.
    const std::filesystem::path salvage = file.string() + ".salvage";
    // A leftover from an interrupted run would already hold tables of the same names, and creating
    // them again would fail.
    std::filesystem::remove(salvage, ec);
    const std::size_t rows =
        std::filesystem::is_regular_file(file, ec) ? Salvage(file, salvage) : 0;
    // Moved only after the salvage has read it. If the move fails, the old file stays in place and
    // the result is Failed, which leads to the fallbacks in memory.
    db->movedAside_ = MoveAside(file, when);
    if (db->movedAside_) {
      Log::Errorf("[{}] {} is damaged; moved it to {} and started a fresh database",
                  db->options_.tag, file.string(), db->movedAside_->string());
      if (rows > 0) {
        // The salvaged file takes the freed name only when it holds rows. Otherwise KeepPrivate
        // and Connect below start an empty file there.
        std::filesystem::rename(salvage, file, ec);
        if (!ec) {
          db->salvagedRows_ = rows;
          Log::Warningf("[{}] kept the {} rows that could still be read", db->options_.tag, rows);
        }
      }
      KeepPrivate(file);
      result = db->Connect(file);
      // A second finding of damage counts as a plain failure, so the recovery runs at most once
      // per open.
      if (result == OpenResult::Damaged) result = OpenResult::Failed;
    } else {
      result = OpenResult::Failed;
    }
    // After a successful rename there is nothing left to remove; in the other cases this clears
    // the partial copy.
    std::filesystem::remove(salvage, ec);
  }
  if (result == OpenResult::Failed) {
    db->db_.reset();
    db->statements_.clear();
    // A sound file that cannot be written is read, never changed, and never replaced: the
    // player keeps the stored values (and identity) for this run.
    if (std::filesystem::is_regular_file(file, ec) && db->CopyReadOnly(file)) {
      Log::Errorf("[{}] Cannot write {}; using a copy in memory: changes will not be kept",
                  db->options_.tag, file.string());
      // With no file name, LogError speaks of "database" instead of a file that is no longer in
      // use. inMemory_ makes NoteFailure return early, so health_ keeps ReadOnlyCopy.
      db->file_.clear();
      db->inMemory_ = true;
      db->health_ = Health::ReadOnlyCopy;
      return db;
    }
    Log::Errorf("[{}] Cannot open {}; keeping the data in memory only", db->options_.tag,
                file.string());
    db->db_.reset();
    db->file_.clear();
    // The last resort starts empty, with no stored values at all.
    db->Connect(":memory:");
    db->inMemory_ = true;
    db->health_ = Health::MemoryOnly;
  }
  return db;
}

// Checks a file without keeping it open, so it has to run before the caller opens the store. The
// new path comes back only when the file was damaged and could be moved; a missing file, a sound
// one and a failed move all give nullopt.
std::optional<std::filesystem::path> Database::MoveAsideIfDamaged(const std::filesystem::path& file,
                                                                  Clock now) {
  if (file.empty() || file == ":memory:") return std::nullopt;
  std::error_code ec;
  const auto type = std::filesystem::symlink_status(file, ec).type();
  if (type == std::filesystem::file_type::not_found) return std::nullopt;
  bool damaged = type != std::filesystem::file_type::regular;
  std::string why = damaged ? "it is not a file" : "";
  if (!damaged) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* check = nullptr;
    // quick_check leaves out the comparison of indexes with their tables, so it costs less than
    // the integrity_check that Connect runs.
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(check);
      const auto* text = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
      // A sound database answers with the single row "ok"; anything else in the first row
      // describes a problem.
      if (rc == SQLITE_ROW &&
          (!text || std::string_view(reinterpret_cast<const char*>(text)) != "ok")) {
        damaged = true;
        why = "it fails its check";
      }
    }
    // Only these two codes mean damage. Others, such as SQLITE_BUSY from a file locked by another
    // process, leave `damaged` false and the file in place.
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
      damaged = true;
      why = "it is not a database";
    }
    sqlite3_finalize(check);
    sqlite3_close_v2(raw);
  }
  if (!damaged) return std::nullopt;
  auto target = MoveAside(file, now ? now() : std::chrono::system_clock::now());
  if (target) {
    Log::Errorf("[Database] {} is damaged ({}); moved it to {} and started a fresh one",
                file.string(), why, target->string());
  } else {
    Log::Errorf("[Database] {} is damaged ({}) and cannot be moved aside", file.string(), why);
  }
  return target;
}

// Tries an ordinary read-only open first and the immutable one second. Each try must pass the
// check before its pages are copied into a new database in memory, so later writes never reach the
// file.
bool Database::CopyReadOnly(const std::filesystem::path& file) {
  for (bool immutable : {false, true}) {
    sqlite3* source = OpenReading(file, immutable);
    if (!source) continue;
    sqlite3_stmt* check = nullptr;
    bool sound =
        sqlite3_prepare_v2(source, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW && check &&
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (sound) {
      // Puts a database in memory into db_ as the target; the backup then replaces its whole
      // content with the file's.
      Connect(":memory:");
      sqlite3_backup* backup = sqlite3_backup_init(db_.get(), "main", source, "main");
      // -1 copies all pages in one step, so anything but SQLITE_DONE means the copy is incomplete.
      sound = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
      sqlite3_backup_finish(backup);
    }
    sqlite3_close(source);
    if (sound) return true;
    // Drops a half-filled target, so that false leaves no connection behind.
    db_.reset();
  }
  return false;
}

std::unique_ptr<Database> Database::OpenInMemory(DatabaseOptions options) {
  std::unique_ptr<Database> db(new Database(std::move(options)));
  db->Connect(":memory:");
  // Marks the connection so that NoteFailure does not report a file as unwritable.
  db->inMemory_ = true;
  return db;
}

int Database::OpenConnection(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  // NOMUTEX removes SQLite's lock around the connection: without sqliteMutex, two threads must not
  // use it at the same time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                    (options_.sqliteMutex ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX);
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  // Stored before the code is looked at: a failed open usually still yields a handle, which holds
  // the message LogError prints and must be closed. A null one means memory ran out.
  db_.reset(raw);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(raw, 1);
  // Several connections (or processes of the game) may share one file; another may hold the
  // write lock for a moment.
  sqlite3_busy_timeout(raw, 5000);
  return rc;
}

bool Database::ConnectPlain(const std::filesystem::path& file) {
  KeepPrivate(file);
  if (OpenConnection(file) != SQLITE_OK) {
    LogError("open the database");
    db_.reset();
    return false;
  }
  // These settings go through Exec, which logs a failure; the connection counts as open all the
  // same. Connect, used with recovery, treats the same failures as a failed open.
  Exec("PRAGMA journal_mode=WAL");
  Exec(options_.sync == DatabaseOptions::Sync::Full ? "PRAGMA synchronous=FULL"
                                                    : "PRAGMA synchronous=NORMAL");
  if (options_.foreignKeys) Exec("PRAGMA foreign_keys=ON");
  return true;
}

// Opens, configures and checks the file, sorting each failure into Damaged (Open may move the file
// aside) or Failed (the file must stay). The connection stays in db_ after a failure, so the
// caller has to reset it.
Database::OpenResult Database::Connect(const std::filesystem::path& file) {
  if (const int rc = OpenConnection(file); rc != SQLITE_OK) {
    LogError("open");
    return IsDamaged(rc, file) ? OpenResult::Damaged : OpenResult::Failed;
  }
  sqlite3* raw = db_.get();

  // Runs one statement and keeps the first column of its first row.
  auto query = [raw](const char* sql, std::string* first) {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
    if (code == SQLITE_OK) {
      code = sqlite3_step(stmt);
      if (code == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        if (first && text) *first = reinterpret_cast<const char*>(text);
        // A row and the end of the results are both success here, so callers compare with
        // SQLITE_OK alone.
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
  // SQLite reads the file only when a statement needs it, so a file that is no database is usually
  // found out here and not by the open.
  if (int code = query("PRAGMA journal_mode=WAL", &mode); code != SQLITE_OK) {
    return failed(code, "set the journal mode");
  }
  // SQLite may keep another mode without an error, which is why the answer is compared. A database
  // in memory never uses WAL and is left out.
  if (mode != "wal" && file != ":memory:") {
    Log::Warningf("[{}] {}: journal mode is {}, not wal", options_.tag, file.string(), mode);
  }
  // The game's stores keep Normal: Full would also flush the disk on every write, which costs a
  // whole match end tens of milliseconds of stalled frames for no protection a game needs.
  const char* sync = options_.sync == DatabaseOptions::Sync::Full ? "PRAGMA synchronous=FULL"
                                                                  : "PRAGMA synchronous=NORMAL";
  if (int code = query(sync, nullptr); code != SQLITE_OK) {
    return failed(code, "set the synchronous mode");
  }
  if (options_.foreignKeys) {
    if (int code = query("PRAGMA foreign_keys=ON", nullptr); code != SQLITE_OK) {
      return failed(code, "switch on foreign keys");
    }
  }
  std::string check;
  // Reads the whole database, so the time to open grows with its size.
  if (int code = query("PRAGMA integrity_check", &check); code != SQLITE_OK) {
    return failed(code, "check the integrity");
  }
  if (check != "ok") {
    Log::Errorf("[{}] {} fails the integrity check: {}", options_.tag, file.string(), check);
    return OpenResult::Damaged;
  }
  // SQLite can fall back to read-only although writing was asked for. That is only logged, and the
  // result stays Ok.
  if (sqlite3_db_readonly(raw, "main") == 1) {
    Log::Errorf("[{}] {} is read-only; changes will fail", options_.tag, file.string());
  }
  return OpenResult::Ok;
}

void Database::NoteFailure(int code) {
  // Codes such as SQLITE_BUSY or SQLITE_CONSTRAINT concern one statement and leave the health as
  // it is.
  if (!IsWriteFailure(code) || inMemory_) return;
  Health expected = Health::Ok;
  // Changes the state only from Ok, so a full disk that fails a hundred writes is logged here
  // once, and an earlier state is not overwritten.
  if (health_.compare_exchange_strong(expected, Health::WriteFailed))
    Log::Errorf("[{}] {} cannot be written any more: {}", options_.tag, file_.string(),
                sqlite3_errstr(code));
}

void Database::LogError(std::string_view what) const {
  // `what` completes the sentence "Cannot ...". The message is that of the connection's latest
  // SQLite call, so this must run before another call replaces it.
  Log::Errorf("[{}] Cannot {} ({}): {}", options_.tag, what,
              file_.empty() ? "database" : file_.string(),
              db_ ? sqlite3_errmsg(db_.get()) : "out of memory");
}

bool Database::Exec(std::string_view sql) {
  char* message = nullptr;
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  const std::string text(sql);
  const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    Log::Errorf("[{}] Cannot execute a statement: {}", options_.tag,
                message ? message : "unknown error");
    NoteFailure(rc);
  }
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

// Runs several statements as one unit: all of them take effect or none. IMMEDIATE takes the write
// lock at the start, so waiting for another writer happens before any work is done. The text must
// not begin or end a transaction itself.
bool Database::ExecTogether(std::string_view sql) {
  if (!Exec("BEGIN IMMEDIATE")) return false;
  if (Exec(sql) && Exec("COMMIT")) return true;
  // Reached when a statement or the COMMIT itself failed; a transaction left open would make the
  // next BEGIN fail.
  Exec("ROLLBACK");
  return false;
}

Statement Database::Prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc =
      sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  if (rc != SQLITE_OK || raw == nullptr) {
    // An empty text prepares to no statement at all: as invalid as a wrong one.
    sqlite3_finalize(raw);
    LogError("prepare a statement");
    raw = nullptr;
  }
  // The handle is returned even when preparing failed: it then holds null, binding does nothing
  // and Step reports the failure. `true` makes it finalise its statement.
  return Statement(this, raw, true);
}

std::int64_t Database::LastInsertRowId() const {
  return sqlite3_last_insert_rowid(db_.get());
}

int Database::Changes() const {
  return sqlite3_changes(db_.get());
}

Database::Transaction::Transaction(Database& db) : db_(db) {
  // SQLite does not nest transactions, so a second one on the same connection must wait until this
  // one has ended.
  db_.Exec("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
  // Leaving the scope without Commit, by an early return or an exception, undoes the writes.
  if (!done_) db_.Exec("ROLLBACK");
}

bool Database::Transaction::Commit() {
  done_ = true;
  return db_.Exec("COMMIT");
}

// Session

Statement Database::Session::Prepare(std::string_view sql) {
  // The cache is keyed by the exact text, so values belong in bindings: a number written into the
  // SQL would add an entry for each value.
  auto found = db_.statements_.find(sql);
  if (found == db_.statements_.end()) {
    sqlite3_stmt* raw = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long and used often.
    const int rc = sqlite3_prepare_v3(db_.db_.get(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK || raw == nullptr) {
      sqlite3_finalize(raw);
      db_.LogError("prepare a statement");
      // A failure is not cached, so the same text is compiled anew next time, for example once its
      // table exists.
      return Statement(&db_, nullptr, false);
    }
    found = db_.statements_.emplace(std::string(sql), raw).first;
  }
  // `false` marks the statement as lent: the handle resets it and leaves it in the cache. Two
  // handles for the same text share one statement, so the first must be done before the second is
  // used.
  return Statement(&db_, found->second.get(), false);
}

bool Database::Session::Execute(std::string_view sql) {
  return db_.Exec(sql);
}

// Statement

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      owned_(other.owned_),
      bindFailed_(other.bindFailed_),
      failed_(other.failed_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // Lets go of the present statement before taking the other, whose pointer becomes null so that
    // just one handle releases it. The self-assignment test above keeps a handle from releasing
    // what it is about to keep.
    Release();
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
    owned_ = other.owned_;
    bindFailed_ = other.bindFailed_;
    failed_ = other.failed_;
  }
  return *this;
}

Statement::~Statement() {
  Release();
}

void Statement::Release() {
  if (stmt_ == nullptr) return;
  if (owned_) {
    sqlite3_finalize(stmt_);
  } else {
    // The reset ends a read that was left halfway, which would otherwise hold its snapshot open.
    // Clearing the bindings keeps old values from reaching the next user of the cached statement.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  stmt_ = nullptr;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  // Parameters count from 1. A failure, such as index 0, is only remembered, so calls can be
  // chained and the next Step reports it.
  if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) bindFailed_ = true;
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  if (stmt_ && sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) bindFailed_ = true;
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  if (!stmt_) return *this;
  // An empty view may have no data pointer, which SQLite would bind as NULL.
  const char* data = text.data() != nullptr ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view may end before the statement
  // runs.
  if (sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    bindFailed_ = true;
  }
  return *this;
}

Statement& Statement::Bind(int index, const SqlValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The empty alternative becomes NULL; any other type goes to the Bind overload for it.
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
  if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) bindFailed_ = true;
  return *this;
}

// True means a row is ready to read. False means the end or a failure, which only failed_ tells
// apart. A missing statement or a failed binding is never run.
bool Statement::Step() {
  if (stmt_ == nullptr) {
    failed_ = true;
    return false;
  }
  if (bindFailed_) {
    db_->LogError("bind a value");
    failed_ = true;
    return false;
  }
  const int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code != SQLITE_DONE) {
    failed_ = true;
    db_->LogError("run a statement");
    db_->NoteFailure(code);
  }
  return false;
}

bool Statement::Run() {
  // Rows are passed over, so a statement that returns some still runs to its end, and the result
  // tells success from failure.
  while (Step()) {
  }
  return !failed_;
}

void Statement::Reset() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  // Both marks are cleared, so one bad binding or failed run does not spoil the next use of the
  // statement.
  bindFailed_ = false;
  failed_ = false;
}

bool Statement::IsNull(int column) const {
  // Columns count from 0, unlike parameters, and may be read only after Step has returned true.
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

double Statement::Real(int column) const {
  return sqlite3_column_double(stmt_, column);
}

std::string Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) return {};
  // The length is asked after the text, so it counts the bytes of the UTF-8 form. Passing it on
  // keeps zero bytes inside the value.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

SqlValue Statement::Column(int column) const {
  // The type is asked before any value is read, because reading may convert the column. Blobs come
  // back as strings, like text, and NULL as the empty alternative.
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

}  // namespace base

/*
 * Keeps typed values in one SQLite table, with a type number stored beside each value. The getters
 * share one query and compare the type number before they read the value, falling back to the
 * default without a log line. The setters all go through Set and differ only in the type and in
 * how they bind the value. Each call holds its own database session from start to end.
 */
#include "engine/storage/Preferences.h"

#include <limits>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The getters read `type` as column 0 and `value` as column 1, so this order must stay. Parameters
// count from 1, columns from 0.
constexpr std::string_view kSelect = "SELECT type, value FROM preferences WHERE key = ?1";
constexpr std::string_view kReplace =
    "INSERT OR REPLACE INTO preferences(key, type, value) VALUES(?1, ?2, ?3)";

}  // namespace

Preferences::Preferences(std::shared_ptr<base::Database> database)
    : database_(std::move(database)) {
  // `value` has no declared type, so SQLite keeps integers, reals and text as they are bound, and
  // it may be NULL, which a stored NaN needs.
  database_->Lock().Execute(
      "CREATE TABLE IF NOT EXISTS preferences("
      "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID");
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t defaultValue) const {
  auto session = database_->Lock();
  auto stmt = session.Prepare(kSelect);
  if (!stmt || !stmt.Bind(1, key).Step()) return defaultValue;
  // The numbers of Type are on disk, so changing them would make existing rows read as another
  // type.
  if (stmt.Int(0) != static_cast<std::int64_t>(Type::Int)) return defaultValue;
  const std::int64_t value = stmt.Int(1);
  // SQLite integers have 64 bits. A stored 3000000000 gives the default, where a bare cast would
  // wrap it to -1294967296.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return defaultValue;
  }
  return static_cast<std::int32_t>(value);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  auto session = database_->Lock();
  auto stmt = session.Prepare(kSelect);
  if (!stmt || !stmt.Bind(1, key).Step()) return defaultValue;
  if (stmt.Int(0) != static_cast<std::int64_t>(Type::Float)) return defaultValue;
  // SQLite keeps a NaN as NULL.
  if (stmt.IsNull(1)) return std::numeric_limits<float>::quiet_NaN();
  // SetFloat widened the value to double, which is exact, so narrowing it returns the same float.
  return static_cast<float>(stmt.Real(1));
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  auto session = database_->Lock();
  auto stmt = session.Prepare(kSelect);
  if (!stmt || !stmt.Bind(1, key).Step() ||
      stmt.Int(0) != static_cast<std::int64_t>(Type::String)) {
    return std::string(defaultValue);
  }
  return stmt.Text(1);
}

// `bindValue` has to fill parameter 3; it runs before Set returns, so it may hold a view of the
// caller's text. A failed prepare and a failed run end in the same log line.
template <typename Bind>
bool Preferences::Set(std::string_view key, Type type, Bind&& bindValue) {
  auto session = database_->Lock();
  auto stmt = session.Prepare(kReplace);
  if (stmt) {
    stmt.Bind(1, key).Bind(2, static_cast<std::int64_t>(type));
    bindValue(stmt);
    if (stmt.Run()) return true;
  }
  Log::Errorf("[Preferences] Cannot store \"{}\"", key);
  return false;
}

bool Preferences::SetInt(std::string_view key, std::int32_t value) {
  return Set(key, Type::Int,
             [value](base::Statement& s) { s.Bind(3, static_cast<std::int64_t>(value)); });
}

bool Preferences::SetFloat(std::string_view key, float value) {
  return Set(key, Type::Float,
             [value](base::Statement& s) { s.Bind(3, static_cast<double>(value)); });
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
  return Set(key, Type::String, [value](base::Statement& s) { s.Bind(3, value); });
}

// A row of any type counts, so this can be true while a getter of another type still gives its
// default.
bool Preferences::HasKey(std::string_view key) const {
  auto session = database_->Lock();
  auto stmt = session.Prepare("SELECT 1 FROM preferences WHERE key = ?1");
  return stmt && stmt.Bind(1, key).Step();
}

bool Preferences::DeleteKey(std::string_view key) {
  auto session = database_->Lock();
  auto stmt = session.Prepare("DELETE FROM preferences WHERE key = ?1");
  if (stmt && stmt.Bind(1, key).Run()) return true;
  Log::Errorf("[Preferences] Cannot delete \"{}\"", key);
  return false;
}

bool Preferences::DeleteAll() {
  auto session = database_->Lock();
  auto stmt = session.Prepare("DELETE FROM preferences");
  if (stmt && stmt.Run()) return true;
  Log::Error("[Preferences] Cannot delete the preferences");
  return false;
}

}  // namespace engine

/*
 * Keeps values as JSON text in a SQLite table and pictures as PNG files. The Save and Load
 * templates of the header handle the C++ types and pass through SaveJson and LoadJson, which see
 * only JSON. The picture functions are static, do not use the database and rest on the PNG codec
 * and AtomicFile.
 */
#include "engine/storage/SaveStore.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PngCodec.h"

namespace engine {
namespace {

// JSON has no NaN or infinity, and dump() would write null for them, which would not load back as
// a number. The search goes down into arrays and the values of objects, so an infinity inside [1,
// {"a": ...}] is found; empty containers pass.
bool AllNumbersFinite(const nlohmann::json& json) {
  if (json.is_number_float()) return std::isfinite(json.get<double>());
  if (json.is_structured()) {
    for (const auto& element : json) {
      if (!AllNumbersFinite(element)) return false;
    }
  }
  return true;
}

}  // namespace

SaveStore::SaveStore(std::shared_ptr<base::Database> database) : database_(std::move(database)) {
  database_->Lock().Execute(
      "CREATE TABLE IF NOT EXISTS save_values("
      "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID");
}

bool SaveStore::SaveJson(std::string_view key, const nlohmann::json& json) {
  if (!AllNumbersFinite(json)) {
    Log::Errorf("[SaveStore] Cannot save \"{}\": a number is not finite", key);
    return false;
  }
  std::string text;
  // dump() throws on a string that is not UTF-8. The text is made before the session is taken, so
  // the database is locked only for the write.
  try {
    text = json.dump();
  } catch (const nlohmann::json::exception& error) {
    Log::Errorf("[SaveStore] Cannot save \"{}\": {}", key, error.what());
    return false;
  }
  auto session = database_->Lock();
  auto stmt = session.Prepare("INSERT OR REPLACE INTO save_values(key, value) VALUES(?1, ?2)");
  if (stmt && stmt.Bind(1, key).Bind(2, text).Run()) return true;
  Log::Errorf("[SaveStore] Cannot store \"{}\"", key);
  return false;
}

std::optional<nlohmann::json> SaveStore::LoadJson(std::string_view key) const {
  // The inner block ends the statement and then the session, so the text is parsed without holding
  // the database.
  std::string text;
  {
    auto session = database_->Lock();
    auto stmt = session.Prepare("SELECT value FROM save_values WHERE key = ?1");
    if (!stmt || !stmt.Bind(1, key).Step()) return std::nullopt;
    text = stmt.Text(0);
  }
  // With exceptions off, bad text comes back as a discarded value, which must be tested before
  // use.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    LogUndecodable(key, "not JSON");
    return std::nullopt;
  }
  return json;
}

// Having the messages here lets the Load template report without the header including the log.
void SaveStore::LogMistyped(std::string_view key) {
  Log::Debugf("[SaveStore] \"{}\" holds a value of another type; using the default", key);
}

void SaveStore::LogUndecodable(std::string_view key, std::string_view why) {
  Log::Warningf("[SaveStore] \"{}\" cannot be decoded ({}); using the default", key, why);
}

// Tells only that a row is there; Load may still give the default for it.
bool SaveStore::Exists(std::string_view key) const {
  auto session = database_->Lock();
  auto stmt = session.Prepare("SELECT 1 FROM save_values WHERE key = ?1");
  return stmt && stmt.Bind(1, key).Step();
}

bool SaveStore::Delete(std::string_view key) {
  auto session = database_->Lock();
  auto stmt = session.Prepare("DELETE FROM save_values WHERE key = ?1");
  if (stmt && stmt.Bind(1, key).Run()) return true;
  Log::Errorf("[SaveStore] Cannot delete \"{}\"", key);
  return false;
}

// Images

std::optional<std::vector<std::uint8_t>> SaveStore::EncodePng(const Image& image) {
  // The engine:: prefix is needed here and in DecodePng: the bare name would find the member
  // itself and recurse.
  return engine::EncodePng(image);
}

std::optional<Image> SaveStore::DecodePng(const std::vector<std::uint8_t>& bytes) {
  // The default ImageLimits apply.
  return engine::DecodePng(bytes);
}

bool SaveStore::SaveImage(const std::filesystem::path& path, const Image& image) {
  if (WritePngFile(path, image)) return true;
  Log::Errorf("[SaveStore] Cannot save the image {}", path.string());
  return false;
}

std::optional<Image> SaveStore::LoadImage(const std::filesystem::path& path) {
  auto bytes = AtomicFile::Read(path);
  if (!bytes) return std::nullopt;
  auto image = DecodePng(*bytes);
  // The codec has logged the cause without knowing the file, so this line adds the path.
  if (!image) Log::Warningf("[SaveStore] Cannot load the image {}", path.string());
  return image;
}

}  // namespace engine

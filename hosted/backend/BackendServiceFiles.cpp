// Stored files of the game back-end: per-player named files, uploaded in three steps (start,
// put the bytes to the address the start gave, finalise) and read through download addresses.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Log.h"
#include "hosted/backend/BackendService.h"
#include "hosted/service/Args.h"

namespace hosted {

namespace {

// A row in backend_uploads with NULL data is an upload that was started but has no bytes yet.
// UNIQUE(player_id, name) allows one such upload per player and file, while backend_files keeps
// the finished content, so a running upload does not disturb the stored file. Both data columns
// hold hexadecimal text.
constexpr const char* kFilesSchema = R"sql(
CREATE TABLE IF NOT EXISTS backend_files(
  player_id TEXT NOT NULL, name TEXT NOT NULL, data TEXT NOT NULL, updated_ms INTEGER NOT NULL,
  PRIMARY KEY(player_id, name));
CREATE TABLE IF NOT EXISTS backend_uploads(
  token TEXT PRIMARY KEY, player_id TEXT NOT NULL, name TEXT NOT NULL, data TEXT,
  UNIQUE(player_id, name));
)sql";

// The rest of an upload address is the token alone; a download address goes on with the player id,
// a slash and the file name.
constexpr std::string_view kUploadPrefix = "backend-file://upload/";
constexpr std::string_view kDownloadPrefix = "backend-file://download/";
// Counted in raw bytes: 1 << 20 is 1,048,576, which becomes up to 2,097,152 characters once stored
// as hexadecimal.
constexpr size_t kMaxFileBytes = 1 << 20;
// The "one to eight" in the replies below is plain text, so a change here has to be made there
// too.
constexpr size_t kMaxFilesPerRequest = 8;
constexpr size_t kMaxFileName = 64;

Reply Invalid(std::string message) {
  return Reply::Fail(BackendError::InvalidParams, "InvalidParams", std::move(message));
}

// Letters, digits, '_', '-' and '.', not starting with a dot: a name that is also safe in an
// address.
bool ValidName(std::string_view name) {
  // The empty test must come first, because front() on an empty view is undefined. A name of
  // exactly 64 characters still passes.
  if (name.empty() || name.size() > kMaxFileName || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Bytes kept as hexadecimal text in the database.
std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  // High half first: the byte 0x3F gives '3' and then 'F'. FromHex reads pairs in the same order.
  for (const std::uint8_t b : bytes) {
    out.push_back(args::kHexUpper[b >> 4]);
    out.push_back(args::kHexUpper[b & 0xF]);
  }
  return out;
}

// Reverses ToHex and expects only its digits and capitals: 'C' gives 67 - 65 + 10 = 12, so "7C"
// becomes 7 << 4 | 12 = 124. Other characters are not detected and would give wrong bytes, so only
// text written by ToHex belongs here.
std::vector<std::uint8_t> FromHex(const std::string& text) {
  auto nibble = [](char c) -> std::uint8_t {
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  };
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  // Testing i + 1 keeps the second read inside the text; an unpaired last character would be
  // dropped, and empty text gives an empty file.
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1])));
  return out;
}

// The names of a request's "fileNames", each checked; nullopt for a bad list.
std::optional<std::vector<std::string>> Names(const Message& args) {
  auto it = args.find("fileNames");
  if (it == args.end() || !it->is_array() || it->empty() || it->size() > kMaxFilesPerRequest)
    return std::nullopt;
  std::vector<std::string> names;
  for (const auto& n : *it) {
    // One bad name rejects the whole list, so callers never work on part of a request. The type
    // test must precede get_ref, which throws on a value that is not a string.
    if (!n.is_string() || !ValidName(n.get_ref<const std::string&>())) return std::nullopt;
    names.push_back(n.get<std::string>());
  }
  return names;
}

}  // namespace

// Needs db_ to be open already, since it is used here without a test. IF NOT EXISTS in the schema
// lets this run again on a database that already has the tables.
bool BackendService::PrepareFiles() {
  return db_->ExecTogether(kFilesSchema);
}

void BackendService::HandleFiles() {
  // Wraps a member function as an RPC handler. The db_ test runs on every call, which is why the
  // methods below use db_ without testing it. The connection's SessionId is dropped: a player is
  // identified by the ticket in the arguments.
  auto bind = [this](Reply (BackendService::*method)(const Message&)) {
    return [this, method](SessionId, const Message& args) {
      if (!db_) return Reply::Fail(ErrorCode::Internal, "Internal", "the service is unavailable");
      return (this->*method)(args);
    };
  };
  Handle("getEntityFiles", bind(&BackendService::GetEntityFiles));
  Handle("initiateFileUploads", bind(&BackendService::InitiateFileUploads));
  Handle("abortFileUploads", bind(&BackendService::AbortFileUploads));
  Handle("finalizeFileUploads", bind(&BackendService::FinalizeFileUploads));
  Handle("putFile", bind(&BackendService::PutFile));
  Handle("getFile", bind(&BackendService::GetFile));
}

Reply BackendService::GetEntityFiles(const Message& args) {
  Reply failure;
  // Any valid session will do here; the player listed need not be the one who asks.
  if (!Authenticate(args, failure)) return failure;
  const std::string entity = args::String(args, "entityId").value_or("");
  if (!AccountExists(entity))
    return Reply::Fail(BackendError::AccountNotFound, "AccountNotFound", "no such player");
  // Two hexadecimal characters stand for one byte, so half the text length is the file size (6
  // characters, 3 bytes) and nothing has to be decoded.
  auto q = db_->Prepare(
      "SELECT name, LENGTH(data) / 2 FROM backend_files WHERE player_id = ? ORDER BY name");
  q.Bind(1, entity);
  Message files = Message::array();
  while (q.Step()) {
    const std::string name = q.Text(0);
    files.push_back({{"fileName", name},
                     {"size", q.Int(1)},
                     {"downloadUrl", std::string(kDownloadPrefix) + entity + "/" + name}});
  }
  return Reply::Ok({{"entityId", entity}, {"files", std::move(files)}});
}

Reply BackendService::InitiateFileUploads(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  // A player uploads only its own files, whatever the request names.
  if (args::String(args, "entityId").value_or("") != session->playerId) {
    base::Log::Warning("[BackendService] refused an upload to another player's files");
    return Reply::Fail(ErrorCode::AccessDenied, "AccessDenied",
                       "a player may only upload its own files");
  }
  const auto names = Names(args);
  if (!names) return Invalid("fileNames lists one to eight file names");
  // All names are checked before the first insert, so one pending file refuses the request without
  // starting uploads for the others.
  for (const std::string& name : *names) {
    auto pending = db_->Prepare("SELECT 1 FROM backend_uploads WHERE player_id = ? AND name = ?");
    pending.Bind(1, session->playerId).Bind(2, name);
    if (pending.Step())
      return Reply::Fail(BackendError::EntityFileOperationPending, "EntityFileOperationPending",
                         "an upload of " + name + " is already under way");
  }
  // The rows are committed together, and the addresses are returned only after Commit succeeds, so
  // a caller is not given an address whose row was not kept.
  base::Database::Transaction tx(*db_);
  Message details = Message::array();
  for (const std::string& name : *names) {
    // The token is the row's primary key and all that PutFile looks up. The insert leaves data
    // NULL, which keeps the upload from being finalised until bytes arrive.
    const std::string token = args::RandomText(32, args::kAlphaNumeric);
    db_->Prepare("INSERT INTO backend_uploads(token, player_id, name) VALUES(?, ?, ?)")
        .Bind(1, token)
        .Bind(2, session->playerId)
        .Bind(3, name)
        .Run();
    details.push_back({{"fileName", name}, {"uploadUrl", std::string(kUploadPrefix) + token}});
  }
  if (!tx.Commit()) return Reply::Fail(ErrorCode::Internal, "Internal", "upload not started");
  return Reply::Ok({{"uploadDetails", std::move(details)}});
}

Reply BackendService::AbortFileUploads(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  const auto names = Names(args);
  if (!names) return Invalid("fileNames lists one to eight file names");
  for (const std::string& name : *names) {
    // Removing the row also ends its upload address, as PutFile then finds no such token. Names
    // without a pending upload are not reported, and a file finalised earlier stays as it is.
    db_->Prepare("DELETE FROM backend_uploads WHERE player_id = ? AND name = ?")
        .Bind(1, session->playerId)
        .Bind(2, name)
        .Run();
  }
  return Reply::Ok();
}

Reply BackendService::FinalizeFileUploads(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  const auto names = Names(args);
  if (!names) return Invalid("fileNames lists one to eight file names");
  // Covers all names of the request: if one has no bytes, the return below leaves before Commit is
  // reached.
  base::Database::Transaction tx(*db_);
  for (const std::string& name : *names) {
    auto q = db_->Prepare(
        "SELECT data FROM backend_uploads WHERE player_id = ? AND name = ? AND data IS NOT NULL");
    q.Bind(1, session->playerId).Bind(2, name);
    if (!q.Step()) return Invalid("nothing was uploaded for " + name);
    const std::string data = q.Text(0);
    // The primary key (player_id, name) decides between a new file and a replacement; on a
    // conflict, excluded is the row that was to be inserted, so both content and time are renewed.
    db_->Prepare(
           "INSERT INTO backend_files(player_id, name, data, updated_ms) VALUES(?, ?, ?, ?) "
           "ON CONFLICT(player_id, name) DO UPDATE SET data = excluded.data, "
           "updated_ms = excluded.updated_ms")
        .Bind(1, session->playerId)
        .Bind(2, name)
        .Bind(3, data)
        .Bind(4, clock_->NowMs())
        .Run();
    // Frees the unique (player_id, name) slot; otherwise the next InitiateFileUploads for this
    // file would answer that an upload is still under way.
    db_->Prepare("DELETE FROM backend_uploads WHERE player_id = ? AND name = ?")
        .Bind(1, session->playerId)
        .Bind(2, name)
        .Run();
  }
  if (!tx.Commit()) return Reply::Fail(ErrorCode::Internal, "Internal", "upload not finalised");
  return Reply::Ok();
}

Reply BackendService::PutFile(const Message& args) {
  // The upload address is the key: whoever holds it may put the bytes, once the upload began.
  const std::string url = args::String(args, "url").value_or("");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (url.rfind(kUploadPrefix, 0) != 0) return Invalid("not an upload address");
  auto data = args.find("data");
  if (data == args.end() || !data->is_binary()) return Invalid("data must be bytes");
  const auto& bytes = data->get_binary();
  if (bytes.size() > kMaxFileBytes) return Invalid("a file holds at most 1 MiB");
  // Bytes may be put again until the upload is finalised or aborted; the last ones replace those
  // before.
  db_->Prepare("UPDATE backend_uploads SET data = ? WHERE token = ?")
      .Bind(1, ToHex(bytes))
      .Bind(2, url.substr(kUploadPrefix.size()))
      .Run();
  // An unknown token is no SQL error, it just updates no row. The count belongs to the latest
  // change, so no other write may come between the update and this test.
  if (db_->Changes() == 0)
    return Reply::Fail(BackendError::FileNotFound, "FileNotFound", "no upload at that address");
  return Reply::Ok();
}

Reply BackendService::GetFile(const Message& args) {
  const std::string url = args::String(args, "url").value_or("");
  if (url.rfind(kDownloadPrefix, 0) != 0) return Invalid("not a download address");
  const std::string path = url.substr(kDownloadPrefix.size());
  // Splits at the first slash: "P1/save.dat" has it at index 2, giving player "P1" and name
  // "save.dat". ValidName allows no slash in a name, so the name part stays whole.
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return Invalid("not a download address");
  auto q = db_->Prepare("SELECT data FROM backend_files WHERE player_id = ? AND name = ?");
  q.Bind(1, path.substr(0, slash)).Bind(2, path.substr(slash + 1));
  if (!q.Step()) return Reply::Fail(BackendError::FileNotFound, "FileNotFound", "no such file");
  return Reply::Ok({{"data", Message::binary(FromHex(q.Text(0)))}});
}

}  // namespace hosted

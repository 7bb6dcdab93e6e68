/*
 * Answers the cloud requests for accounts, user documents, uploads, push registration and remote
 * configuration. The constructor opens the SQL database and binds each operation name to a
 * handler, wrapped so that it fails cleanly when the database could not be opened. Document
 * handlers authenticate the caller first and show other users' documents with their public fields
 * only. Push tokens live in the database, while the sessions behind a token and the messages
 * waiting for it are held in memory: Register connects the two, DeliverPush sends or queues, and
 * SessionClosed undoes the link.
 */
#include "hosted/cloud/CloudService.h"

#include <fstream>
#include <set>

#include "base/Log.h"
#include "hosted/cloud/LocalFiles.h"
#include "hosted/service/Args.h"

namespace hosted {
namespace {

// Caps the fields of one write request. The error text in SetDocument repeats the number, so the
// two must change together.
constexpr std::size_t kMaxFields = 64;
constexpr std::size_t kMaxFieldName = 128;
// Counted in bytes, not characters: 16384 at most.
constexpr std::size_t kMaxTextValue = 16 * 1024;
// 2,419,200 seconds. In milliseconds this no longer fits 32 bits, so the arithmetic on it stays
// 64-bit.
constexpr std::int64_t kMaxTtlSeconds = 28LL * 24 * 3600;
// Decides both what ReadFields shows to other users and what Query may search. A name added here
// exposes that field of every document.
const std::set<std::string, std::less<>> kPublicFields = {"NickName_", "UniqueID"};
constexpr std::size_t kMaxWaitingPerToken = 100;
constexpr std::size_t kMaxWaiting = 20000;

Reply Invalid(std::string message) {
  return Reply::Fail(CloudError::InvalidArgument, "InvalidArgument", std::move(message));
}

bool IsNameChar(char c, bool allowDot) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || (allowDot && c == '.');
}

// Accepts 1 to 128 ASCII letters, digits and underscores. The hyphen that IsNameChar lets through
// is refused here, so "NickName_" passes and "Nick-Name" does not.
bool ValidFieldName(std::string_view name) {
  if (name.empty() || name.size() > kMaxFieldName) return false;
  for (char c : name)
    if (!IsNameChar(c, false) || c == '-') return false;
  return true;
}

// A typed value as sent: {"s": text} | {"i": int64} | {"d": double}.
struct Typed {
  // One of 's', 'i' or 'd'. The letter is stored beside the value and takes part in query
  // matching.
  char type = 0;
  base::SqlValue value;
};
// Requires exactly one key, so a value can't claim two types. {"i": 3} gives an integer and {"i":
// 3.5} is refused, while {"d": 3} is accepted and becomes the double 3.0. Text that is too long is
// refused, not cut.
std::optional<Typed> ReadTyped(const Message& v) {
  if (!v.is_object() || v.size() != 1) return std::nullopt;
  const auto it = v.begin();
  const std::string& key = it.key();
  const Message& inner = it.value();
  if (key == "s" && inner.is_string() &&
      inner.get_ref<const std::string&>().size() <= kMaxTextValue)
    return Typed{'s', inner.get<std::string>()};
  if (key == "i" && inner.is_number_integer()) return Typed{'i', inner.get<std::int64_t>()};
  if (key == "d" && inner.is_number()) return Typed{'d', inner.get<double>()};
  return std::nullopt;
}

// Reverses ReadTyped for a stored row; a type letter other than 'i' or 'd' is read as text.
Message WriteTyped(char type, const base::Statement& row, int column) {
  switch (type) {
    case 'i':
      return {{"i", row.Int(column)}};
    case 'd':
      return {{"d", row.Real(column)}};
    default:
      return {{"s", row.Text(column)}};
  }
}

// Runs at each start, so every statement must tolerate existing tables. A document is one row in
// cloud_docs plus one row per field. The value column has no declared type, so numbers and text
// are kept as they were bound. The index lists its columns as Query compares them, and the primary
// keys are what the ON CONFLICT clauses rely on.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS cloud_users(
  uid TEXT PRIMARY KEY, secret TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS cloud_docs(
  collection TEXT NOT NULL, doc_id TEXT NOT NULL, updated_ms INTEGER NOT NULL,
  PRIMARY KEY(collection, doc_id));
CREATE TABLE IF NOT EXISTS cloud_fields(
  collection TEXT NOT NULL, doc_id TEXT NOT NULL, field TEXT NOT NULL, type TEXT NOT NULL,
  value, PRIMARY KEY(collection, doc_id, field));
CREATE INDEX IF NOT EXISTS cloud_fields_lookup ON cloud_fields(collection, field, type, value);
CREATE TABLE IF NOT EXISTS cloud_push_tokens(token TEXT PRIMARY KEY, created_ms INTEGER NOT NULL);
)sql";

}  // namespace

CloudService::CloudService(CloudServiceConfig config, std::shared_ptr<const ServiceClock> clock)
    : config_(std::move(config)), clock_(std::move(clock)) {
  db_ =
      base::Database::Open(config_.databasePath, base::DatabaseOptions::SharedFile("CloudService"));
  // Dropping the handle here turns a half-usable database into a single state, a null db_, which
  // the guard below tests.
  if (!db_ || !db_->ExecTogether(kSchema)) {
    base::Log::Error("[CloudService] the database is not usable; every request will fail");
    db_.reset();
  }
  std::error_code ec;
  // The folder is created before its path is resolved, so that links in it can be followed to the
  // real location.
  if (!config_.storageFolder.empty()) {
    std::filesystem::create_directories(config_.storageFolder, ec);
    config_.storageFolder = std::filesystem::weakly_canonical(config_.storageFolder, ec);
  }
  // Wraps a handler so that the database is checked on each request. The handlers themselves use
  // db_ without testing it and must therefore be bound through this wrapper.
  auto guarded = [this](auto method) {
    return [this, method](SessionId s, const Message& args) {
      if (!db_) return Reply::Fail(ErrorCode::Internal, "Internal", "the service is unavailable");
      return method(s, args);
    };
  };
  Handle("auth.signIn", guarded([this](SessionId, const Message& a) { return SignIn(a); }));
  Handle("auth.check", guarded([this](SessionId, const Message& a) { return CheckUser(a); }));
  Handle("doc.set", guarded([this](SessionId, const Message& a) { return SetDocument(a, false); }));
  Handle("doc.update",
         guarded([this](SessionId, const Message& a) { return SetDocument(a, true); }));
  Handle("doc.get", guarded([this](SessionId, const Message& a) { return GetDocument(a); }));
  Handle("doc.query", guarded([this](SessionId, const Message& a) { return Query(a); }));
  Handle("storage.putBegin",
         guarded([this](SessionId s, const Message& a) { return PutBegin(s, a); }));
  Handle("storage.putChunk",
         guarded([this](SessionId s, const Message& a) { return PutChunk(s, a); }));
  Handle("storage.putEnd", guarded([this](SessionId s, const Message& a) { return PutEnd(s, a); }));
  Handle("storage.get", guarded([this](SessionId, const Message& a) { return GetObject(a); }));
  Handle("messaging.register",
         guarded([this](SessionId s, const Message& a) { return Register(s, a); }));
  Handle("config.fetch", guarded([this](SessionId, const Message& a) { return FetchConfig(a); }));
}

CloudService::~CloudService() {
  std::error_code ec;
  // Uploads still open at shutdown leave no temporary files behind; a failed removal is ignored,
  // as nothing may throw here.
  for (auto& [id, upload] : uploads_) std::filesystem::remove(upload.temp, ec);
}

// Returns the uid, or null with `failure` filled in. A missing credential, an unknown user and a
// wrong secret all get the same answer, so the reply doesn't tell which uids exist.
std::optional<std::string> CloudService::Authenticate(const Message& args, Reply& failure) {
  const auto uid = args::String(args, "uid").value_or("");
  const auto secret = args::String(args, "secret").value_or("");
  if (!uid.empty() && !secret.empty()) {
    auto q = db_->Prepare("SELECT secret FROM cloud_users WHERE uid = ?");
    q.Bind(1, uid);
    if (q.Step() && q.Text(0) == secret) return uid;
  }
  failure = Reply::Fail(ErrorCode::NotAuthenticated, "NotAuthenticated", "sign in first");
  return std::nullopt;
}

Reply CloudService::SignIn(const Message&) {
  std::string uid;
  // Draws again until the uid is unused, since the primary key would refuse a duplicate.
  for (;;) {
    uid = args::RandomText(kUidLength, args::kAlphaNumeric);
    auto q = db_->Prepare("SELECT 1 FROM cloud_users WHERE uid = ?");
    q.Bind(1, uid);
    if (!q.Step()) break;
  }
  const std::string secret = args::RandomText(40, args::kAlphaNumeric);
  if (!db_->Prepare("INSERT INTO cloud_users(uid, secret, created_ms) VALUES(?, ?, ?)")
           .Bind(1, uid)
           .Bind(2, secret)
           .Bind(3, clock_->NowMs())
           .Run())
    return Reply::Fail(ErrorCode::Internal, "Internal", "sign-in failed");
  return Reply::Ok({{"uid", uid}, {"secret", secret}});
}

Reply CloudService::CheckUser(const Message& args) {
  Reply failure;
  auto uid = Authenticate(args, failure);
  if (!uid) return failure;
  return Reply::Ok({{"uid", *uid}});
}

// Replaces the document, or with `merge` changes just the given fields. For a document holding a
// and b, a set of b drops a, while an update of b keeps it. Everything is validated before the
// transaction opens, so one bad field refuses the whole request with nothing written.
Reply CloudService::SetDocument(const Message& args, bool merge) {
  Reply failure;
  auto uid = Authenticate(args, failure);
  if (!uid) return failure;
  const auto collection = args::String(args, "collection").value_or("");
  const auto id = args::String(args, "docId").value_or("");
  if (collection != "users") return Invalid("unknown collection");
  if (id != *uid) {
    base::Log::Warning("[CloudService] refused a write to another user's document");
    return Reply::Fail(ErrorCode::AccessDenied, "PermissionDenied",
                       "a user may only write its own document");
  }
  auto fieldsIt = args.find("fields");
  if (fieldsIt == args.end() || !fieldsIt->is_object() || fieldsIt->size() > kMaxFields)
    return Invalid("fields must be an object of at most 64 typed values");
  std::vector<std::pair<std::string, Typed>> fields;
  for (const auto& [name, value] : fieldsIt->items()) {
    auto typed = ReadTyped(value);
    // The name comes from the request and may be long, so the error quotes only its first 64
    // bytes.
    if (!ValidFieldName(name) || !typed) return Invalid("bad field " + name.substr(0, 64));
    fields.emplace_back(name, std::move(*typed));
  }
  base::Database::Transaction tx(*db_);
  auto exists = db_->Prepare("SELECT 1 FROM cloud_docs WHERE collection = ? AND doc_id = ?");
  exists.Bind(1, collection).Bind(2, id);
  const bool present = exists.Step();
  if (merge && !present)
    return Reply::Fail(ErrorCode::NotFound, "NotFound", "no document to update");
  // Without this, fields absent from the new version would survive a full replacement.
  if (!merge)
    db_->Prepare("DELETE FROM cloud_fields WHERE collection = ? AND doc_id = ?")
        .Bind(1, collection)
        .Bind(2, id)
        .Run();
  // Updating on conflict keeps the row and its rowid. Query sorts by that rowid, so a delete and
  // insert instead would move a rewritten document to the end of the results.
  db_->Prepare(
         "INSERT INTO cloud_docs(collection, doc_id, updated_ms) VALUES(?, ?, ?) "
         "ON CONFLICT(collection, doc_id) DO UPDATE SET updated_ms = excluded.updated_ms")
      .Bind(1, collection)
      .Bind(2, id)
      .Bind(3, clock_->NowMs())
      .Run();
  for (const auto& [name, typed] : fields) {
    // Type and value change together, so a field may turn from a number into text without leaving
    // a mismatched pair.
    db_->Prepare(
           "INSERT INTO cloud_fields(collection, doc_id, field, type, value) VALUES(?, ?, ?, ?, ?) "
           "ON CONFLICT(collection, doc_id, field) DO UPDATE SET type = excluded.type, "
           "value = excluded.value")
        .Bind(1, collection)
        .Bind(2, id)
        .Bind(3, name)
        .Bind(4, std::string(1, typed.type))
        .Bind(5, typed.value)
        .Run();
  }
  if (!tx.Commit()) return Reply::Fail(ErrorCode::Internal, "Internal", "write failed");
  return Reply::Ok();
}

// Builds the typed field object shared by GetDocument and Query. `full` is true only when the
// caller owns the document; a document with nothing to show gives an empty object.
Message CloudService::ReadFields(const std::string& collection, const std::string& id, bool full) {
  auto q = db_->Prepare(
      "SELECT field, type, value FROM cloud_fields WHERE collection = ? AND doc_id = ? "
      "ORDER BY rowid");
  q.Bind(1, collection).Bind(2, id);
  Message fields = Message::object();
  while (q.Step()) {
    std::string name = q.Text(0);
    // Other users see only the public fields of a document.
    if (!full && !kPublicFields.contains(name)) continue;
    const std::string type = q.Text(1);
    fields[name] = WriteTyped(type.empty() ? 's' : type[0], q, 2);
  }
  return fields;
}

// Any signed-in user may ask for any document. A missing one is a successful reply with "exists"
// false, unlike an update, which fails with NotFound.
Reply CloudService::GetDocument(const Message& args) {
  Reply failure;
  auto uid = Authenticate(args, failure);
  if (!uid) return failure;
  const auto collection = args::String(args, "collection").value_or("");
  const auto id = args::String(args, "docId").value_or("");
  if (collection != "users" || id.empty()) return Invalid("unknown collection or id");
  auto exists = db_->Prepare("SELECT 1 FROM cloud_docs WHERE collection = ? AND doc_id = ?");
  exists.Bind(1, collection).Bind(2, id);
  if (!exists.Step()) return Reply::Ok({{"exists", false}});
  return Reply::Ok({{"exists", true}, {"fields", ReadFields(collection, id, id == *uid)}});
}

Reply CloudService::Query(const Message& args) {
  Reply failure;
  auto uid = Authenticate(args, failure);
  if (!uid) return failure;
  const auto collection = args::String(args, "collection").value_or("");
  const auto field = args::String(args, "field").value_or("");
  auto value = args.contains("value") ? ReadTyped(args["value"]) : std::nullopt;
  if (collection != "users") return Invalid("unknown collection");
  if (!ValidFieldName(field) || !value) return Invalid("a field name and a typed value");
  Message docs = Message::array();
  // Only public fields can be searched: a query on a private one would tell whether another
  // user's document holds a given value (a token, a key). It finds nothing, like an unknown field.
  if (!kPublicFields.contains(field)) {
    base::Log::Debugf("[CloudService] query on a field that is not public: {}", field);
    return Reply::Ok({{"documents", std::move(docs)}});
  }
  // This probe serves the log line: the search below would find nothing for such a field either.
  auto known =
      db_->Prepare("SELECT 1 FROM cloud_fields WHERE collection = ? AND field = ? LIMIT 1");
  known.Bind(1, collection).Bind(2, field);
  if (!known.Step()) {
    base::Log::Debugf("[CloudService] query on a field no document holds: {}", field);
    return Reply::Ok({{"documents", std::move(docs)}});
  }
  // The field name is checked and the value is bound: nothing of the request becomes SQL.
  auto q = db_->Prepare(
      "SELECT f.doc_id FROM cloud_fields f JOIN cloud_docs d "
      "ON d.collection = f.collection AND d.doc_id = f.doc_id "
      "WHERE f.collection = ? AND f.field = ? AND f.type = ? AND f.value = ? ORDER BY d.rowid");
  // The type is matched as well because SQL treats 5 and 5.0 as equal; with it, a search for {"i":
  // 5} skips a field stored as {"d": 5.0}.
  q.Bind(1, collection).Bind(2, field).Bind(3, std::string(1, value->type)).Bind(4, value->value);
  while (q.Step()) {
    const std::string id = q.Text(0);
    docs.push_back({{"id", id}, {"fields", ReadFields(collection, id, id == *uid)}});
  }
  return Reply::Ok({{"documents", std::move(docs)}});
}

// Ties the session to a push token without needing a signed-in user. A token the database doesn't
// know is replaced by a new one, so the client must keep the token from the reply, not the one it
// sent.
Reply CloudService::Register(SessionId session, const Message& args) {
  std::string token = args::String(args, "token").value_or("");
  if (!token.empty() && !IsKnownToken(token)) token.clear();
  if (token.empty()) {
    token = args::RandomText(22, args::kAlphaNumeric) + ":" +
            args::RandomText(140, args::kAlphaNumeric);
    db_->Prepare("INSERT INTO cloud_push_tokens(token, created_ms) VALUES(?, ?)")
        .Bind(1, token)
        .Bind(2, clock_->NowMs())
        .Run();
  }
  auto& sessions = tokenSessions_[token];
  // Registering twice on one session must not deliver each push twice.
  if (std::find(sessions.begin(), sessions.end(), session) == sessions.end())
    sessions.push_back(session);
  // Messages that waited for this device go out now, unless their time to live has passed.
  const auto now = clock_->NowMs();
  // With A1, B1, A2 waiting, registering A sends A1 and A2 in order and keeps B1. Expired messages
  // are dropped for all devices on the way.
  std::vector<PushDelivery> keep;
  for (auto& d : waiting_) {
    if (d.expiresMs <= now) continue;
    if (d.token == token)
      SendPush(session, d);
    else
      keep.push_back(std::move(d));
  }
  waiting_ = std::move(keep);
  return Reply::Ok({{"token", token}});
}

// Tests db_ itself because DeliverPush gets here without passing the constructor's guard.
bool CloudService::IsKnownToken(const std::string& token) {
  std::lock_guard lock(Mutex());
  if (!db_ || token.empty()) return false;
  auto q = db_->Prepare("SELECT 1 FROM cloud_push_tokens WHERE token = ?");
  q.Bind(1, token);
  return q.Step();
}

// Each send takes a new message id, so one delivery that goes to two sessions carries two
// different ids.
void CloudService::SendPush(SessionId session, const PushDelivery& delivery) {
  Push(session, "push",
       {{"messageId", std::to_string(nextMessage_++)},
        {"from", delivery.from},
        {"data", delivery.data}});
}

// Sends to every session of the token, or queues the message when there is none. True means that
// the token is known, not that the message arrived: with a time to live of 0 and no session it is
// dropped.
bool CloudService::DeliverPush(const std::string& token,
                               const std::map<std::string, std::string>& data,
                               std::int64_t ttlSeconds, const std::string& from) {
  // IsKnownToken locks the same mutex again while this lock is held, so Mutex() has to be
  // recursive.
  std::lock_guard lock(Mutex());
  if (!IsKnownToken(token)) return false;
  // The clamp comes before the multiplication, so a huge time to live can't overflow. 60 seconds
  // expires at now + 60000, and a negative value counts as 0.
  PushDelivery delivery{
      token, data, clock_->NowMs() + std::clamp<std::int64_t>(ttlSeconds, 0, kMaxTtlSeconds) * 1000,
      from};
  auto it = tokenSessions_.find(token);
  if (it != tokenSessions_.end() && !it->second.empty()) {
    for (SessionId session : it->second) SendPush(session, delivery);
  } else if (ttlSeconds > 0) {
    // Messages for an absent device wait, but not without bound: the expired go first, then
    // the oldest for that device past its share, then the oldest of all.
    const auto now = clock_->NowMs();
    std::erase_if(waiting_, [now](const PushDelivery& d) { return d.expiresMs <= now; });
    const auto forToken = std::count_if(waiting_.begin(), waiting_.end(),
                                        [&](const PushDelivery& d) { return d.token == token; });
    if (forToken >= static_cast<std::ptrdiff_t>(kMaxWaitingPerToken)) {
      // New messages are appended, so the first match is the oldest. The count above guarantees
      // that there is one, which makes the erase valid.
      waiting_.erase(std::find_if(waiting_.begin(), waiting_.end(),
                                  [&](const PushDelivery& d) { return d.token == token; }));
    }
    if (waiting_.size() >= kMaxWaiting) waiting_.erase(waiting_.begin());
    waiting_.push_back(std::move(delivery));
  }
  return true;
}

void CloudService::SessionClosed(SessionId session) {
  // A token left without sessions is removed, and later pushes for it wait in the queue until it
  // registers again.
  for (auto it = tokenSessions_.begin(); it != tokenSessions_.end();) {
    std::erase(it->second, session);
    it = it->second.empty() ? tokenSessions_.erase(it) : std::next(it);
  }
  std::error_code ec;
  // Ids that are no longer in uploads_ are passed over. The lookup may create an empty entry for
  // the session, which the erase at the end removes.
  for (const auto& id : sessionUploads_[session]) {
    if (auto u = uploads_.find(id); u != uploads_.end()) {
      std::filesystem::remove(u->second.temp, ec);
      uploads_.erase(u);
    }
  }
  sessionUploads_.erase(session);
}

// Reads the file anew on each fetch, so edits to it take effect without a restart. An instance the
// file doesn't hold gets an empty set of values, not an error.
Reply CloudService::FetchConfig(const Message& args) {
  const auto instance = args::String(args, "instance").value_or("default");
  std::error_code ec;
  // symlink_status doesn't follow links, so a link whose target is gone still counts as present
  // and ends in the failure below instead of passing for an absent configuration.
  if (config_.remoteConfigFile.empty() ||
      std::filesystem::symlink_status(config_.remoteConfigFile, ec).type() ==
          std::filesystem::file_type::not_found) {
    // Nothing configured remotely: every key reads its default.
    return Reply::Ok({{"values", Message::object()}});
  }
  // A folder or a damaged file in its place is said for what it is, and the fetch fails.
  const auto file = files::ReadJsonObject(config_.remoteConfigFile);
  if (!file) {
    base::Log::Warningf(
        "[CloudService] the remote configuration {} is not a readable JSON "
        "object file",
        config_.remoteConfigFile.string());
    return Reply::Fail(CloudError::ConfigUnavailable, "ConfigUnavailable",
                       "unreadable remote configuration");
  }
  Message values = Message::object();
  // Text is taken as it is, without JSON quotes, while other values are written as JSON: true
  // becomes "true" and 1.5 becomes "1.5".
  if (auto it = file->find(instance); it != file->end() && it->is_object()) {
    // Every value is served as text, the way the client reads it back.
    for (const auto& [key, value] : it->items())
      values[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return Reply::Ok({{"values", std::move(values)}});
}

}  // namespace hosted

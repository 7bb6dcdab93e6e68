/*
 * Serves the game back-end's requests from an SQL database: logins, statistics and leaderboards,
 * display names, friends and per-player data. The constructor prepares the tables and maps
 * operation names to methods; with an unusable database the mapped methods are not entered and an
 * Internal error is returned. Login issues a ticket, which the player operations pass to
 * Authenticate to learn whose rows they work on. Operations that change several rows write them in
 * one transaction. Stamps from NextSeq record the order of writes, which settles leaderboard ties
 * and the order of friends.
 */
#include "hosted/backend/BackendService.h"

#include "base/Log.h"
#include "hosted/service/Args.h"

namespace hosted {
namespace {

// The limits on custom ids and user data are compared with size() and so count bytes: a value of
// 10240 bytes is accepted, one of 10241 is not. The display name limit is compared with
// args::Utf8Length instead. The entry limit applies to one request, not to all that a player has
// stored.
constexpr size_t kMaxCustomId = 100;
constexpr size_t kMaxDisplayName = 64;
constexpr size_t kMaxUserDataKey = 256;
constexpr size_t kMaxUserDataValue = 10 * 1024;
constexpr size_t kMaxUserDataEntries = 64;
constexpr std::int64_t kMaxLeaderboardCount = 100;

Reply Invalid(std::string message) {
  return Reply::Fail(BackendError::InvalidParams, "InvalidParams", std::move(message));
}

// Runs at every start, so each statement must tolerate objects that already exist. A UNIQUE column
// accepts any number of NULLs, which lets many accounts have no display_name yet. The key of
// backend_stats includes the version, so a new month adds rows and leaves older boards intact. The
// index backend_stats_board follows the filter and sort order of GetLeaderboard.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS backend_meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS backend_accounts(
  player_id TEXT PRIMARY KEY, custom_id TEXT NOT NULL UNIQUE, display_name TEXT UNIQUE,
  created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS backend_sessions(
  ticket TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS backend_stats(
  player_id TEXT NOT NULL, name TEXT NOT NULL, version INTEGER NOT NULL,
  value INTEGER NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY(player_id, name, version));
CREATE INDEX IF NOT EXISTS backend_stats_board ON backend_stats(name, version, value DESC, seq);
CREATE TABLE IF NOT EXISTS backend_friends(
  player_id TEXT NOT NULL, friend_id TEXT NOT NULL, seq INTEGER NOT NULL,
  PRIMARY KEY(player_id, friend_id));
CREATE TABLE IF NOT EXISTS backend_user_data(
  player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, updated_ms INTEGER NOT NULL,
  PRIMARY KEY(player_id, key));
CREATE TABLE IF NOT EXISTS backend_chat_ids(
  chat_user_id TEXT PRIMARY KEY, player_id TEXT NOT NULL, token TEXT NOT NULL);
)sql";

}  // namespace

// A failure here does not throw. It leaves db_ null, and the operations are registered all the
// same.
BackendService::BackendService(BackendServiceConfig config,
                               std::shared_ptr<const ServiceClock> clock)
    : config_(std::move(config)), clock_(std::move(clock)) {
  db_ = base::Database::Open(config_.databasePath,
                             base::DatabaseOptions::SharedFile("BackendService"));
  if (!db_ || !db_->ExecTogether(kSchema) || !PrepareFiles()) {
    base::Log::Error("[BackendService] the database is not usable; every request will fail");
    // A null db_ is the mark of an unusable database, tested by the bound handlers and by
    // VerifyChatToken.
    db_.reset();
  } else {
    // Version 0 of the monthly statistics is the month the service first ran in.
    auto first = db_->Prepare("SELECT value FROM backend_meta WHERE key = 'first_month'");
    if (first.Step()) {
      firstMonth_ = first.Int(0);
    } else {
      // Stored once and read back at later starts. Changing it would renumber every monthly
      // version already saved.
      firstMonth_ = UtcMonthIndex(clock_->NowMs());
      db_->Prepare("INSERT INTO backend_meta(key, value) VALUES('first_month', ?)")
          .Bind(1, firstMonth_)
          .Run();
    }
    // Takes the highest stamp used in either table, so that numbering can carry on after a restart
    // and new rows sort behind old ones. MAX over empty tables yields a row holding NULL, hence
    // the IsNull test.
    auto seq = db_->Prepare(
        "SELECT MAX(s) FROM (SELECT MAX(seq) AS s FROM backend_stats UNION ALL "
        "SELECT MAX(seq) FROM backend_friends)");
    if (seq.Step() && !seq.IsNull(0)) seq_ = seq.Int(0);
  }

  // Wraps a method as a handler. The db_ test happens here at each call, which is why the bound
  // methods use db_ without testing it. The SessionId is ignored: a player is identified by the
  // ticket in the arguments, so a login outlives a lost connection.
  auto bind = [this](Reply (BackendService::*method)(const Message&)) {
    return [this, method](SessionId, const Message& args) {
      if (!db_) return Reply::Fail(ErrorCode::Internal, "Internal", "the service is unavailable");
      return (this->*method)(args);
    };
  };
  Handle("login", bind(&BackendService::Login));
  Handle("expireSession", bind(&BackendService::ExpireSession));
  Handle("updateStatistics", bind(&BackendService::UpdateStatistics));
  Handle("getLeaderboard", bind(&BackendService::GetLeaderboard));
  Handle("updateDisplayName", bind(&BackendService::UpdateDisplayName));
  Handle("getAccountInfo", bind(&BackendService::GetAccountInfo));
  Handle("addFriend", bind(&BackendService::AddFriend));
  Handle("getFriends", bind(&BackendService::GetFriends));
  Handle("removeFriend", bind(&BackendService::RemoveFriend));
  Handle("updateUserData", bind(&BackendService::UpdateUserData));
  Handle("getUserData", bind(&BackendService::GetUserData));
  HandleFiles();
}

BackendService::~BackendService() = default;

// True only for the token that Login stored for this chat user id. It is not reached through a
// bound handler, so it takes the mutex and tests db_ itself.
bool BackendService::VerifyChatToken(const std::string& chatUserId, const std::string& token) {
  std::lock_guard lock(Mutex());
  if (!db_ || chatUserId.empty() || token.empty()) return false;
  auto q = db_->Prepare("SELECT token FROM backend_chat_ids WHERE chat_user_id = ?");
  q.Bind(1, chatUserId);
  return q.Step() && q.Text(0) == token;
}

// Months since the first one, counted from 0: with a first month index of 600 and a current one of
// 602 the version is 2. A clock set before the first month gives 0, not a negative version.
std::int64_t BackendService::CurrentMonthlyVersion() {
  std::lock_guard lock(Mutex());
  return std::max<std::int64_t>(0, UtcMonthIndex(clock_->NowMs()) - firstMonth_);
}

// Statistics not listed as monthly stay at version 0 for good, so their values are never started
// afresh. Unlike CurrentMonthlyVersion, this takes no lock.
std::int64_t BackendService::VersionNow(std::string_view statistic) {
  if (!config_.monthlyStatistics.contains(statistic)) return 0;
  return std::max<std::int64_t>(0, UtcMonthIndex(clock_->NowMs()) - firstMonth_);
}

// Returns the player behind the ticket, or nullopt with failure filled in for the caller to
// return. A missing, empty or unknown ticket gives NotAuthenticated. Callers must take the player
// id from the result, not from the arguments.
std::optional<BackendService::Session> BackendService::Authenticate(const Message& args,
                                                                    Reply& failure) {
  auto ticket = args::String(args, "ticket");
  if (!ticket || ticket->empty()) {
    failure = Reply::Fail(ErrorCode::NotAuthenticated, "NotAuthenticated", "log in first");
    return std::nullopt;
  }
  auto q = db_->Prepare("SELECT player_id, expires_ms FROM backend_sessions WHERE ticket = ?");
  q.Bind(1, *ticket);
  if (!q.Step()) {
    failure = Reply::Fail(ErrorCode::NotAuthenticated, "NotAuthenticated", "unknown session");
    return std::nullopt;
  }
  // The end time itself is already too late: a session with expires_ms 5000 is refused at 5000.
  // Its row is deleted, so a second try with the same ticket is answered as an unknown session.
  if (q.Int(1) <= clock_->NowMs()) {
    db_->Prepare("DELETE FROM backend_sessions WHERE ticket = ?").Bind(1, *ticket).Run();
    failure = Reply::Fail(BackendError::SessionExpired, "SessionExpired",
                          "the session has expired; log in again");
    return std::nullopt;
  }
  return Session{q.Text(0)};
}

// Finds or creates the account for a custom id and opens a new session. Earlier sessions of the
// player stay valid until they end, so several devices can be logged in at once. The account, the
// session and the chat claim share one commit, and the ticket is returned only if that succeeds.
Reply BackendService::Login(const Message& args) {
  if (!config_.titleId.empty() && args::String(args, "titleId").value_or("") != config_.titleId)
    return Reply::Fail(BackendError::InvalidTitleId, "InvalidTitleId", "unknown title");
  auto customId = args::String(args, "customId");
  if (!customId || customId->empty() || customId->size() > kMaxCustomId)
    return Invalid("customId must hold 1 to 100 characters");
  const bool create = args::Bool(args, "createAccount").value_or(false);
  const auto now = clock_->NowMs();

  base::Database::Transaction tx(*db_);
  std::string playerId;
  bool created = false;
  auto find = db_->Prepare("SELECT player_id FROM backend_accounts WHERE custom_id = ?");
  find.Bind(1, *customId);
  if (find.Step()) {
    playerId = find.Text(0);
  } else {
    // An unknown custom id is an error unless the caller asked for an account to be created.
    if (!create)
      return Reply::Fail(BackendError::AccountNotFound, "AccountNotFound",
                         "no account has that custom id");
    // Draws again while the id is taken, since player_id is the primary key and a repeat would
    // make the insert fail.
    do {
      playerId = args::RandomText(16, args::kHexUpper);
    } while (AccountExists(playerId));
    if (!db_->Prepare("INSERT INTO backend_accounts(player_id, custom_id, created_ms) "
                      "VALUES(?, ?, ?)")
             .Bind(1, playerId)
             .Bind(2, *customId)
             .Bind(3, now)
             .Run())
      return Reply::Fail(ErrorCode::Internal, "Internal", "the account could not be created");
    created = true;
  }
  // Each login also removes the ended sessions of all players. A ticket removed here is later
  // reported as NotAuthenticated, not SessionExpired; BackendClient drops its login on either.
  db_->Prepare("DELETE FROM backend_sessions WHERE expires_ms <= ?").Bind(1, now).Run();
  const std::string ticket = args::RandomText(40, args::kAlphaNumeric);
  db_->Prepare("INSERT INTO backend_sessions(ticket, player_id, expires_ms) VALUES(?, ?, ?)")
      .Bind(1, ticket)
      .Bind(2, playerId)
      .Bind(3, now + config_.sessionLifetimeMs)
      .Run();

  // The lifetime is sent as a length, not as an end time, because the client counts on its own
  // clock, which need not agree with this one. The entity id is the player id.
  Message result{{"playerId", playerId},
                 {"newlyCreated", created},
                 {"sessionTicket", ticket},
                 {"entityId", playerId},
                 {"entityType", "title_player_account"},
                 {"sessionLifetimeMs", config_.sessionLifetimeMs}};
  // The chat user id belongs to the first account that claims it.
  if (auto chatId = args::String(args, "chatUserId"); chatId && !chatId->empty()) {
    if (chatId->size() > kMaxCustomId) return Invalid("chatUserId is too long");
    auto owner =
        db_->Prepare("SELECT player_id, token FROM backend_chat_ids WHERE chat_user_id = ?");
    owner.Bind(1, *chatId);
    // The first claim creates the token, and later logins of the same account get that same token
    // again, so one already handed out keeps working.
    if (!owner.Step()) {
      const std::string token = args::RandomText(32, args::kAlphaNumeric);
      db_->Prepare("INSERT INTO backend_chat_ids(chat_user_id, player_id, token) VALUES(?, ?, ?)")
          .Bind(1, *chatId)
          .Bind(2, playerId)
          .Bind(3, token)
          .Run();
      result["chatToken"] = token;
    } else if (owner.Text(0) == playerId) {
      result["chatToken"] = owner.Text(1);
    } else {
      base::Log::Warning(
          "[BackendService] a login claimed a chat user id owned by another account");
      // The login itself still succeeds; only the chat token is withheld.
      result["chatToken"] = "";
    }
  }
  if (!tx.Commit()) return Reply::Fail(ErrorCode::Internal, "Internal", "login failed");
  return Reply::Ok(std::move(result));
}

// Ends the session without authenticating first. A missing or unknown ticket is also answered with
// Ok, so the call can be repeated.
Reply BackendService::ExpireSession(const Message& args) {
  auto ticket = args::String(args, "ticket");
  if (ticket) db_->Prepare("DELETE FROM backend_sessions WHERE ticket = ?").Bind(1, *ticket).Run();
  return Reply::Ok();
}

// Stores the values as given, replacing the old ones even when the new value is lower. If a name
// occurs twice in one request, the later entry wins.
Reply BackendService::UpdateStatistics(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  auto stats = args.find("statistics");
  if (stats == args.end() || !stats->is_array() || stats->empty() || stats->size() > 32)
    return Invalid("statistics must be a list of 1 to 32 entries");
  struct Update {
    std::string name;
    std::int64_t value;
  };
  // The whole list is checked before the transaction opens, so one bad entry means that none are
  // written.
  std::vector<Update> updates;
  for (const auto& entry : *stats) {
    if (!entry.is_object()) return Invalid("a statistic must be an object");
    auto name = args::String(entry, "name");
    auto value = args::Int(entry, "value");
    if (!name || name->empty() || name->size() > 128) return Invalid("bad statistic name");
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
      return Invalid("a statistic value is a 32-bit integer");
    updates.push_back({*name, *value});
  }
  base::Database::Transaction tx(*db_);
  for (const auto& u : updates) {
    // The stamp is renewed at every write, even if the value stays the same. If A posts 50 (stamp
    // 1) and B posts 50 (stamp 2), A ranks first; when A posts 50 again (stamp 3), B moves ahead.
    db_->Prepare(
           "INSERT INTO backend_stats(player_id, name, version, value, seq) VALUES(?, ?, ?, ?, ?) "
           "ON CONFLICT(player_id, name, version) DO UPDATE SET value = excluded.value, "
           "seq = excluded.seq")
        .Bind(1, session->playerId)
        .Bind(2, u.name)
        .Bind(3, VersionNow(u.name))
        .Bind(4, u.value)
        .Bind(5, NextSeq())
        .Run();
  }
  if (!tx.Commit()) return Reply::Fail(ErrorCode::Internal, "Internal", "update failed");
  return Reply::Ok();
}

// Any logged-in player may read any board; the session is only required, not used in the query. A
// statistic without values, or a start beyond the last entry, gives an empty list.
Reply BackendService::GetLeaderboard(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  auto name = args::String(args, "statisticName");
  if (!name || name->empty()) return Invalid("statisticName is required");
  const auto start = args::Int(args, "startPosition").value_or(0);
  const auto max = args::Int(args, "maxResultsCount").value_or(kMaxLeaderboardCount);
  if (start < 0) return Invalid("startPosition must not be negative");
  if (max < 1 || max > kMaxLeaderboardCount) return Invalid("maxResultsCount must be 1 to 100");
  const std::int64_t current = VersionNow(*name);
  std::int64_t version = current;
  // The contains test must come first: args is const, and operator[] on a const JSON object
  // requires the key to exist. An explicit null counts as no version.
  if (args.contains("version") && !args["version"].is_null()) {
    auto v = args::Int(args, "version");
    if (!v) return Invalid("version must be a whole number");
    version = *v;
  }
  // Versions run from 0 to the current one. With current at 2, versions 0, 1 and 2 are accepted
  // and 3 is refused.
  if (version < 0 || version > current)
    return Reply::Fail(BackendError::StatisticVersionInvalid, "StatisticVersionInvalid",
                       "no such version of " + *name);
  auto q = db_->Prepare(
      "SELECT s.player_id, COALESCE(a.display_name, ''), s.value FROM backend_stats s "
      "JOIN backend_accounts a ON a.player_id = s.player_id "
      "WHERE s.name = ? AND s.version = ? ORDER BY s.value DESC, s.seq ASC LIMIT ? OFFSET ?");
  q.Bind(1, *name).Bind(2, version).Bind(3, max).Bind(4, start);
  Message entries = Message::array();
  // Positions count from 0 over the whole board, not the page: a start of 10 numbers its rows 10,
  // 11, 12. Equal values still get different positions, ordered by their stamps.
  std::int64_t position = start;
  while (q.Step()) {
    entries.push_back({{"playerId", q.Text(0)},
                       {"displayName", q.Text(1)},
                       {"statValue", q.Int(2)},
                       {"position", position++}});
  }
  return Reply::Ok({{"version", version}, {"entries", std::move(entries)}});
}

Reply BackendService::UpdateDisplayName(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  auto name = args::String(args, "displayName");
  if (!name || name->empty() || args::Utf8Length(*name) > kMaxDisplayName)
    return Invalid("displayName must hold 1 to 64 characters");
  auto owner = PlayerIdByName(*name);
  // Setting one's own present name again is allowed; only another player's name is refused.
  if (owner && *owner != session->playerId)
    return Reply::Fail(BackendError::NameNotAvailable, "NameNotAvailable",
                       "that display name is taken");
  db_->Prepare("UPDATE backend_accounts SET display_name = ? WHERE player_id = ?")
      .Bind(1, *name)
      .Bind(2, session->playerId)
      .Run();
  return Reply::Ok({{"displayName", *name}});
}

// Without titleDisplayName this describes the logged-in player.
Reply BackendService::GetAccountInfo(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  std::string playerId;
  if (auto name = args::String(args, "titleDisplayName")) {
    auto found = PlayerIdByName(*name);
    if (!found)
      return Reply::Fail(BackendError::AccountNotFound, "AccountNotFound",
                         "no player has that display name");
    playerId = *found;
  } else {
    playerId = session->playerId;
  }
  return Reply::Ok({{"playerId", playerId}, {"displayName", DisplayNameOf(playerId)}});
}

// Friendship is one-sided: the row lists the friend for the caller only, and the other player's
// list does not change.
Reply BackendService::AddFriend(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  auto name = args::String(args, "friendTitleDisplayName");
  if (!name || name->empty()) return Invalid("friendTitleDisplayName is required");
  auto friendId = PlayerIdByName(*name);
  if (!friendId)
    return Reply::Fail(BackendError::AccountNotFound, "AccountNotFound",
                       "no player has that display name");
  if (*friendId == session->playerId) return Invalid("a player cannot befriend itself");
  // Asked before inserting so that a repeat gets its own error code; the primary key would reject
  // the row too.
  auto q = db_->Prepare("SELECT 1 FROM backend_friends WHERE player_id = ? AND friend_id = ?");
  q.Bind(1, session->playerId).Bind(2, *friendId);
  if (q.Step())
    return Reply::Fail(BackendError::UsersAlreadyFriends, "UsersAlreadyFriends",
                       "that player is already a friend");
  db_->Prepare("INSERT INTO backend_friends(player_id, friend_id, seq) VALUES(?, ?, ?)")
      .Bind(1, session->playerId)
      .Bind(2, *friendId)
      .Bind(3, NextSeq())
      .Run();
  return Reply::Ok({{"created", true}});
}

Reply BackendService::GetFriends(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  // Oldest friendship first. Names are joined in at reading time, so a renamed friend appears
  // under the new name.
  auto q = db_->Prepare(
      "SELECT f.friend_id, COALESCE(a.display_name, '') FROM backend_friends f "
      "JOIN backend_accounts a ON a.player_id = f.friend_id WHERE f.player_id = ? ORDER BY f.seq");
  q.Bind(1, session->playerId);
  Message friends = Message::array();
  while (q.Step()) friends.push_back({{"playerId", q.Text(0)}, {"displayName", q.Text(1)}});
  return Reply::Ok({{"friends", std::move(friends)}});
}

Reply BackendService::RemoveFriend(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  auto friendId = args::String(args, "friendPlayerId");
  if (!friendId || friendId->empty()) return Invalid("friendPlayerId is required");
  db_->Prepare("DELETE FROM backend_friends WHERE player_id = ? AND friend_id = ?")
      .Bind(1, session->playerId)
      .Bind(2, *friendId)
      .Run();
  // Refers to the delete just run, so no other write may come in between. Zero rows means that the
  // id was not on this player's list.
  if (db_->Changes() == 0)
    return Reply::Fail(BackendError::FriendNotFound, "FriendNotFound",
                       "that player is not a friend");
  return Reply::Ok();
}

Reply BackendService::UpdateUserData(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  // A player writes only its own data, whatever the request names.
  if (auto target = args::String(args, "playerId"); target && *target != session->playerId) {
    base::Log::Warning("[BackendService] refused a write to another player's user data");
    return Reply::Fail(ErrorCode::AccessDenied, "AccessDenied",
                       "a player may only change its own user data");
  }
  const Message empty = Message::object();
  // args is const, so contains must guard operator[]. The named empty values let both branches be
  // bound by reference, without copying the request's data.
  const Message& data = args.contains("data") ? args["data"] : empty;
  const Message emptyList = Message::array();
  const Message& remove = args.contains("keysToRemove") ? args["keysToRemove"] : emptyList;
  if (!data.is_object() || !remove.is_array()) return Invalid("data is an object of texts");
  // Writes and removals count together: 40 of one and 25 of the other make 65 and are refused.
  if (data.size() + remove.size() > kMaxUserDataEntries) return Invalid("too many keys");
  for (const auto& [key, value] : data.items()) {
    if (key.empty() || key.size() > kMaxUserDataKey) return Invalid("bad user data key");
    if (!value.is_string() || value.get_ref<const std::string&>().size() > kMaxUserDataValue)
      return Invalid("user data values are texts of at most 10 KiB");
  }
  for (const auto& key : remove)
    if (!key.is_string()) return Invalid("keysToRemove holds texts");
  // One reading for the whole request gives all keys written together the same time.
  const auto now = clock_->NowMs();
  base::Database::Transaction tx(*db_);
  for (const auto& [key, value] : data.items()) {
    db_->Prepare(
           "INSERT INTO backend_user_data(player_id, key, value, updated_ms) VALUES(?, ?, ?, ?) "
           "ON CONFLICT(player_id, key) DO UPDATE SET value = excluded.value, "
           "updated_ms = excluded.updated_ms")
        .Bind(1, session->playerId)
        .Bind(2, key)
        .Bind(3, value.get_ref<const std::string&>())
        .Bind(4, now)
        .Run();
  }
  // Done after the writes, so a key that is both written and removed ends up absent. Removing a
  // key that does not exist is no error.
  for (const auto& key : remove) {
    db_->Prepare("DELETE FROM backend_user_data WHERE player_id = ? AND key = ?")
        .Bind(1, session->playerId)
        .Bind(2, key.get_ref<const std::string&>())
        .Run();
  }
  if (!tx.Commit()) return Reply::Fail(ErrorCode::Internal, "Internal", "update failed");
  return Reply::Ok();
}

// Reads may name any existing account, unlike writes, which are limited to the caller's own.
Reply BackendService::GetUserData(const Message& args) {
  Reply failure;
  auto session = Authenticate(args, failure);
  if (!session) return failure;
  std::string playerId = args::String(args, "playerId").value_or("");
  if (playerId.empty()) playerId = session->playerId;
  // Separates an unknown player, which is an error, from a known one without data, which gives an
  // empty object.
  if (!AccountExists(playerId))
    return Reply::Fail(BackendError::AccountNotFound, "AccountNotFound", "no such player");
  std::set<std::string, std::less<>> keys;
  if (auto it = args.find("keys"); it != args.end() && it->is_array())
    for (const auto& k : *it)
      if (k.is_string()) keys.insert(k.get<std::string>());
  auto q = db_->Prepare(
      "SELECT key, value, updated_ms FROM backend_user_data WHERE player_id = ? ORDER BY key");
  q.Bind(1, playerId);
  Message data = Message::object();
  while (q.Step()) {
    std::string key = q.Text(0);
    // The query reads all of the player's rows and the filter is applied here. An empty set means
    // no filter, and requested keys without a row are left out of the answer.
    if (!keys.empty() && !keys.contains(key)) continue;
    data[key] = {{"value", q.Text(1)}, {"lastUpdated", q.Int(2)}};
  }
  return Reply::Ok({{"playerId", playerId}, {"data", std::move(data)}});
}

// The name must match exactly as stored. The column is UNIQUE, so at most one player is found.
std::optional<std::string> BackendService::PlayerIdByName(const std::string& displayName) {
  auto q = db_->Prepare("SELECT player_id FROM backend_accounts WHERE display_name = ?");
  q.Bind(1, displayName);
  if (!q.Step()) return std::nullopt;
  return q.Text(0);
}

// Gives an empty text both for an account without a name and for an unknown id; callers that need
// to tell them apart use AccountExists.
std::string BackendService::DisplayNameOf(const std::string& playerId) {
  auto q =
      db_->Prepare("SELECT COALESCE(display_name, '') FROM backend_accounts WHERE player_id = ?");
  q.Bind(1, playerId);
  return q.Step() ? q.Text(0) : std::string();
}

bool BackendService::AccountExists(const std::string& playerId) {
  auto q = db_->Prepare("SELECT 1 FROM backend_accounts WHERE player_id = ?");
  q.Bind(1, playerId);
  return q.Step();
}

}  // namespace hosted

/*
 * Turns each back-end operation into a named JSON request and its answer into typed results. The
 * public methods build the arguments and give Call one closure that reads the answer and one for
 * errors; Call adds the session ticket and sends the request through rpc_. Answers are delivered
 * while Service pumps that connection, so callbacks depend on it being called regularly. A login
 * stores the ticket and its end time, which later requests and IsClientLoggedIn use, and a refused
 * ticket is cleared again.
 */
#include "hosted/backend/BackendClient.h"

#include <chrono>

#include "base/Log.h"
#include "hosted/backend/BackendService.h"

namespace hosted {
namespace {

BackendErrorInfo ToInfo(const ServiceError& error) {
  return BackendErrorInfo{error.code, error.name, error.message};
}

// Steady time does not jump when the wall clock is changed, so a session's length can be counted
// on it. Its starting point is arbitrary: only the difference between two readings means anything.
std::int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Gives the fallback when the key is absent, the value has another type or json is not an object,
// so a malformed answer yields defaults instead of an exception. Nothing is converted: read as an
// integer, both the text "5" and the number 5.0 give the fallback.
template <typename T>
T Field(const Message& json, const char* key, T fallback) {
  auto it = json.find(key);
  if (it == json.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) {
    return it->is_string() ? it->get<std::string>() : fallback;
  } else if constexpr (std::is_same_v<T, bool>) {
    return it->is_boolean() ? it->get<bool>() : fallback;
  } else {
    return it->is_number_integer() ? it->get<T>() : fallback;
  }
}

}  // namespace

// For error "SessionExpired", code 7 and message "log in again" this gives "SessionExpired (7):
// log in again".
std::string BackendErrorInfo::ErrorReport() const {
  return error + " (" + std::to_string(code) + "): " + errorMessage;
}

// Members are initialized in declaration order, rpc_ before config_, so openLink is copied before
// config is moved from. Keep that order in the class.
BackendClient::BackendClient(BackendClientConfig config)
    : rpc_(config.openLink), config_(std::move(config)) {
  // Now calls nowMs without testing it, and calling an empty std::function throws.
  if (!config_.nowMs) config_.nowMs = SteadyNowMs;
}

BackendClient::~BackendClient() = default;

void BackendClient::Service() {
  rpc_.Pump();
}

std::int64_t BackendClient::Now() const {
  return config_.nowMs();
}

// Decided locally, without a request. The end itself is excluded: a session ending at 61000 counts
// at 60999 but no longer at 61000. The ticket is kept when time runs out, so later requests still
// carry it and the service has the last word.
bool BackendClient::IsClientLoggedIn() const {
  return !ticket_.empty() && Now() < sessionEndsMs_;
}

// Every operation of the client passes through here. Login, Put and Get turn authenticated off and
// so carry no ticket. Either callback may be empty, and an answer reaches only one of them.
void BackendClient::Call(std::string op, Message args, std::function<void(const Message&)> ok,
                         Failed failed, bool authenticated) {
  if (authenticated) args["ticket"] = ticket_;
  // The answer may arrive after ticket_ has changed. If this request carried T1 and a login has
  // since stored T2, a refusal of T1 leaves T2 in place.
  const std::string sentTicket = ticket_;
  rpc_.Call(op, std::move(args),
            [this, ok = std::move(ok), failed = std::move(failed), sentTicket](
                const Message& result, const ServiceError* error) {
              if (!error) {
                if (ok) ok(result);
                return;
              }
              // A refused ticket ends the login (unless a newer login replaced it meanwhile).
              if ((error->code == ErrorCode::NotAuthenticated ||
                   error->code == BackendError::SessionExpired) &&
                  ticket_ == sentTicket)
                ticket_.clear();
              // Runs after the ticket has been cleared, so a handler that asks IsClientLoggedIn
              // already gets false and can start a new login.
              if (failed) failed(ToInfo(*error));
            });
}

void BackendClient::LoginWithCustomId(const std::string& customId, bool createAccount,
                                      Done<BackendLoginResult> done, Failed failed) {
  Message args{
      {"titleId", config_.titleId}, {"customId", customId}, {"createAccount", createAccount}};
  // Left out when no chat user id is set; the service then claims nothing and returns no chat
  // token.
  if (!config_.chatUserId.empty()) args["chatUserId"] = config_.chatUserId;
  // Taken before sending, so the travel time counts against the session. Sent at 1000 with a
  // lifetime of 60000, it ends here at 61000 even if the answer arrives at 1400. The service
  // starts counting only when it handles the request, so the client's view ends first.
  const std::int64_t sentAt = Now();
  Call(
      "login", std::move(args),
      [this, done = std::move(done), sentAt](const Message& r) {
        BackendLoginResult result;
        result.playerId = Field<std::string>(r, "playerId", "");
        result.newlyCreated = Field<bool>(r, "newlyCreated", false);
        result.sessionTicket = Field<std::string>(r, "sessionTicket", "");
        result.entityId = Field<std::string>(r, "entityId", "");
        result.entityType = Field<std::string>(r, "entityType", "");
        // Stored before done is called, so done can send authenticated requests straight away.
        ticket_ = result.sessionTicket;
        // If the answer lacks a lifetime, the end equals sentAt and the session counts as over at
        // once.
        sessionEndsMs_ = sentAt + Field<std::int64_t>(r, "sessionLifetimeMs", 0);
        // The service sends an empty token when another account owns the chat user id; the stored
        // credentials then stay as they were.
        if (auto token = Field<std::string>(r, "chatToken", ""); !token.empty())
          if (config_.chatCredentials) config_.chatCredentials->Set(config_.chatUserId, token);
        if (done) done(result);
      },
      std::move(failed), false);
}

void BackendClient::UpdatePlayerStatistics(const std::vector<StatisticUpdate>& statistics,
                                           std::function<void()> done, Failed failed) {
  // An empty list is still sent and ends in failed, because the service requires 1 to 32 entries.
  Message list = Message::array();
  for (const auto& s : statistics) list.push_back({{"name", s.statisticName}, {"value", s.value}});
  Call(
      "updateStatistics", {{"statistics", std::move(list)}},
      [done = std::move(done)](const Message&) {
        if (done) done();
      },
      std::move(failed));
}

void BackendClient::GetLeaderboard(const std::string& statisticName, int startPosition,
                                   int maxResultsCount, std::optional<int> version,
                                   Done<LeaderboardResult> done, Failed failed) {
  Message args{{"statisticName", statisticName},
               {"startPosition", startPosition},
               {"maxResultsCount", maxResultsCount}};
  // Omitting the member makes the service choose the current version; a number above that one is
  // refused.
  if (version) args["version"] = *version;
  Call(
      "getLeaderboard", std::move(args),
      [done = std::move(done)](const Message& r) {
        LeaderboardResult result;
        result.version = Field<std::int32_t>(r, "version", 0);
        // A missing or mistyped list gives done an empty leaderboard, not an error. Positions come
        // from the service and start at 0.
        if (auto it = r.find("entries"); it != r.end() && it->is_array()) {
          for (const auto& e : *it) {
            result.leaderboard.push_back(
                {Field<std::string>(e, "displayName", ""), Field<std::int32_t>(e, "statValue", 0),
                 Field<std::int32_t>(e, "position", 0), Field<std::string>(e, "playerId", "")});
          }
        }
        if (done) done(result);
      },
      std::move(failed));
}

void BackendClient::UpdateUserTitleDisplayName(const std::string& displayName,
                                               Done<std::string> done, Failed failed) {
  Call(
      "updateDisplayName", {{"displayName", displayName}},
      [done = std::move(done)](const Message& r) {
        if (done) done(Field<std::string>(r, "displayName", ""));
      },
      std::move(failed));
}

// An unknown name arrives through failed as AccountNotFound, not as an AccountInfo with empty
// fields.
void BackendClient::GetAccountInfoByTitleDisplayName(const std::string& displayName,
                                                     Done<AccountInfo> done, Failed failed) {
  Call(
      "getAccountInfo", {{"titleDisplayName", displayName}},
      [done = std::move(done)](const Message& r) {
        if (done)
          done(AccountInfo{Field<std::string>(r, "playerId", ""),
                           Field<std::string>(r, "displayName", "")});
      },
      std::move(failed));
}

// Friends are added by display name but removed by player id; GetFriendsList supplies both.
void BackendClient::AddFriendByTitleDisplayName(const std::string& displayName,
                                                std::function<void()> done, Failed failed) {
  Call(
      "addFriend", {{"friendTitleDisplayName", displayName}},
      [done = std::move(done)](const Message&) {
        if (done) done();
      },
      std::move(failed));
}

void BackendClient::GetFriendsList(Done<std::vector<FriendInfo>> done, Failed failed) {
  Call(
      "getFriends", Message::object(),
      [done = std::move(done)](const Message& r) {
        std::vector<FriendInfo> friends;
        if (auto it = r.find("friends"); it != r.end() && it->is_array())
          for (const auto& f : *it)
            friends.push_back(
                {Field<std::string>(f, "playerId", ""), Field<std::string>(f, "displayName", "")});
        if (done) done(friends);
      },
      std::move(failed));
}

void BackendClient::RemoveFriend(const std::string& friendPlayerId, std::function<void()> done,
                                 Failed failed) {
  Call(
      "removeFriend", {{"friendPlayerId", friendPlayerId}},
      [done = std::move(done)](const Message&) {
        if (done) done();
      },
      std::move(failed));
}

// Writes and removals travel in one request and are committed together by the service. It applies
// removals last, so a key named in both data and keysToRemove ends up removed.
void BackendClient::UpdateUserData(const std::map<std::string, std::string>& data,
                                   const std::vector<std::string>& keysToRemove,
                                   std::function<void()> done, Failed failed,
                                   const std::string& playerId) {
  Message args{{"data", data}, {"keysToRemove", keysToRemove}};
  // Sent only when given: the service compares any playerId text with the logged-in player, so an
  // empty one would be refused.
  if (!playerId.empty()) args["playerId"] = playerId;
  Call(
      "updateUserData", std::move(args),
      [done = std::move(done)](const Message&) {
        if (done) done();
      },
      std::move(failed));
}

void BackendClient::GetUserData(const std::string& playerId, const std::vector<std::string>& keys,
                                Done<std::map<std::string, UserDataRecord>> done, Failed failed) {
  Message args{{"keys", keys}};
  if (!playerId.empty()) args["playerId"] = playerId;
  Call(
      "getUserData", std::move(args),
      [done = std::move(done)](const Message& r) {
        // Requested keys that the player does not have are simply absent from the map, so done
        // must look each one up.
        std::map<std::string, UserDataRecord> data;
        if (auto it = r.find("data"); it != r.end() && it->is_object())
          for (const auto& [key, record] : it->items())
            if (record.is_object())
              data[key] = {Field<std::string>(record, "value", ""),
                           Field<std::int64_t>(record, "lastUpdated", 0)};
        if (done) done(data);
      },
      std::move(failed));
}

// Call copies ticket_ into the request before it is cleared here, so the service can still find
// the session to end; in the other order an empty ticket would be sent. IsClientLoggedIn is false
// from this point on, and with null callbacks the outcome is not reported.
void BackendClient::ForceSessionExpiry() {
  Call("expireSession", Message::object(), nullptr, nullptr);
  ticket_.clear();
}

void BackendClient::GetFiles(const std::string& entityId, const std::string& entityType,
                             Done<std::vector<EntityFile>> done, Failed failed) {
  Call(
      "getEntityFiles", {{"entityId", entityId}, {"entityType", entityType}},
      [done = std::move(done)](const Message& r) {
        std::vector<EntityFile> files;
        if (auto it = r.find("files"); it != r.end() && it->is_array())
          for (const auto& f : *it)
            files.push_back({Field<std::string>(f, "fileName", ""),
                             Field<std::string>(f, "downloadUrl", ""),
                             Field<std::int64_t>(f, "size", 0)});
        if (done) done(files);
      },
      std::move(failed));
}

// To store a file, call this first, then Put the bytes to each uploadUrl, then call
// FinalizeFileUploads with the same names.
void BackendClient::InitiateFileUploads(const std::string& entityId, const std::string& entityType,
                                        const std::vector<std::string>& fileNames,
                                        Done<std::vector<FileUploadDetail>> done, Failed failed) {
  Call(
      "initiateFileUploads",
      {{"entityId", entityId}, {"entityType", entityType}, {"fileNames", fileNames}},
      [done = std::move(done)](const Message& r) {
        std::vector<FileUploadDetail> details;
        if (auto it = r.find("uploadDetails"); it != r.end() && it->is_array())
          for (const auto& d : *it)
            details.push_back(
                {Field<std::string>(d, "fileName", ""), Field<std::string>(d, "uploadUrl", "")});
        if (done) done(details);
      },
      std::move(failed));
}

void BackendClient::AbortFileUploads(const std::string& entityId, const std::string& entityType,
                                     const std::vector<std::string>& fileNames,
                                     std::function<void()> done, Failed failed) {
  Call(
      "abortFileUploads",
      {{"entityId", entityId}, {"entityType", entityType}, {"fileNames", fileNames}},
      [done = std::move(done)](const Message&) {
        if (done) done();
      },
      std::move(failed));
}

void BackendClient::FinalizeFileUploads(const std::string& entityId, const std::string& entityType,
                                        const std::vector<std::string>& fileNames,
                                        std::function<void()> done, Failed failed) {
  Call(
      "finalizeFileUploads",
      {{"entityId", entityId}, {"entityType", entityType}, {"fileNames", fileNames}},
      [done = std::move(done)](const Message&) {
        if (done) done();
      },
      std::move(failed));
}

// The address alone identifies the target. The bytes are moved into a binary JSON value, the same
// type that Get expects in its answer.
void BackendClient::Put(const std::string& url, std::vector<std::uint8_t> bytes,
                        std::function<void()> done, Failed failed) {
  Call(
      "putFile", {{"url", url}, {"data", Message::binary(std::move(bytes))}},
      [done = std::move(done)](const Message&) {
        if (done) done();
      },
      std::move(failed), false);
}

void BackendClient::Get(const std::string& url, Done<std::vector<std::uint8_t>> done,
                        Failed failed) {
  Call(
      "getFile", {{"url", url}},
      [done = std::move(done)](const Message& r) {
        std::vector<std::uint8_t> bytes;
        // If the member is missing or not binary, done receives an empty vector.
        if (auto it = r.find("data"); it != r.end() && it->is_binary()) bytes = it->get_binary();
        if (done) done(bytes);
      },
      std::move(failed), false);
}

}  // namespace hosted

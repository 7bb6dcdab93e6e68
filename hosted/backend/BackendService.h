#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/Database.h"
#include "hosted/service/Rpc.h"
#include "hosted/service/ServiceClock.h"

namespace hosted {

struct BackendServiceConfig {
  std::string databasePath = ":memory:";
  // When set, a login must name this title (a setting; never logged).
  std::string titleId;
  std::int64_t sessionLifetimeMs = 24LL * 3600 * 1000;
  // Statistics whose versions follow UTC calendar months; every other one has version 0 only.
  std::set<std::string, std::less<>> monthlyStatistics = {"Elo"};
};

// Error codes of the game back-end (beside the shared ones of ErrorCode).
namespace BackendError {
inline constexpr int AccountNotFound = 1001;
inline constexpr int NameNotAvailable = 1002;
inline constexpr int InvalidParams = 1003;
inline constexpr int UsersAlreadyFriends = 1004;
inline constexpr int InvalidTitleId = 1005;
inline constexpr int StatisticVersionInvalid = 1006;
inline constexpr int FriendNotFound = 1007;
inline constexpr int SessionExpired = 1008;
inline constexpr int FileNotFound = 1009;
// An upload of the same file is already under way (abort it, then start again).
inline constexpr int EntityFileOperationPending = 1350;
}  // namespace BackendError

// The hosted game back-end: accounts by custom id, sessions, player statistics with monthly
// versions and their leaderboards, display names, one-way friend lists and per-player user
// data and per-player stored files, all kept in the service host's database. Every operation after
// login names its session ticket, and the service acts only for the player that ticket belongs to.
//
// At login the caller may claim a chat user id; the first account to claim an id owns it, and
// the login answer then carries the token the chat service asks for on connection.
class BackendService final : public RpcService {
 public:
  BackendService(BackendServiceConfig config, std::shared_ptr<const ServiceClock> clock);
  ~BackendService() override;

  std::string_view Name() const override { return "backend"; }
  bool Ready() const { return db_ != nullptr; }

  // Whether `token` is the chat token issued to the owner of `chatUserId`.
  bool VerifyChatToken(const std::string& chatUserId, const std::string& token);
  // The version "Elo" (or any monthly statistic) is written to now.
  std::int64_t CurrentMonthlyVersion();

 private:
  struct Session {
    std::string playerId;
  };
  std::optional<Session> Authenticate(const Message& args, Reply& failure);
  std::int64_t VersionNow(std::string_view statistic);
  std::int64_t NextSeq() { return ++seq_; }
  std::optional<std::string> PlayerIdByName(const std::string& displayName);
  std::string DisplayNameOf(const std::string& playerId);
  bool AccountExists(const std::string& playerId);

  Reply Login(const Message& args);
  Reply ExpireSession(const Message& args);
  Reply UpdateStatistics(const Message& args);
  Reply GetLeaderboard(const Message& args);
  Reply UpdateDisplayName(const Message& args);
  Reply GetAccountInfo(const Message& args);
  Reply AddFriend(const Message& args);
  Reply GetFriends(const Message& args);
  Reply RemoveFriend(const Message& args);
  Reply UpdateUserData(const Message& args);
  Reply GetUserData(const Message& args);

  // Stored files (BackendServiceFiles.cpp): a player lists anyone's files, uploads only its
  // own. An upload is started for named files (each gets an upload address), its bytes are put
  // to that address, and it is finalised (the file replaced) or aborted.
  bool PrepareFiles();
  void HandleFiles();
  Reply GetEntityFiles(const Message& args);
  Reply InitiateFileUploads(const Message& args);
  Reply AbortFileUploads(const Message& args);
  Reply FinalizeFileUploads(const Message& args);
  Reply PutFile(const Message& args);
  Reply GetFile(const Message& args);

  BackendServiceConfig config_;
  std::shared_ptr<const ServiceClock> clock_;
  std::unique_ptr<base::Database> db_;
  std::int64_t firstMonth_ = 0;
  std::int64_t seq_ = 0;
};

}  // namespace hosted

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosted/chat/ChatCredentials.h"
#include "hosted/service/Rpc.h"

namespace hosted {

// A failed back-end request: a numeric code, the error's name and a readable message.
struct BackendErrorInfo {
  int code = 0;
  std::string error;
  std::string errorMessage;
  // One line for logs: name, code and message.
  std::string ErrorReport() const;
};

struct BackendLoginResult {
  std::string playerId;
  bool newlyCreated = false;
  std::string sessionTicket;
  std::string entityId;
  std::string entityType;
};

struct StatisticUpdate {
  std::string statisticName;
  std::int32_t value = 0;
};

struct LeaderboardEntry {
  std::string displayName;
  std::int32_t statValue = 0;
  std::int32_t position = 0;
  std::string playerId;
};

struct LeaderboardResult {
  std::int32_t version = 0;
  std::vector<LeaderboardEntry> leaderboard;
};

struct FriendInfo {
  std::string friendPlayerId;
  std::string titleDisplayName;
};

struct AccountInfo {
  std::string playerId;
  std::string titleDisplayName;
};

struct UserDataRecord {
  std::string value;
  std::int64_t lastUpdatedMs = 0;
};

// A stored file of a player and the address it is read from.
struct EntityFile {
  std::string fileName;
  std::string downloadUrl;
  std::int64_t size = 0;
};

// Where the bytes of a file being uploaded go.
struct FileUploadDetail {
  std::string fileName;
  std::string uploadUrl;
};

struct BackendClientConfig {
  // Opens a connection to the back-end (in-process or over the network); called again after
  // a connection is lost.
  std::function<std::shared_ptr<ServiceLink>()> openLink;
  std::string titleId;  // a setting; sent with every login, never logged
  // The chat user id claimed at login; its chat token goes to `chatCredentials`.
  std::string chatUserId;
  std::shared_ptr<ChatCredentials> chatCredentials;
  // The client's own clock, used only to notice when the session runs out.
  std::function<std::int64_t()> nowMs;
};

// Client of the game back-end. Every answer is delivered from Service(), which the game calls
// once per frame on the main thread, so callbacks run in the frame after the answer arrived.
class BackendClient {
 public:
  template <typename T>
  using Done = std::function<void(const T&)>;
  using Failed = std::function<void(const BackendErrorInfo&)>;

  explicit BackendClient(BackendClientConfig config);
  ~BackendClient();

  void Service();

  const std::string& TitleId() const { return config_.titleId; }
  void SetTitleId(std::string titleId) { config_.titleId = std::move(titleId); }
  void SetChatUserId(std::string chatUserId) { config_.chatUserId = std::move(chatUserId); }
  // True from a successful login until the session ends (expiry or a refused ticket).
  bool IsClientLoggedIn() const;

  void LoginWithCustomId(const std::string& customId, bool createAccount,
                         Done<BackendLoginResult> done, Failed failed);
  void UpdatePlayerStatistics(const std::vector<StatisticUpdate>& statistics,
                              std::function<void()> done, Failed failed);
  // `version` empty: the current version.
  void GetLeaderboard(const std::string& statisticName, int startPosition, int maxResultsCount,
                      std::optional<int> version, Done<LeaderboardResult> done, Failed failed);
  void UpdateUserTitleDisplayName(const std::string& displayName, Done<std::string> done,
                                  Failed failed);
  void GetAccountInfoByTitleDisplayName(const std::string& displayName, Done<AccountInfo> done,
                                        Failed failed);
  void AddFriendByTitleDisplayName(const std::string& displayName, std::function<void()> done,
                                   Failed failed);
  void GetFriendsList(Done<std::vector<FriendInfo>> done, Failed failed);
  void RemoveFriend(const std::string& friendPlayerId, std::function<void()> done, Failed failed);
  // Writes and removes keys of the logged-in player's own data. `playerId` may name the
  // target; the service refuses any player but the logged-in one.
  void UpdateUserData(const std::map<std::string, std::string>& data,
                      const std::vector<std::string>& keysToRemove, std::function<void()> done,
                      Failed failed, const std::string& playerId = {});
  // Reads a player's data (empty id: the logged-in player), all keys when `keys` is empty.
  void GetUserData(const std::string& playerId, const std::vector<std::string>& keys,
                   Done<std::map<std::string, UserDataRecord>> done, Failed failed);

  // A player's stored files (any player's), with their download addresses.
  void GetFiles(const std::string& entityId, const std::string& entityType,
                Done<std::vector<EntityFile>> done, Failed failed);
  // Starts uploads of the named files of the logged-in player: one upload address per file.
  // A file already being uploaded fails with BackendError::EntityFileOperationPending.
  void InitiateFileUploads(const std::string& entityId, const std::string& entityType,
                           const std::vector<std::string>& fileNames,
                           Done<std::vector<FileUploadDetail>> done, Failed failed);
  void AbortFileUploads(const std::string& entityId, const std::string& entityType,
                        const std::vector<std::string>& fileNames, std::function<void()> done,
                        Failed failed);
  // Replaces the files with the bytes put to their upload addresses.
  void FinalizeFileUploads(const std::string& entityId, const std::string& entityType,
                           const std::vector<std::string>& fileNames, std::function<void()> done,
                           Failed failed);
  // The plain transfers of bytes to an upload address and from a download address.
  void Put(const std::string& url, std::vector<std::uint8_t> bytes, std::function<void()> done,
           Failed failed);
  void Get(const std::string& url, Done<std::vector<std::uint8_t>> done, Failed failed);

  // Test hook: ends the session on the service now; the client notices at the answer.
  void ForceSessionExpiry();

 private:
  void Call(std::string op, Message args, std::function<void(const Message&)> ok, Failed failed,
            bool authenticated = true);
  std::int64_t Now() const;

  ReconnectingRpcClient rpc_;
  BackendClientConfig config_;
  std::string ticket_;
  std::int64_t sessionEndsMs_ = 0;
};

}  // namespace hosted

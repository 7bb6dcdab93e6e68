#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cloud/BackendApiType.h"
#include "cloud/BackendDataReadyEnum.h"
#include "core/ManagerAccess.h"
#include "engine/core/Component.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Signal.h"

namespace engine {
class HttpClient;
struct Image;
}  // namespace engine
namespace hosted {
struct LeaderboardResult;
struct BackendErrorInfo;
}  // namespace hosted

// The client of the hosted game back-end: logs the player in (and in again whenever the login
// is lost while the device is connected), probes connectivity, publishes the rating as the
// statistic "Elo" and keeps the "Elo" leaderboard of the current month and of every earlier one
// in pages that the friends and leaderboard screens read.
class BackendController : public engine::Component, public NamedObjectManager<BackendController> {
 public:
  static constexpr const char* kObjectName = "BackendController";
  static constexpr const char* KEY_ELO = "Elo";
  static constexpr const char* KEY_AVATAR = "Avatar";
  // The preference key of the per-install login secret.
  static constexpr const char* kLoginIdKey = "BackendLoginId_";
  static constexpr int kLeaderboardPageSize = 100;
  static constexpr double kReloginSeconds = 7.0;
  static constexpr double kProbeSeconds = 3.0;

  // One leaderboard row as the back-end ranks it.
  using EloEntry = std::pair<std::string, std::int32_t>;
  using EloPage = std::vector<EloEntry>;
  using EloMap = std::map<std::string, std::int32_t>;

  BackendController();
  ~BackendController() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The identity string: nickname, "#", unique id.
  static std::string myDisplayName();

  void Login();
  void UploadElo();
  // Names the player's account with the identity string, when logged in; `done` runs after a
  // successful update, a failure is logged.
  void SetDisplayName(std::function<void()> done = nullptr);
  // One statistic update; `done` runs only after a successful update.
  void SetStats(const std::string& statisticName, std::int32_t value,
                std::function<void()> done = nullptr);
  // Loads the current version, then every older one.
  void GetEloLeaderboard() { GetEloLeaderboard(-1); }
  // Loads `version` (-1: the current one), then every older one. One chain runs at a time: a
  // request while a chain runs starts one more chain after it.
  void GetEloLeaderboard(int version);
  bool IsBackendDataReady(BackendDataReadyEnum kind) const;
  // The leaderboard screen calls it to make sure the client exists.
  void Init() {}

  // The avatar picture as the back-end file KEY_AVATAR of a player (BackendControllerAvatar.cpp).
  // One transfer at a time: either is refused (logged) while GlobalFileLock counts a request
  // under way. The download hands the picture to the action registered for the entity id in
  // ListHandleOnLoadAvatarComplete.
  void LoadAvatarTexture(const std::string& entityId, const std::string& entityType);
  void UploadAvatar();
  // A copy of the picture, as a new readable picture of the same size.
  static engine::Image StandardizedTexture(const engine::Image& texture);
  std::int32_t GlobalFileLock = 0;
  std::map<std::string, std::function<void(const engine::Image&)>> ListHandleOnLoadAvatarComplete;

  // The per-install secret the login names (128 random bits as hex, kept in the preference
  // store): the public unique id is shown to every player, so it cannot be the login's key.
  static std::string LoginCustomId();

  // Class-level events, per thread like the current engine (two games may share a process).
  // Raised after each successful login with the player's back-end id (a text).
  static inline thread_local engine::Signal<const std::any&> HandleOnLoginComplete;
  // Raised when a back-end request the screens wait for has failed (the friend service relays
  // it to its own failure event).
  static inline thread_local engine::Signal<BackendApiType> OnGetDataFailure;

  // Pages by age: page p is the leaderboard of (newest version - p).
  std::vector<EloPage> _tempEloLeaderboard;
  std::vector<EloMap> ListPlayersElo;
  std::map<BackendDataReadyEnum, bool> _tempDataReady;
  std::string myBackendId;
  std::string myBackendType;
  bool isConnected = true;
  bool isLogin = false;
  bool newlyCreate = false;
  std::int32_t maxVersion = 0;
  double timeDelay = 0;

  std::function<void(const std::any&)> UploadInfomation;
  std::function<void()> OnUploadEloComplete;
  std::function<void()> GetEloLeaderboardDelay;

  // Whether a leaderboard chain is under way (tests, screens).
  bool IsLoadingLeaderboard() const { return chain_.has_value(); }

 private:
  // One reload of the leaderboards: its own lists, swapped in when it ends.
  struct Chain {
    int firstVersion = -1;
    int requestedVersion = -1;
    std::int32_t maxVersion = 0;
    bool first = true;
    std::vector<EloPage> pages;
    std::vector<EloMap> maps;
  };

  void StartChain(int version);
  void RequestVersion(int version);
  void OnLeaderboard(const hosted::LeaderboardResult& result);
  void OnLeaderboardFailed(const hosted::BackendErrorInfo& error);
  void FinishChain();
  void ConnectivityStep();
  // The rating to send, with the monthly reset of a stored upload time applied.
  std::optional<std::int32_t> MonthlyResetRating();

  bool listening_ = false;
  engine::ScopedConnection loginHandle_;
  std::optional<Chain> chain_;
  bool reloadQueued_ = false;
  int queuedVersion_ = -1;
  std::uint64_t chainGeneration_ = 0;
  std::unique_ptr<engine::HttpClient> http_;
  std::uint64_t probeRequest_ = 0;
  std::string probeError_;
  bool probeFinished_ = false;
  engine::RoutineHandle probe_;
};

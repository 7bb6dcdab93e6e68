/*
 * Runs a cycle that starts with a login: the login event uploads the rating, a successful upload
 * schedules a leaderboard reload one second later, and the reload walks from the newest version
 * down to version 0. The reload collects its pages in a Chain of its own, and the public lists
 * change only when FinishChain moves them over, so readers don't see a half-loaded set. Beside
 * this, a probe loop maintains isConnected, which Update needs before it logs in again. Answers
 * arrive through callbacks, which check that the component, and for leaderboards the same chain
 * generation, still exists.
 */
#include "cloud/BackendController.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/device/DeviceServices.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/Preferences.h"
#include "hosted/backend/BackendClient.h"
#include "services/Analytics.h"
#include "services/AnalyticsEvents.h"
#include "services/HostedServices.h"

namespace {

constexpr std::int32_t kResetRating = 1000;

// An empty text counts as blank. The cast is needed because isspace is undefined for negative char
// values, which bytes of UTF-8 names can be.
bool IsBlank(const std::string& text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

// Accepts exactly the length that NewLoginId produces; upper-case hex digits pass too.
bool IsLoginId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Four 32-bit draws of eight hex digits each give the 32 characters that IsLoginId demands.
std::string NewLoginId() {
  std::random_device device;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    // The zero padding matters: a draw of 0x2a must become "0000002a", or the id would be too
    // short and LoginCustomId would replace it at the next login. The ninth byte of the buffer
    // holds the terminator.
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
    id += part;
  }
  return id;
}

// Forever: send a probe, wait without waiting for its answer, then read what it left.
engine::Routine ProbeLoop(std::function<void()> send, std::function<void()> read, double seconds) {
  // The loop has no exit of its own; OnDisable ends it by killing the routine.
  while (true) {
    send();
    co_await engine::Wait(seconds);
    read();
  }
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares HttpClient,
// and unique_ptr needs the full type to delete it.
BackendController::BackendController() : http_(std::make_unique<engine::HttpClient>()) {}

BackendController::~BackendController() = default;

// Nickname "Ann" with unique id 12 gives "Ann#12".
std::string BackendController::myDisplayName() {
  return PlayerData::LoadNickName() + "#" + std::to_string(PlayerData::UniqueId());
}

std::string BackendController::LoginCustomId() {
  engine::Preferences& prefs = GameServices::Prefs();
  std::string id = prefs.GetString(kLoginIdKey);
  // A valid stored id is returned unchanged, so every login of this install names the same
  // account. An empty or malformed one is replaced and stored at once.
  if (IsLoginId(id)) return id;
  if (!id.empty()) engine::Log::Warning("[BackendController] The stored login id is malformed");
  id = NewLoginId();
  prefs.SetString(kLoginIdKey, id);
  return id;
}

void BackendController::Awake() {
  // When this fails, listening_ stays false, and OnEnable and OnDisable then return without
  // touching the login event or the probe.
  if (!WakeNamedManager()) return;
  listening_ = true;
}

void BackendController::OnEnable() {
  if (!listening_) return;
  Login();
  ListHandleOnLoadAvatarComplete.clear();
  ListPlayersElo.clear();
  _tempEloLeaderboard.clear();
  // Elo counts as not ready until a chain finishes.
  _tempDataReady = {{BackendDataReadyEnum::Elo, false}};
  // Answers of a chain from before are dropped.
  chain_.reset();
  reloadQueued_ = false;
  // Checking for a running chain is not enough: a late answer could meet a newer chain. The raised
  // number makes it fail the comparison in RequestVersion.
  ++chainGeneration_;

  // The callbacks below can run after the component is gone; the Ref then tests false and they do
  // nothing.
  engine::Ref<BackendController> self(this);
  UploadInfomation = [self](const std::any&) {
    if (self) self->UploadElo();
  };
  GetEloLeaderboardDelay = [self] {
    if (!self) return;
    self->engine().Scheduler().Delay(
        1.0,
        [self] {
          if (self) self->GetEloLeaderboard();
        },
        {}, self.get());
  };
  loginHandle_ = HandleOnLoginComplete.Connect(UploadInfomation);
  OnUploadEloComplete = GetEloLeaderboardDelay;

  probe_ = engine().Scheduler().Start(
      ProbeLoop(
          [self] {
            if (self) self->ConnectivityStep();
          },
          [self] {
            if (!self) return;
            const bool reachable =
                GameServices::Device().network && GameServices::Device().network->IsReachable();
            // Despite its name, this is true when the probe ended with an error. So isConnected
            // turns false only if the probe failed and the device also reports no network; a probe
            // still under way counts as connected.
            const bool answered = self->probeFinished_ && !self->probeError_.empty();
            self->isConnected = !answered || reachable;
          },
          kProbeSeconds),
      {}, this);
}

void BackendController::OnDisable() {
  if (!listening_) return;
  loginHandle_.Disconnect();
  // An upload answered after this point finds no callback and schedules no reload.
  OnUploadEloComplete = nullptr;
  engine().Scheduler().Kill(probe_);
  if (probeRequest_) http_->Cancel(probeRequest_);
  probeRequest_ = 0;
}

void BackendController::Update() {
  http_->Poll();
  // The timer also runs while logged in. If a login is lost after 60 seconds, the next attempt
  // starts at once, since 60 is past the limit of 7; further attempts are then at least 7 seconds
  // apart.
  if (isConnected && !HostedServices::Backend().IsClientLoggedIn() &&
      timeDelay >= kReloginSeconds) {
    timeDelay = 0;
    Login();
  }
  timeDelay += engine().Time().deltaTime();
}

void BackendController::ConnectivityStep() {
  // One probe at a time: a request still under way after the wait is dropped.
  if (probeRequest_) http_->Cancel(probeRequest_);
  probeFinished_ = false;
  probeError_.clear();
  if (HostedServices::Settings().probeUrl.empty()) {
    // Nothing to ask: count it as a failed request, so the reachability decides.
    probeFinished_ = true;
    probeError_ = "no probe address";
    return;
  }
  engine::HttpRequest request;
  request.url = HostedServices::Settings().probeUrl;
  request.timeoutSeconds = kProbeSeconds;
  request.maxBodyBytes = 64 * 1024;
  probeRequest_ = http_->Send(std::move(request), [this](const engine::HttpResponse& response) {
    // Zero means no request is under way, so neither the next step nor OnDisable cancels a
    // finished one.
    probeRequest_ = 0;
    probeFinished_ = true;
    probeError_ = response.error;
  });
}

void BackendController::Login() {
  hosted::BackendClient& client = HostedServices::Backend();
  if (client.TitleId().empty()) client.SetTitleId(HostedServices::BackendTitleId());
  engine::Ref<BackendController> self(this);
  client.LoginWithCustomId(
      LoginCustomId(), true,
      [self](const hosted::BackendLoginResult& result) {
        if (!self) return;
        // The fields are filled before the event, so its handlers can read them. isLogin records
        // that a login succeeded; whether it still holds is asked of the client, as Update does.
        self->newlyCreate = result.newlyCreated;
        self->myBackendId = result.entityId;
        self->myBackendType = result.entityType;
        self->isLogin = true;
        engine::Log::Debug("[BackendController] Logged in as " + result.playerId +
                           (result.newlyCreated ? " (new account)" : ""));
        HandleOnLoginComplete.Emit(std::any(result.playerId));
      },
      [](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[BackendController] Login failed: " + error.ErrorReport());
      });
}

std::optional<std::int32_t> BackendController::MonthlyResetRating() {
  const std::string stored = PlayerData::LoadTimeUploadElo();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // All six numbers must be read, as in "2024-05-01 08:30:00"; otherwise the rating is left alone.
  if (std::sscanf(stored.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                  &second) != 6) {
    engine::Log::Warning("[BackendController] The last upload time is unreadable: " + stored);
    return std::nullopt;
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(engine().Time().LocalNow());
  std::tm local{};
  gmtime_r(&now, &local);  // LocalNow() already carries the local offset
  // tm_mon counts from 0 and tm_year from 1900, hence the two corrections.
  const bool otherMonth = month != local.tm_mon + 1 || year != local.tm_year + 1900;
  if (day != 1 || !otherMonth) return std::nullopt;
  // The call takes a difference, not a new value: with a stored rating of 1240 it is given -240.
  PlayerData::AddThenSaveElo(kResetRating - PlayerData::LoadElo());
  engine::Log::Debug("[BackendController] A new month: the rating starts again at 1000");
  return kResetRating;
}

void BackendController::UploadElo() {
  engine::Ref<BackendController> self(this);
  // The callback is looked up when the answer comes, not when the upload starts, so OnDisable can
  // still cut the cycle.
  auto done = [self] {
    if (self && self->OnUploadEloComplete) self->OnUploadEloComplete();
  };
  if (const auto reset = MonthlyResetRating()) {
    SetStats(KEY_ELO, *reset, done);
    return;
  }
  const std::int32_t rating = PlayerData::LoadElo();
  SetStats(KEY_ELO, rating, done);
  Analytics::LogEvent(AnalyticsEvents::Elo(rating));
}

void BackendController::SetDisplayName(std::function<void()> done) {
  if (!HostedServices::Backend().IsClientLoggedIn()) {
    engine::Log::Debug("[BackendController] Not logged in: the display name stays");
    return;
  }
  const std::string name = myDisplayName();
  HostedServices::Backend().UpdateUserTitleDisplayName(
      name,
      [name, done = std::move(done)](const std::string&) {
        engine::Log::Debug("[BackendController] Display name set to " + name);
        if (done) done();
      },
      [](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[BackendController] Display name not set: " + error.ErrorReport());
      });
}

void BackendController::SetStats(const std::string& statisticName, std::int32_t value,
                                 std::function<void()> done) {
  // On failure `done` is dropped with the success callback, so a failed rating upload leads to no
  // leaderboard reload.
  HostedServices::Backend().UpdatePlayerStatistics(
      {{statisticName, value}},
      [statisticName, value, done = std::move(done)] {
        engine::Log::Debugf("[BackendController] Statistic {} updated to {}", statisticName, value);
        if (done) done();
      },
      [statisticName](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[BackendController] Statistic " + statisticName +
                           " not updated: " + error.ErrorReport());
      });
}

// A kind without an entry counts as ready. This class enters only Elo.
bool BackendController::IsBackendDataReady(BackendDataReadyEnum kind) const {
  const auto it = _tempDataReady.find(kind);
  return it == _tempDataReady.end() || it->second;
}

void BackendController::GetEloLeaderboard(int version) {
  if (chain_) {
    // One chain at a time; the latest request runs once the chain has ended.
    reloadQueued_ = true;
    // Only the last request survives: if versions 3 and then -1 are asked for during a chain, just
    // -1 runs afterwards.
    queuedVersion_ = version;
    return;
  }
  StartChain(version);
}

void BackendController::StartChain(int version) {
  // maxVersion is 0 until a chain has finished, so at first only -1 and 0 are accepted.
  if (version < -1 || version > maxVersion) {
    engine::Log::Warningf("[BackendController] No leaderboard version {} to load", version);
    return;
  }
  Chain chain;
  chain.firstVersion = version;
  chain.maxVersion = maxVersion;
  if (version != -1) {
    // A reload from an older version keeps the newer pages.
    chain.pages = _tempEloLeaderboard;
    chain.maps = ListPlayersElo;
  }
  // The chain must be in place before the request, which records its version there.
  chain_ = std::move(chain);
  RequestVersion(version);
}

void BackendController::RequestVersion(int version) {
  chain_->requestedVersion = version;
  engine::Ref<BackendController> self(this);
  const std::uint64_t generation = chainGeneration_;
  auto current = [self, generation]() -> BackendController* {
    BackendController* c = self.get();
    return c && c->chain_ && c->chainGeneration_ == generation ? c : nullptr;
  };
  HostedServices::Backend().GetLeaderboard(
      KEY_ELO, 0, kLeaderboardPageSize, version == -1 ? std::nullopt : std::optional<int>(version),
      [current](const hosted::LeaderboardResult& result) {
        if (BackendController* c = current()) c->OnLeaderboard(result);
      },
      [current](const hosted::BackendErrorInfo& error) {
        if (BackendController* c = current()) c->OnLeaderboardFailed(error);
      });
}

void BackendController::OnLeaderboard(const hosted::LeaderboardResult& result) {
  Chain& chain = *chain_;
  if (chain.first && chain.firstVersion == -1) {
    // The answer to "current" reveals the newest version, which fixes the page numbering for the
    // rest of the chain.
    chain.maxVersion = result.version;
    // The same months as before: the maps are updated; a new month renumbers every page, so
    // the maps start again.
    if (result.version == maxVersion) chain.maps = ListPlayersElo;
  }
  const int v = result.version;
  const bool expected =
      chain.requestedVersion == -1 ? v == chain.maxVersion : v == chain.requestedVersion;
  if (!expected || v < 0 || v > chain.maxVersion) {
    engine::Log::Errorf("[BackendController] The leaderboard answered version {} for {}", v,
                        chain.requestedVersion);
    hosted::BackendErrorInfo error;
    error.error = "UnexpectedVersion";
    error.errorMessage = "the back-end answered another version";
    OnLeaderboardFailed(error);
    return;
  }
  // Cleared only after the checks, so a rejected first answer is handled as a chain that brought
  // nothing and the old lists stay.
  chain.first = false;
  // With newest version 5, version 3 goes to page 2.
  const auto p = static_cast<std::size_t>(chain.maxVersion - v);
  if (chain.pages.size() <= p) chain.pages.resize(p + 1);
  if (chain.maps.size() <= p) chain.maps.resize(p + 1);
  chain.pages[p].clear();
  for (const auto& entry : result.leaderboard) {
    chain.pages[p].emplace_back(entry.displayName, entry.statValue);
    // The page keeps every row in the order received, blank names included. The map skips blank
    // names, and for a repeated name the later row wins.
    if (!IsBlank(entry.displayName)) chain.maps[p][entry.displayName] = entry.statValue;
  }
  engine::Log::Debugf("[BackendController] Leaderboard version {} loaded: {} entries", v,
                      result.leaderboard.size());
  // Version 0 is the oldest. A chain whose newest version is 5 makes six requests, one after the
  // other.
  if (v <= 0) {
    FinishChain();
    return;
  }
  RequestVersion(v - 1);
}

void BackendController::OnLeaderboardFailed(const hosted::BackendErrorInfo& error) {
  engine::Log::Error("[BackendController] Leaderboard version " +
                     std::to_string(chain_->requestedVersion) +
                     " not loaded: " + error.ErrorReport());
  if (chain_->first) {
    // Nothing of this chain arrived: the lists stay, and the screens stop waiting.
    chain_.reset();
    OnGetDataFailure.Emit(BackendApiType::Elo);
    if (reloadQueued_) {
      reloadQueued_ = false;
      StartChain(queuedVersion_);
    }
    return;
  }
  // The pages loaded so far replace theirs; older pages stay while the months are the same.
  Chain& chain = *chain_;
  // If versions 5 and 4 arrived and 3 failed, pages 2 to 5 are taken from the old list. With
  // another newest version the same index would mean another month, so nothing is copied.
  if (chain.maxVersion == maxVersion) {
    for (std::size_t i = chain.pages.size(); i < _tempEloLeaderboard.size(); ++i)
      chain.pages.push_back(_tempEloLeaderboard[i]);
    for (std::size_t i = chain.maps.size(); i < ListPlayersElo.size(); ++i)
      chain.maps.push_back(ListPlayersElo[i]);
  }
  FinishChain();
}

void BackendController::FinishChain() {
  Chain& chain = *chain_;
  // maxVersion changes together with the lists, because a page's version is maxVersion minus its
  // index.
  maxVersion = chain.maxVersion;
  _tempEloLeaderboard = std::move(chain.pages);
  ListPlayersElo = std::move(chain.maps);
  _tempDataReady[BackendDataReadyEnum::Elo] = true;
  chain_.reset();
  if (reloadQueued_) {
    // Cleared before the start, so the queued reload runs once and not again after each chain.
    reloadQueued_ = false;
    StartChain(queuedVersion_);
  }
}

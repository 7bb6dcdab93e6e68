/*
 * Keeps the player's friend and player lists in step with the back-end, through a login queue,
 * asynchronous requests and static events. Enabling the service clears the lists, starts its chat
 * connection and queues four loads; a completed login then sets the display name and runs that
 * queue. Each back-end answer arrives later in a callback, which checks that the service still
 * exists before it touches a list, then raises an event for the screens. A loaded directory also
 * leads to the player's own entry being posted once, and a delayed public message tells other
 * players to refresh. Disabling undoes the subscriptions and kills the delayed calls, so the
 * service can be enabled again.
 */
#include "friends/FriendController.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "cloud/BackendController.h"
#include "cloud/Data.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "friends/FriendIdentity.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/realtime/RealtimeClient.h"
#include "online/RoomTrace.h"
#include "services/HostedServices.h"

namespace {

// An empty string counts as blank too, because all_of is true over an empty range. The unsigned
// char parameter matters: passing a negative char to isspace is undefined, and bytes of non-ASCII
// nicknames can be negative.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

// Works on its own copy, one byte at a time, so the caller's text keeps its case.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The chat connection's reports are logged with one fixed line each.
void LogChat(const char* what) {
  engine::Log::Debug(std::string("[FriendController]: ") + what + ".");
}

}  // namespace

// ---- Login queue ------------------------------------------------------------------------------

int FriendController::LoginQueue::Add(std::function<void()> action, bool once) {
  // Ids count up from 1 and are not reused after a removal, so a stale id cannot remove a later
  // entry.
  const int id = nextId_++;
  entries_.push_back({id, std::move(action), once});
  return id;
}

// An id that is no longer queued, such as that of a one-shot action already run, removes nothing.
void FriendController::LoginQueue::Remove(int id) {
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

// Walks a copy, so actions may add or remove entries without disturbing the loop. An entry removed
// by an earlier action of the same run still runs this time, since the copy holds it.
void FriendController::LoginQueue::Run() {
  // Actions queued while the queue runs wait for the next login.
  std::vector<Entry> running = entries_;
  // One-shot entries go before any action runs. Erasing them after the loop would also drop a
  // one-shot that an action has just queued for the next login.
  std::erase_if(entries_, [](const Entry& entry) { return entry.once; });
  for (const Entry& entry : running) {
    if (entry.action) entry.action();
  }
}

// ---- Lifecycle --------------------------------------------------------------------------------

void FriendController::Awake() {
  if (!WakeNamedManager()) return;
  // The private-room flow publishes its traces through this interface (a handle, not an owner).
  engine().SetService<IRoomTrace>(std::shared_ptr<IRoomTrace>(std::shared_ptr<void>(), this));
}

void FriendController::OnEnable() {
  // The flag pairs this with OnDisable: a second enable in a row would otherwise subscribe twice
  // and queue every load twice.
  if (listening_ || IsBeingDestroyed()) return;
  listening_ = true;
  // Room callbacks reach the relay for as long as the service lives.
  RealtimeCallbacks::OnEnable();
  // The lists are emptied before anything is connected, because the login step at the end of this
  // method may start filling them again.
  _tempFriendOnline.clear();
  _tempFriendOffline.clear();
  _tempFriend.clear();
  _tempStrangerAndFriend.clear();
  _tempInvitations.clear();
  _tempSentChallenge.clear();
  _tempSentAddFriend.clear();
  // These four kinds are tracked from here on and read as not ready until their load sets them to
  // true.
  _tempDataReady = {{BackendDataReadyEnum::Search, false},
                    {BackendDataReadyEnum::Friend, false},
                    {BackendDataReadyEnum::OtherInvitation, false},
                    {BackendDataReadyEnum::MyInvitation, false}};
  ConnectChat(NetworkControllerChat::OwnChatUserId());

  engine::Ref<FriendController> self(this);
  // Wraps a load method in an action that looks the service up again when it runs, so an action
  // outliving the service does nothing.
  auto bind = [self](void (FriendController::*load)()) {
    return [self, load] {
      if (FriendController* me = self.get()) (me->*load)();
    };
  };
  // The queue keeps this order at every login: directory, friends, then the two kinds of requests.
  // The ids are stored so that OnDisable can take out exactly these entries.
  loginEntries_ = {CallAfterBackendLogin.Append(bind(&FriendController::GetAllPlayers)),
                   CallAfterBackendLogin.Append(bind(&FriendController::GetAllFriends)),
                   CallAfterBackendLogin.Append(bind(&FriendController::GetOtherInvitations)),
                   CallAfterBackendLogin.Append(bind(&FriendController::GetMyInvitations))};
  directoryHandle_ = OnGetAllPlayerComplete.Connect([self](const IdentityList& directory) {
    if (FriendController* me = self.get()) me->PostOwnDirectoryEntry(directory);
  });
  loginHandle_ = BackendController::HandleOnLoginComplete.Connect([self](const std::any& id) {
    if (FriendController* me = self.get()) me->HandleOnLoginComplete(id);
  });
  // The back-end client's own failures reach the screens through this service's event.
  failureHandle_ = BackendController::OnGetDataFailure.Connect(
      [](BackendApiType kind) { OnGetDataFailure.Emit(kind); });
  refuseHandle_ = NetworkControllerChat::OnRefusePrivatelyChallengeMessage.Connect(
      [self](const std::any& payload) {
        FriendController* me = self.get();
        // The chat events are process-wide: only this game's own raise is answered here.
        if (me && &me->engine() == &GameServices::Engine()) me->HandleRefusedChallenge(payload);
      });
  // The routine is started with this service as its owner, which is how KillOwner in OnDisable
  // finds it.
  presence_ = engine().Scheduler().Start(PresenceLoop(), {}, this);
  // Made after the back-end logged in: that login's loads run now, not at the next one.
  if (IsBackendLoggedIn()) HandleOnLoginComplete(std::any(std::string()));
}

void FriendController::OnDisable() {
  if (!listening_) return;
  listening_ = false;
  RealtimeCallbacks::OnDisable();
  for (int id : loginEntries_) CallAfterBackendLogin.Remove(id);
  loginEntries_.clear();
  directoryHandle_.Disconnect();
  loginHandle_.Disconnect();
  failureHandle_.Disconnect();
  refuseHandle_.Disconnect();
  // Ends the presence loop and also the delayed broadcasts and directory reloads, as all of them
  // were started with this owner.
  engine().Scheduler().KillOwner(this);
  // The delayed reload that would have cleared this flag has just been killed. Left true, it would
  // make RefreshData return early after the next enable.
  refreshPending_ = false;
}

void FriendController::Update() {
  chat_.Update(engine());
}

void FriendController::OnApplicationQuit() {
  chat_.Quit();
}

void FriendController::OnDestroy() {
  chat_.Close();
  // The registered pointer does not own the service, so it must be withdrawn before the object
  // goes. The comparison leaves another object's registration in place.
  if (engine().Service<IRoomTrace>() == this) engine().SetService<IRoomTrace>(nullptr);
}

std::string FriendController::GetPlayerDisplayName() {
  return BackendController::myDisplayName();
}

bool FriendController::IsBackendLoggedIn() {
  return HostedServices::Backend().IsClientLoggedIn();
}

// ---- Chat connection --------------------------------------------------------------------------

void FriendController::ConnectChat(const std::string& /*userId*/) {
  chat_.SetChannels({ROOMDEBUG, PlayerList_PublicRoom});
  // A null result means there are no settings to copy, and the ones from the previous attempt
  // stay.
  if (const ChatConnectionSettings* settings = chat_.Connect(engine())) chatAppSettings = *settings;
}

void FriendController::DebugReturn(int /*level*/, const std::string& /*message*/) {
  LogChat("DebugReturn");
}

void FriendController::OnChatStateChange(hosted::ChatState /*state*/) {
  // Friend messages, requests and pings stop while the connection is down: the chat connection
  // brings it back on its own, from the next frames.
  LogChat("OnChatStateChange");
}

void FriendController::OnConnected() {
  // The chat connection has set the statuses, subscribed the channels and registered the
  // watched friends again.
  engine::Log::Debug("[FriendController]: OnConnected.");
}

void FriendController::OnDisconnected() {
  LogChat("OnDisconnected");
}

void FriendController::OnSubscribed(const std::vector<std::string>&, const std::vector<bool>&) {
  LogChat("OnSubscribed");
}

void FriendController::OnUnsubscribed(const std::vector<std::string>&) {
  LogChat("OnUnsubscribed");
}

void FriendController::ChatPublic(const std::string& text) {
  RoomTrace::ChatPublic(text);
}

void FriendController::Publish(const std::string& line) {
  if (!publishDebugTraces) return;
  // A trace published while chat is unavailable is dropped, not queued.
  if (chat_.CanChat()) chat_.client()->PublishMessage(ROOMDEBUG, line);
}

// ---- Back-end ---------------------------------------------------------------------------------

void FriendController::RaiseFailure(BackendApiType kind) {
  OnGetDataFailure.Emit(kind);
}

void FriendController::HandleOnLoginComplete(const std::any& playerId) {
  // The pointer form of any_cast gives null for a payload of another type instead of throwing, and
  // myID then becomes empty.
  const std::string* id = std::any_cast<std::string>(&playerId);
  myID = id ? *id : std::string();
  engine::Log::Debug("[FriendController] Back-end login succeeded: " + myID);
  // Only sends the request: the queued loads below start without waiting for the name to be set.
  SetDisplayName();
  CallAfterBackendLogin.Run();
}

void FriendController::SetDisplayName() {
  if (!IsBackendLoggedIn()) return;
  engine::Ref<FriendController> self(this);
  HostedServices::Backend().UpdateUserTitleDisplayName(
      BackendController::myDisplayName(),
      [self](const std::string& name) {
        engine::Log::Debug("[FriendController] Display name set: " + name);
        if (FriendController* me = self.get()) me->BroadcastRefreshLater();
      },
      [](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] SetDisplayName Fail. Error: " + error.ErrorReport());
      });
}

void FriendController::BroadcastRefreshLater() {
  engine::Ref<FriendController> self(this);
  // The wait belongs to this service, so disabling it within the 3 seconds cancels the broadcast.
  engine().Scheduler().Delay(
      kRefreshDelaySeconds,
      [self] {
        if (FriendController* me = self.get()) me->SendPublicMessage(CloudMsgEnums::Type::Refresh);
      },
      {}, this);
}

void FriendController::GetLeaderboard(const std::string& statistic, int version,
                                      std::function<void(const LeaderboardPage&)> onCompleted) {
  if (!IsBackendLoggedIn()) return;
  engine::Ref<FriendController> self(this);
  // Asks for ranks from 0 on, 100 entries at most. The answer comes in one of the two callbacks
  // below.
  HostedServices::Backend().GetLeaderboard(
      statistic, 0, kLeaderboardPageSize, version,
      [self, statistic,
       onCompleted = std::move(onCompleted)](const hosted::LeaderboardResult& result) {
        if (!self) return;
        LeaderboardPage page;
        page.reserve(result.leaderboard.size());
        for (const hosted::LeaderboardEntry& entry : result.leaderboard) {
          engine::Log::Debugf("[FriendController] {}: {} {}", statistic, entry.displayName,
                              entry.statValue);
          page.emplace_back(entry.displayName, entry.statValue);
        }
        if (onCompleted) onCompleted(page);
      },
      [self](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] GetLeaderboard Fail. Error: " + error.ErrorReport());
        // The kind is Search whichever statistic was asked for, so a listener cannot tell the
        // leaderboards apart by it.
        if (FriendController* me = self.get()) me->RaiseFailure(BackendApiType::Search);
      });
}

void FriendController::GetAllPlayers() {
  LoadDirectory(/*replace=*/true);
}

// Replacing rebuilds the list, raises the directory event and marks the data ready; adding merges
// the page into the current list and raises only OnRefresh. The directory event is what triggers
// PostOwnDirectoryEntry, so an added page does not.
void FriendController::LoadDirectory(bool replace) {
  engine::Ref<FriendController> self(this);
  GetLeaderboard(kPlayerListStatistic, 0, [self, replace](const LeaderboardPage& page) {
    FriendController* me = self.get();
    if (!me) return;
    if (replace) {
      // The old list is dropped only once the new page is here, so screens keep showing it during
      // the request and after a failed one.
      me->_tempStrangerAndFriend = {};
      for (const auto& [name, value] : page) {
        if (name.empty() || IsBlank(name)) continue;
        AddPlayerIntoList(me->_tempStrangerAndFriend, name);
        // The highest value only grows across loads. It must be complete before the event below,
        // whose listener PostOwnDirectoryEntry computes the player's own value from it.
        me->maxValuePlayer = std::max(me->maxValuePlayer, value);
      }
      engine::Log::Debugf("[LIST]: {}", me->_tempStrangerAndFriend.size());
      OnGetAllPlayerComplete.Emit(me->_tempStrangerAndFriend);
      me->_tempDataReady[BackendDataReadyEnum::Search] = true;
      return;
    }
    for (const auto& [name, value] : page) AddPlayerIntoList(me->_tempStrangerAndFriend, name);
    OnRefresh.Emit();
  });
}

void FriendController::PostOwnDirectoryEntry(const IdentityList& /*directory*/) {
  if (isSentRefresh) return;
  // Set before the upload starts, so another directory load finishing meanwhile does not post a
  // second entry. With a highest value of 41 the entry is posted as 42; at the 32-bit maximum,
  // adding 1 would overflow.
  isSentRefresh = true;
  // Above every listed player, so the directory (the top 100) holds the players seen last. A
  // directory already at the top value keeps the player at that value.
  const std::int32_t value = maxValuePlayer == std::numeric_limits<std::int32_t>::max()
                                 ? maxValuePlayer
                                 : maxValuePlayer + 1;
  engine::Ref<FriendController> self(this);
  BackendController::Instance().SetStats(kPlayerListStatistic, value, [self] {
    // ReloadPlayerListWhenNewAccount: the others reload their directories a little later.
    if (FriendController* me = self.get()) me->BroadcastRefreshLater();
  });
}

void FriendController::RefreshData() {
  if (refreshPending_) return;  // one reload covers every refresh asked meanwhile
  // A call at 0 s schedules the reload for 3 s; a call at 1 s returns above and does not push it
  // back.
  refreshPending_ = true;
  engine::Log::Debug("[FriendController] RefreshData");
  engine::Ref<FriendController> self(this);
  engine().Scheduler().Delay(
      kRefreshDelaySeconds,
      [self] {
        FriendController* me = self.get();
        if (!me) return;
        // Cleared before the request goes out, so a refresh asked while the page is still loading
        // schedules another reload.
        me->refreshPending_ = false;
        me->LoadDirectory(/*replace=*/false);
      },
      {}, this);
}

void FriendController::GetAllFriends() {
  if (!IsBackendLoggedIn()) return;
  // Goes back to false for each reload and stays false if the read fails.
  _tempDataReady[BackendDataReadyEnum::Friend] = false;
  engine::Ref<FriendController> self(this);
  HostedServices::Backend().GetFriendsList(
      [self](const std::vector<hosted::FriendInfo>& friends) {
        FriendController* me = self.get();
        if (!me) return;
        // Every friend is first listed as offline, even one known to be online;
        // ReAdjustTempVariable later takes the online ones out.
        me->_tempFriendOffline = {};
        me->_tempFriend = {};
        for (const hosted::FriendInfo& info : friends) {
          AddPlayerIntoList(me->_tempFriendOffline, info.titleDisplayName);
          AddPlayerIntoList(me->_tempFriend, info.titleDisplayName);
          engine::Log::Debug("[FriendController] Friend: " + info.titleDisplayName);
        }
        // A player who is no friend any more is not shown online either.
        std::erase_if(me->_tempFriendOnline, [&](const std::string& entry) {
          // Compares the id part alone, so an online friend whose nickname has changed is kept.
          return !FriendIdentity::FindById(me->_tempFriend, FriendIdentity::IdPart(entry));
        });
        me->AddFriendsToGetStatus(me->_tempFriendOffline);
        me->AddFriendsToGetStatus(me->_tempFriendOnline);
        OnGetAllFriendComplete.Emit(me->_tempFriendOffline);
        me->_tempDataReady[BackendDataReadyEnum::Friend] = true;
      },
      [self](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] GetAllFriends Fail. Error: " + error.ErrorReport());
        if (FriendController* me = self.get()) me->RaiseFailure(BackendApiType::Friend);
      });
}

void FriendController::AddFriend(const std::string& identity) {
  // Neither outcome touches the local lists: a new friend shows up in them through other calls,
  // such as GetAllFriends.
  HostedServices::Backend().AddFriendByTitleDisplayName(
      identity, [identity] { engine::Log::Debug("[FriendController] Friend added: " + identity); },
      [](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] AddFriend Fail. Error: " + error.ErrorReport());
      });
}

bool FriendController::IsBackendDataReady(BackendDataReadyEnum kind) const {
  // Looks the kind up without inserting it, which operator[] would do. Before the first OnEnable
  // the map is empty, so every kind reads as ready.
  const auto it = _tempDataReady.find(kind);
  return it == _tempDataReady.end() || it->second;
}

// ---- Lists ------------------------------------------------------------------------------------

void FriendController::AddPlayerIntoList(IdentityList& list, const std::string& identity) {
  FriendIdentity::AddPlayerIntoList(list, identity);
}

void FriendController::ReAdjustTempVariable() {
  // Entries that are not well-formed identities are skipped. Only the offline list shrinks, so the
  // loop over the online list stays valid.
  for (const std::string& online : _tempFriendOnline) {
    if (FriendIdentity::IsIdentity(online))
      FriendIdentity::RemovePlayerFromList(_tempFriendOffline, online);
  }
}

FriendController::IdentityList FriendController::Search(const std::string& text) const {
  // Both sides are lowered, so "AN" finds "Dan#7". An empty text is found at position 0 of every
  // entry and returns the whole directory.
  const std::string needle = Lower(text);
  IdentityList found;
  for (const std::string& entry : _tempStrangerAndFriend) {
    if (Lower(entry).find(needle) != std::string::npos) found.push_back(entry);
  }
  return found;
}

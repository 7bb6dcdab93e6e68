#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cloud/BackendApiType.h"
#include "cloud/BackendDataReadyEnum.h"
#include "cloud/ChatConnection.h"
#include "cloud/NetworkControllerChat.h"
#include "core/CloudMsgEnums.h"
#include "core/ManagerAccess.h"
#include "core/RealtimeCallbacks.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Signal.h"
#include "hosted/chat/ChatClient.h"
#include "online/RoomTrace.h"

class RoomState;
class RoomStateHost;
struct Data;

// The player's social world: friends online and offline, received and sent friend requests and
// the directory of known players, kept as ordered lists of identity strings (FriendIdentity.h)
// in step with the back-end (friend list, requests stored as the player's user data, display
// name, the "playerList" directory) and with a chat connection of its own (friend messages,
// presence pings, the public refresh channel). Screens read the lists directly, never keep
// them, and listen to the static events below. It also relays the real-time callbacks of a
// friend challenge (FriendChallenge.cpp).
//
// Only what the chat service authenticated is trusted: a message's sender is its chat sender,
// a record naming another sender is dropped, an answer to a friend request counts only when
// this player sent one to that sender, and a presence ping counts only from a friend.
class FriendController : public RealtimeCallbacks,
                         public IRoomTrace,
                         public hosted::ChatListener,
                         public NamedObjectManager<FriendController> {
 public:
  static constexpr const char* kObjectName = "FriendController";
  // The public channel of the directory refresh broadcasts.
  static constexpr const char* PlayerList_PublicRoom = "PublicRoom1";
  // The statistic whose leaderboard is the directory of players.
  static constexpr const char* kPlayerListStatistic = "playerList";
  // The value of a stored friend request and the suffix of a sent one's key.
  static constexpr const char* kRequestValue = "reqMkFr";
  static constexpr const char* kSentSuffix = ".Send";
  static constexpr double kPingSeconds = 5.0;
  static constexpr double kRefreshDelaySeconds = 3.0;
  static constexpr int kLeaderboardPageSize = 100;
  // Chat status codes set when connected: online, then looking for a game.
  static constexpr int kStatusOnline = 2;
  static constexpr int kStatusLookingForGame = 5;
  static constexpr int kStatusOffline = 0;
  // Reconnection back-off of the chat connection: the first wait, doubled up to the last.
  static constexpr double kFirstRetrySeconds = ChatReconnectPacing::kFirstRetrySeconds;
  static constexpr double kLongestRetrySeconds = ChatReconnectPacing::kLongestRetrySeconds;

  using LeaderboardPage = std::vector<std::pair<std::string, std::int32_t>>;
  using IdentityList = std::vector<std::string>;

  // ---- Static events (per game; raised only when someone subscribed) ------------------------
  // A friend answered a presence ping; a directory refresh finished.
  static inline thread_local engine::Signal<> OnRefresh;
  // A chat status report was applied: the chat user id, ".", the status code.
  static inline thread_local engine::Signal<const std::string&> OnStatusFriendChange;
  static inline thread_local engine::Signal<const IdentityList&> OnGetAllPlayerComplete;
  static inline thread_local engine::Signal<const IdentityList&> OnGetAllFriendComplete;
  static inline thread_local engine::Signal<const IdentityList&> OnGetInvitationsComplete;
  // A friend request or an unfriend message arrived, with the sender's identity.
  static inline thread_local engine::Signal<const std::string&> OnOtherInvitationCome;
  // An answer to this player's request: "0" + identity (accepted), "1" + identity (refused).
  static inline thread_local engine::Signal<const std::string&> OnReplyInvitationCome;
  // `_tempInvitations` changed (badges and red dots).
  static inline thread_local engine::Signal<> OnInvitationCountChange;
  static inline thread_local engine::Signal<> OnUnfriendComplete;
  // A back-end read failed (the back-end client's own failures are relayed here too).
  static inline thread_local engine::Signal<BackendApiType> OnGetDataFailure;
  // A player entered the friend-challenge room; `PlayerData::_TempOpponentName` holds its name.
  static inline thread_local engine::Signal<> TryChangeOpponentName;

  // True while the incoming-challenge popup is shown: no friend challenge starts meanwhile.
  static inline thread_local bool BLOCK_CHALLENGE_FRIEND = false;

  // ---- Data (read by the screens) -------------------------------------------------------------
  std::string myID;  // the back-end player id of the last login
  std::string ROOMDEBUG = "RoomDebug";
  // Whether ChatPublic also publishes its traces on ROOMDEBUG. Off unless a developer turns
  // it on: the traces name private rooms, whose names are their only key.
  bool publishDebugTraces = false;
  bool isSentRefresh = false;
  ChatConnectionSettings chatAppSettings;
  IdentityList _tempFriendOnline;
  IdentityList _tempFriendOffline;
  IdentityList _tempFriend;
  IdentityList _tempStrangerAndFriend;
  IdentityList _tempInvitations;
  IdentityList _tempSentChallenge;
  IdentityList _tempSentAddFriend;
  std::string _tempOpponentNameID;
  std::map<BackendDataReadyEnum, bool> _tempDataReady;
  std::int32_t maxValuePlayer = 0;

  // The login queue: actions run, in order, each time the back-end login completes. Kept
  // actions stay for every later login; one-shot actions (friend messages that arrived before
  // the login) run at the next login only.
  class LoginQueue {
   public:
    int Append(std::function<void()> action) { return Add(std::move(action), false); }
    int AppendOnce(std::function<void()> action) { return Add(std::move(action), true); }
    void Remove(int id);
    void Run();
    size_t Size() const { return entries_.size(); }

   private:
    struct Entry {
      int id;
      std::function<void()> action;
      bool once;
    };
    int Add(std::function<void()> action, bool once);
    std::vector<Entry> entries_;
    int nextId_ = 1;
  };
  LoginQueue CallAfterBackendLogin;

  // ---- Lifecycle ------------------------------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // ---- Service (friend lists, directory, back-end) --------------------------------------------
  // Does nothing: callers use it to make sure the service exists.
  void Init() {}
  // Connects the service's one chat client as the player's chat user id (the argument is not
  // used). At most one attempt is in flight; after a failed one the next waits (1 s, doubling
  // to 30 s); a lost connection is connected again the same way.
  void ConnectChat(const std::string& userId = {});
  hosted::ChatClient* chatClient() { return chat_.client(); }
  void HandleOnLoginComplete(const std::any& playerId);
  // Sets the back-end display name to the player's identity and, once set, tells the other
  // players to reload their directories. Call it whenever the player's nickname changed.
  void SetDisplayName();
  // One page (the top 100) of a leaderboard, highest value first. Not called when the back-end
  // is not logged in or the read fails (then OnGetDataFailure(Search) is raised).
  void GetLeaderboard(const std::string& statistic, int version,
                      std::function<void(const LeaderboardPage&)> onCompleted);
  // Reloads the directory (then posts the player's own entry once per run).
  void GetAllPlayers();
  // Reloads the directory 3 seconds later, adding only. One reload is pending at a time.
  void RefreshData();
  void GetAllFriends();
  // Adds a back-end friend by display name.
  void AddFriend(const std::string& identity);
  // The readiness of that kind of data; true for a kind this service does not track.
  bool IsBackendDataReady(BackendDataReadyEnum kind) const;
  static void AddPlayerIntoList(IdentityList& list, const std::string& identity);
  // Removes online friends from the offline list (the screens call it before each rebuild).
  void ReAdjustTempVariable();
  // Directory entries containing the text, case-insensitively, in directory order.
  IdentityList Search(const std::string& text) const;
  // The player's identity: nickname, "#", unique id.
  static std::string GetPlayerDisplayName();
  // A diagnostic trace: the text, the joined and the created private room. Written to the
  // local debug log; published on ROOMDEBUG only with publishDebugTraces. Never creates the
  // service.
  static void ChatPublic(const std::string& text);
  void Publish(const std::string& line) override;
  // Whether the back-end client is logged in.
  static bool IsBackendLoggedIn();

  // ---- Friend messages, requests and presence (FriendMessages.cpp) ----------------------------
  // Sends one private friend message; false when nothing could be sent (then the connection
  // is started again, with its back-off).
  bool SendChatMessage(const std::string& target, CloudMsgEnums::Type type);
  bool SendPublicMessage(CloudMsgEnums::Type type);
  // The player asks for a friendship: message 4, the sent request stored. Needs the back-end.
  void SendRequestAddFriend(const std::string& identity);
  void SendUnfriend(const std::string& identity);
  void SendAcceptAddFriend(const std::string& identity);
  void SendRefuseAddFriend(const std::string& identity);
  void StoreSendInvitation(const std::string& identity);
  void StoreInvitation(const std::string& identity);
  void GetOtherInvitations();
  void GetMyInvitations();
  void AcceptInvitation(const std::string& identity, bool fromSender);
  void RefuseInvitation(const std::string& identity, bool fromSender);
  void Unfriend(const std::string& identity, bool isSender);
  // The player's answers to a received request (only for a request this player holds).
  void AcceptInvitationFriend(const std::string& identity);
  void RefuseInvitationFriend(const std::string& identity);
  // The player removes a friend.
  void Unfriend(const std::string& identity) { Unfriend(identity, true); }
  void AddFriendsToGetStatus(const IdentityList& list);
  void SendToCheckFriendIsOnline();
  void SendSignalWhenLogin();

  // ---- Friend challenge relay (FriendChallenge.cpp) -------------------------------------------
  // The player challenges an online friend: a private room of its own, the friend invited once
  // the room is joined. False (and nothing happens) when `identity` is not an online friend or
  // the incoming-challenge popup is shown.
  bool ChallengeFriend(const std::string& identity);
  // Starts the private room state (the online lobby's when the lobby is shown, else one of the
  // current screen's own) and opens the connection popup searching.
  void PlayWithOpponent();
  // The room state driven by the challenge; null outside one.
  RoomState* joinState() const;
  RoomStateHost* challengeHost() const { return challengeHost_.get(); }

  // ---- Chat listener --------------------------------------------------------------------------
  void DebugReturn(int level, const std::string& message) override;
  void OnChatStateChange(hosted::ChatState state) override;
  void OnConnected() override;
  void OnDisconnected() override;
  void OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                     const std::vector<std::string>& messages) override;
  void OnPrivateMessage(const std::string& sender, const std::string& message,
                        const std::string& channelName) override;
  void OnSubscribed(const std::vector<std::string>& channels,
                    const std::vector<bool>& results) override;
  void OnUnsubscribed(const std::vector<std::string>& channels) override;
  void OnStatusUpdate(const std::string& user, int status, bool gotMessage,
                      const std::string& message) override;

  // ---- Real-time callbacks (the relay) --------------------------------------------------------
  void OnConnectedToMaster() override;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(int returnCode, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const hosted::realtime::Player& newPlayer) override;
  void OnPlayerLeftRoom(const hosted::realtime::Player& otherPlayer) override;
  void OnJoinRoomFailed(int returnCode, const std::string& message) override;
  void OnJoinRandomFailed(int returnCode, const std::string& message) override;
  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;
  void OnLeftRoom() override;

 private:
  Data MakeRecord(CloudMsgEnums::Type type, const std::string& room) const;
  // The directory page: `add` keeps the current directory and its highest value.
  void LoadDirectory(bool replace);
  void PostOwnDirectoryEntry(const IdentityList& directory);
  void BroadcastRefreshLater();
  // Runs `action` now when the back-end is logged in, else once at the next login.
  void WhenLoggedIn(std::function<void()> action);
  void RemoveRequestKeys(const std::string& identity, std::function<void()> onRemoved);
  // Runs `onPending` only when this player sent a request to the player with this id.
  void WithSentRequest(const std::string& senderId, std::function<void()> onPending);
  void HandleFriendMessage(CloudMsgEnums::Type type, const std::string& sender);
  void MoveOnline(const std::string& identity);
  bool IsFriendId(const std::string& id) const;
  void RaiseFailure(BackendApiType kind);
  engine::Routine PresenceLoop();
  void HandleRefusedChallenge(const std::any& payload);
  void EndChallenge();

  // Online, then looking for a game; the debug channel, then the public refresh channel (the
  // debug channel's name is taken again at each attempt). The watched friends are registered
  // again on every connection.
  ChatConnection chat_{*this,
                       {"[FriendController]",
                        {kStatusOnline, kStatusLookingForGame},
                        {ROOMDEBUG, PlayerList_PublicRoom}}};
  bool refreshPending_ = false;
  bool listening_ = false;
  engine::ScopedConnection loginHandle_;
  engine::ScopedConnection failureHandle_;
  engine::ScopedConnection directoryHandle_;
  engine::ScopedConnection refuseHandle_;
  std::vector<int> loginEntries_;
  engine::RoutineHandle presence_;
  engine::Ref<RoomStateHost> challengeHost_;
  // Whether the challenge's host is this service's own (not the online lobby's).
  bool ownHost_ = false;
  // Whether the challenge's own room was joined (its leaving ends the challenge).
  bool challengeRoomJoined_ = false;
  friend class FriendChallengeHost;
};

/*
 * Runs the client side of a room session as a state machine over one channel to the service.
 * Requests check state_ first, then either send a frame or, in offline mode, produce the result
 * locally. Service() gathers channel events into incoming_, which also holds locally made results,
 * and dispatches the queue in order; that is where the state moves on and targets and listeners
 * are called. The room copy, the local player, state_ and pendingOp_ are shared by requests and
 * dispatch without a lock, so calls must not overlap between threads.
 */
#include "hosted/realtime/RealtimeClient.h"

#include <algorithm>
#include <utility>

#include "base/Log.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/net/Wire.h"
#include "hosted/realtime/RoomProtocol.h"

namespace hosted::realtime {

namespace proto = protocol;

namespace {

// Maps the channel's close reasons onto the coarser causes that targets see. A host close for a
// malformed message is reported as Kicked, and one for a departed peer as ServerClosed.
DisconnectCause CauseOf(const net::ChannelEvent& e) {
  switch (e.cause) {
    case net::ChannelCloseCause::ConnectFailed:
      return DisconnectCause::ConnectFailed;
    case net::ChannelCloseCause::Silent:
      return DisconnectCause::ClientTimeout;
    case net::ChannelCloseCause::ConnectionLost:
      return DisconnectCause::ServerClosed;
    case net::ChannelCloseCause::ClosedByHost:
      switch (e.hostReason) {
        case net::CloseReason::Timeout:
          return DisconnectCause::ServerTimeout;
        case net::CloseReason::Malformed:
        case net::CloseReason::Kicked:
          return DisconnectCause::Kicked;
        case net::CloseReason::Shutdown:
        case net::CloseReason::PeerLeft:
          return DisconnectCause::ServerClosed;
      }
  }
  // Reached when a value matches none of the cases above, so the function still returns a cause.
  return DisconnectCause::ServerClosed;
}

const char* OpName(int op) {
  switch (op) {
    case proto::kOpCreate:
      return "CreateRoom";
    case proto::kOpJoin:
      return "JoinRoom";
    default:
      return "JoinRandomRoom";
  }
}

}  // namespace

RealtimeClient::RealtimeClient(std::shared_ptr<net::Transport> transport, net::MillisClock clock)
    : transport_(std::move(transport)), clock_(std::move(clock)) {}

// Closes the channel without telling the targets; callbacks still queued are dropped with the
// queue.
RealtimeClient::~RealtimeClient() {
  if (channel_) channel_->Close();
}

// A channel that is already open stays in use; the new transport is first asked for one at the
// next ConnectUsingSettings.
void RealtimeClient::SetTransport(std::shared_ptr<net::Transport> transport) {
  transport_ = std::move(transport);
}

void RealtimeClient::SetSceneLoader(SceneLoader loader) {
  sceneLoader_ = std::move(loader);
}

void RealtimeClient::SetOfflineMode(bool offline) {
  // Cleared before the early return below, because ConnectUsingSettings would otherwise turn
  // offline mode on again from this setting.
  if (!offline) settings_.startInOfflineMode = false;
  if (offline == offlineMode_) return;
  if (state_ != ClientState::Disconnected) {
    base::Log::Debug("[RealtimeClient] switching offline mode while connected: disconnecting");
    // Runs while offlineMode_ still has its old value, so the old session is closed in its own
    // mode. Its callbacks are queued for Service().
    Disconnect();
  }
  offlineMode_ = offline;
  local_.actorNumber = offline ? 1 : -1;
}

bool RealtimeClient::IsConnected() const {
  return state_ != ClientState::Disconnected && state_ != ClientState::ConnectingToMaster;
}

// Leaves out Joining and Leaving, which count as connected but are still waiting for an answer
// from the service.
bool RealtimeClient::IsConnectedAndReady() const {
  return state_ == ClientState::ConnectedToMaster || state_ == ClientState::Joined;
}

bool RealtimeClient::IsMasterClient() const {
  if (offlineMode_) return true;
  return InRoom() && room_.masterClientId == local_.actorNumber;
}

// Stamps the item with the current round. An item queued by a callback during Service() therefore
// waits for the next Service() call.
void RealtimeClient::Enqueue(Incoming item) {
  item.round = round_;
  incoming_.push_back(std::move(item));
}

template <typename F>
void RealtimeClient::ForEachTarget(F&& call) {
  // A copy is walked because a callback may add or remove targets. Expiry is tested just before
  // each call, so a target destroyed by an earlier callback in the same pass is skipped; one that
  // was merely removed is still called.
  const std::vector<TargetEntry> snapshot = targets_;
  for (const auto& entry : snapshot) {
    if (entry.life.expired()) continue;
    call(*entry.target);
  }
}

void RealtimeClient::AddCallbackTarget(RealtimeCallbackTarget* target) {
  if (!target) return;
  for (const auto& e : targets_) {
    if (e.target == target && !e.life.expired()) return;
  }
  // An expired entry with the same address belongs to a destroyed object whose memory has been
  // reused. It is dropped so the new object gets a single entry with its own life token.
  std::erase_if(targets_, [target](const TargetEntry& e) { return e.target == target; });
  targets_.push_back(TargetEntry{target, target->LifeToken()});
}

void RealtimeClient::RemoveCallbackTarget(RealtimeCallbackTarget* target) {
  std::erase_if(targets_, [target](const TargetEntry& e) { return e.target == target; });
}

int RealtimeClient::AddEventListener(EventHandler handler) {
  const int id = nextListenerId_++;
  // The handler is held by shared pointer so that the copies DeliverEvent makes keep it alive
  // while it runs, even if it removes itself.
  listeners_.push_back(ListenerEntry{id, std::make_shared<EventHandler>(std::move(handler))});
  return id;
}

void RealtimeClient::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](const ListenerEntry& e) { return e.id == id; });
}

// Both the type and the code must be unique, since EncodeContent looks a serializer up by type and
// DecodeContent looks a deserializer up by code.
bool RealtimeClient::RegisterType(std::type_index type, std::uint8_t typeCode,
                                  CustomSerializer serialize, CustomDeserializer deserialize) {
  for (const auto& t : customTypes_) {
    if (t.type == type || t.code == typeCode) {
      base::Log::Warningf("[RealtimeClient] type code {} or its type is already registered",
                          typeCode);
      return false;
    }
  }
  if (!serialize || !deserialize) return false;
  customTypes_.push_back(CustomType{type, typeCode, std::move(serialize), std::move(deserialize)});
  return true;
}

// ---- connection ----

bool RealtimeClient::ConnectUsingSettings() {
  if (state_ != ClientState::Disconnected) {
    base::Log::Warning("[RealtimeClient] ConnectUsingSettings while connected or connecting");
    return false;
  }
  // Must come before ResetSession, which derives the local actor number and master flag from
  // offlineMode_.
  if (settings_.startInOfflineMode) offlineMode_ = true;
  ResetSession();
  if (offlineMode_) {
    connectedOffline_ = true;
    local_.actorNumber = 1;
    // The state changes at once, so a room can be entered right away, while the callback waits for
    // Service().
    state_ = ClientState::ConnectedToMaster;
    Incoming item;
    item.local = [this] { ForEachTarget([](auto& t) { t.OnConnectedToMaster(); }); };
    Enqueue(std::move(item));
    return true;
  }
  local_.actorNumber = -1;
  state_ = ClientState::ConnectingToMaster;
  if (!transport_) {
    base::Log::Warning("[RealtimeClient] no transport to the service: cannot connect");
    Incoming item;
    // The attempt counts as started, so the failure arrives as a callback like other connection
    // failures. The state is set back first, which lets a target call ConnectUsingSettings again
    // from OnDisconnected.
    item.local = [this] {
      state_ = ClientState::Disconnected;
      ForEachTarget([](auto& t) { t.OnDisconnected(DisconnectCause::ConnectFailed); });
    };
    Enqueue(std::move(item));
    return true;
  }
  channel_ = transport_->Open();
  // With no timeout set, the channel keeps the one it was opened with.
  if (silenceTimeoutMs_ > 0) channel_->SetSilenceTimeout(silenceTimeoutMs_);
  proto::Hello hello;
  hello.appId = settings_.appId;
  hello.gameVersion = settings_.gameVersion;
  hello.region = settings_.fixedRegion;
  hello.nickName = local_.nickName;
  hello.userId = local_.userId;
  hello.properties = local_.customProperties;
  // Sent without waiting for the channel's Opened event, which Service() skips. The client stays
  // in ConnectingToMaster until kWelcome arrives.
  SendToService(proto::kHello, proto::Encode(hello));
  channel_->Flush();
  return true;
}

void RealtimeClient::SetSilenceTimeout(std::int64_t ms) {
  // Negative values become 0. The value is remembered for later connections as well as applied to
  // an open channel.
  silenceTimeoutMs_ = ms > 0 ? ms : 0;
  if (channel_) channel_->SetSilenceTimeout(silenceTimeoutMs_);
}

// Clears what belongs to one session and leaves the nickname, user id and player properties for
// the next. It does not touch state_, the channel or the queue, so callers handle those
// themselves.
void RealtimeClient::ResetSession() {
  room_ = Room{};
  pendingOp_ = 0;
  holding_ = false;
  region_.clear();
  statsRooms_ = statsPlayersInRooms_ = statsPlayers_ = 0;
  local_.isMasterClient = offlineMode_;
  local_.actorNumber = offlineMode_ ? 1 : -1;
}

void RealtimeClient::Disconnect() {
  if (state_ == ClientState::Disconnected) return;
  // Taken before the state changes, because it decides whether OnLeftRoom precedes OnDisconnected.
  const bool wasInRoom = state_ == ClientState::Joined || state_ == ClientState::Leaving;
  if (channel_) {
    channel_->Close();
    channel_.reset();
  }
  state_ = ClientState::Disconnected;
  connectedOffline_ = false;
  // Frames and results of the old session must not be dispatched any more. The clear comes before
  // the two callbacks below are queued, or it would remove them too.
  incoming_.clear();
  ResetSession();
  if (wasInRoom) {
    Incoming left;
    left.local = [this] { ForEachTarget([](auto& t) { t.OnLeftRoom(); }); };
    Enqueue(std::move(left));
  }
  Incoming gone;
  gone.local = [this] {
    ForEachTarget([](auto& t) { t.OnDisconnected(DisconnectCause::ClientRequested); });
  };
  Enqueue(std::move(gone));
}

// Unlike Disconnect, this calls the targets directly, as it runs from within dispatch. The
// channel, state and session are reset first, so targets see a disconnected client and not a
// half-closed one.
void RealtimeClient::LoseConnection(DisconnectCause cause) {
  const bool wasInRoom = state_ == ClientState::Joined || state_ == ClientState::Leaving;
  base::Log::Debugf("[RealtimeClient] disconnected: {}", DisconnectCauseName(cause));
  if (channel_) {
    channel_->Close();
    channel_.reset();
  }
  state_ = ClientState::Disconnected;
  incoming_.clear();
  ResetSession();
  if (wasInRoom) ForEachTarget([](auto& t) { t.OnLeftRoom(); });
  ForEachTarget([cause](auto& t) { t.OnDisconnected(cause); });
}

// Without a channel, as in offline mode, the message is silently dropped.
void RealtimeClient::SendToService(std::uint16_t type, std::vector<std::uint8_t> payload) {
  if (channel_) channel_->Send(net::Frame{net::kRealtimeServiceId, type, std::move(payload)});
}

// ---- local player ----

void RealtimeClient::SetNickName(const std::string& nickName) {
  local_.nickName = nickName.substr(0, proto::kMaxNameLength);
  if (InRoom()) {
    // The player list holds its own copy of the local player, so the name has to be changed there
    // as well as in local_.
    if (auto it = room_.players.find(local_.actorNumber); it != room_.players.end()) {
      it->second.nickName = local_.nickName;
    }
  }
  if (channel_)
    SendToService(proto::kSetNickName, proto::Encode(proto::SetNickName{local_.nickName}));
}

// No message goes out here: the service receives the user id in the Hello, so a change made while
// connected reaches it with the next connection.
void RealtimeClient::SetUserId(const std::string& userId) {
  local_.userId = userId.substr(0, proto::kMaxNameLength);
}

// Merges the given properties into the existing ones. An entry that is out of range is skipped on
// its own and the rest still apply.
void RealtimeClient::SetLocalPlayerProperties(const PlayerProperties& properties) {
  for (const auto& [k, v] : properties) {
    if (k.empty() || k.size() > proto::kMaxKeyLength || v.size() > proto::kMaxTextValueLength) {
      base::Log::Warningf("[RealtimeClient] player property '{}' out of range; ignored", k);
      continue;
    }
    // The count limit applies to new keys alone, so existing properties can still be changed when
    // the set is full.
    if (!local_.customProperties.contains(k) &&
        local_.customProperties.size() >= proto::kMaxProperties) {
      base::Log::Warning("[RealtimeClient] too many player properties; ignored");
      continue;
    }
    local_.customProperties[k] = v;
  }
  if (InRoom()) {
    if (auto it = room_.players.find(local_.actorNumber); it != room_.players.end()) {
      it->second.customProperties = local_.customProperties;
    }
  }
  if (channel_) {
    // Sends the whole merged set, not just the keys that changed.
    SendToService(proto::kSetPlayerProperties,
                  proto::Encode(proto::SetPlayerProperties{local_.customProperties}));
  }
}

// ---- matchmaking ----

bool RealtimeClient::RefuseOperation(int op, int code) {
  base::Log::Warningf("[RealtimeClient] {} refused: {}", OpName(op), ErrorCode::Message(code));
  Incoming item;
  item.local = [this, op, code] {
    const std::string message = ErrorCode::Message(code);
    ForEachTarget([&](auto& t) {
      if (op == proto::kOpCreate)
        t.OnCreateRoomFailed(code, message);
      else if (op == proto::kOpJoin)
        t.OnJoinRoomFailed(code, message);
      else
        t.OnJoinRandomFailed(code, message);
    });
  };
  Enqueue(std::move(item));
  return false;
}

void RealtimeClient::EnterOfflineRoom(const std::string& name, const RoomOptions& options,
                                      bool created) {
  room_ = Room{};
  room_.name = name;
  room_.maxPlayers = options.maxPlayers;
  room_.isVisible = options.isVisible;
  room_.isOpen = options.isOpen;
  room_.publishUserId = options.publishUserId;
  room_.playerTtl = options.playerTtl;
  room_.emptyRoomTtl = options.emptyRoomTtl;
  room_.customProperties = options.customRoomProperties;
  room_.propertiesListedInLobby = options.customRoomPropertiesForLobby;
  room_.expectedUsers = options.expectedUsers;
  room_.masterClientId = 1;
  // local_ is completed before it is copied into the player list, otherwise the room's entry would
  // carry an old actor number or master flag.
  local_.actorNumber = 1;
  local_.isMasterClient = true;
  local_.isLocal = true;
  room_.players[1] = local_;
  // The client counts as joined on return, while the callbacks follow in Service(), with
  // OnCreatedRoom before OnJoinedRoom.
  state_ = ClientState::Joined;
  Incoming item;
  item.local = [this, created] {
    if (created) ForEachTarget([](auto& t) { t.OnCreatedRoom(); });
    ForEachTarget([](auto& t) { t.OnJoinedRoom(); });
  };
  Enqueue(std::move(item));
}

bool RealtimeClient::JoinRandomRoom(const std::string& sqlLobbyFilter,
                                    std::uint8_t expectedMaxPlayers, MatchmakingMode mode,
                                    const TypedLobby& lobby) {
  // Without a connection the call just returns false, with no callback. In a later state that is
  // not ready, such as Joining, it returns false and also queues OnJoinRandomFailed.
  if (state_ == ClientState::Disconnected || state_ == ClientState::ConnectingToMaster) {
    base::Log::Warning("[RealtimeClient] JoinRandomRoom while not connected");
    return false;
  }
  if (state_ != ClientState::ConnectedToMaster)
    return RefuseOperation(proto::kOpJoinRandom, ErrorCode::NotAllowed);
  // Offline there is nothing to search, so the filter, mode and lobby are ignored and a room is
  // entered at once.
  if (offlineMode_) {
    RoomOptions options;
    options.maxPlayers = expectedMaxPlayers;
    EnterOfflineRoom("OfflineRoom", options, false);
    return true;
  }
  if (sqlLobbyFilter.size() > proto::kMaxFilterLength ||
      lobby.name.size() > proto::kMaxNameLength) {
    return RefuseOperation(proto::kOpJoinRandom, ErrorCode::InvalidArguments);
  }
  SendToService(proto::kJoinRandom,
                proto::Encode(proto::JoinRandom{sqlLobbyFilter, expectedMaxPlayers, mode, lobby}));
  // Joining blocks further operations until kJoined or kOperationFailed arrives. pendingOp_
  // records which operation is waiting, so the answer can be matched to it.
  state_ = ClientState::Joining;
  pendingOp_ = proto::kOpJoinRandom;
  return true;
}

bool RealtimeClient::CreateRoom(const std::string& roomName, const RoomOptions& options,
                                const TypedLobby& lobby) {
  if (state_ == ClientState::Disconnected || state_ == ClientState::ConnectingToMaster) {
    base::Log::Warning("[RealtimeClient] CreateRoom while not connected");
    return false;
  }
  if (state_ != ClientState::ConnectedToMaster)
    return RefuseOperation(proto::kOpCreate, ErrorCode::NotAllowed);
  // The checks accumulate in one flag, and any failure leads to a single InvalidArguments refusal
  // before anything is sent. They come ahead of the offline branch, so offline rooms obey the same
  // limits.
  bool valid = !roomName.empty() && roomName.size() <= proto::kMaxNameLength &&
               lobby.name.size() <= proto::kMaxNameLength && options.playerTtl >= 0 &&
               options.emptyRoomTtl >= 0 &&
               options.customRoomProperties.size() <= proto::kMaxProperties &&
               options.customRoomPropertiesForLobby.size() <= proto::kMaxProperties;
  for (const auto& [k, v] : options.customRoomProperties) {
    // A property that is not text yields a null pointer here and has no length to check.
    const auto* text = std::get_if<std::string>(&v);
    valid = valid && !k.empty() && k.size() <= proto::kMaxKeyLength &&
            (!text || text->size() <= proto::kMaxTextValueLength);
  }
  for (const auto& k : options.customRoomPropertiesForLobby) {
    valid = valid && !k.empty() && k.size() <= proto::kMaxKeyLength;
  }
  valid = valid && options.expectedUsers.size() <= proto::kMaxExpectedUsers;
  for (const auto& id : options.expectedUsers)
    valid = valid && !id.empty() && id.size() <= proto::kMaxNameLength;
  if (!valid) return RefuseOperation(proto::kOpCreate, ErrorCode::InvalidArguments);
  if (offlineMode_) {
    EnterOfflineRoom(roomName, options, true);
    return true;
  }
  SendToService(proto::kCreateRoom, proto::Encode(proto::CreateRoom{roomName, options, lobby}));
  // Kept because room_ is replaced by the service's room on kJoined; the expected users are then
  // filled in from this list.
  createdExpectedUsers_ = options.expectedUsers;
  state_ = ClientState::Joining;
  pendingOp_ = proto::kOpCreate;
  return true;
}

bool RealtimeClient::JoinRoom(const std::string& roomName) {
  if (state_ == ClientState::Disconnected || state_ == ClientState::ConnectingToMaster) {
    base::Log::Warning("[RealtimeClient] JoinRoom while not connected");
    return false;
  }
  if (state_ != ClientState::ConnectedToMaster)
    return RefuseOperation(proto::kOpJoin, ErrorCode::NotAllowed);
  // CreateRoom refuses such names too, so the answer is that the room does not exist, given
  // without asking the service.
  if (roomName.empty() || roomName.size() > proto::kMaxNameLength) {
    return RefuseOperation(proto::kOpJoin, ErrorCode::DoesNotExist);
  }
  // Offline, any name within the limits succeeds, giving a fresh room for one player.
  if (offlineMode_) {
    RoomOptions options;
    options.maxPlayers = 1;
    EnterOfflineRoom(roomName, options, false);
    return true;
  }
  SendToService(proto::kJoinRoom, proto::Encode(proto::JoinRoom{roomName}));
  state_ = ClientState::Joining;
  pendingOp_ = proto::kOpJoin;
  return true;
}

// Leaves state_ alone, so the client stays in its room while waiting. A false return brings no
// callback; otherwise the answer comes through kOlderRoom.
bool RealtimeClient::FindOlderRoom(const std::string& sqlLobbyFilter,
                                   std::uint8_t expectedMaxPlayers, const TypedLobby& lobby) {
  if (offlineMode_ || state_ != ClientState::Joined) return false;
  if (sqlLobbyFilter.size() > proto::kMaxFilterLength ||
      lobby.name.size() > proto::kMaxNameLength) {
    return false;
  }
  SendToService(proto::kFindOlderRoom,
                proto::Encode(proto::FindOlderRoom{sqlLobbyFilter, expectedMaxPlayers, lobby}));
  return true;
}

bool RealtimeClient::LeaveRoom(bool becomeInactive) {
  if (state_ != ClientState::Joined) return false;
  if (offlineMode_) {
    // Offline the room is gone at once and becomeInactive has no effect. Online, room_ is kept
    // until kLeft confirms the departure.
    room_ = Room{};
    state_ = ClientState::ConnectedToMaster;
    Incoming item;
    item.local = [this] {
      ForEachTarget([](auto& t) { t.OnLeftRoom(); });
      ForEachTarget([](auto& t) { t.OnConnectedToMaster(); });
    };
    Enqueue(std::move(item));
    return true;
  }
  SendToService(proto::kLeaveRoom, proto::Encode(proto::LeaveRoom{becomeInactive}));
  state_ = ClientState::Leaving;
  return true;
}

bool RealtimeClient::SetRoomVisible(bool visible) {
  if (!InRoom() || !IsMasterClient()) return false;
  // Applied locally without waiting for the service; a later kRoomFlags message overwrites both
  // flags.
  room_.isVisible = visible;
  if (!offlineMode_) {
    // The message holds two pairs, visible then open, each led by whether that flag is to change.
    // Here the open pair is marked unchanged, so its value is a placeholder.
    SendToService(proto::kSetRoomFlags,
                  proto::Encode(proto::SetRoomFlags{true, visible, false, true}));
  }
  return true;
}

bool RealtimeClient::SetRoomOpen(bool open) {
  if (!InRoom() || !IsMasterClient()) return false;
  room_.isOpen = open;
  if (!offlineMode_) {
    SendToService(proto::kSetRoomFlags,
                  proto::Encode(proto::SetRoomFlags{false, true, true, open}));
  }
  return true;
}

bool RealtimeClient::SetExpectedUsers(const std::vector<std::string>& userIds) {
  if (!InRoom() || !IsMasterClient()) return false;
  if (userIds.size() > proto::kMaxExpectedUsers) return false;
  for (const auto& id : userIds)
    if (id.empty() || id.size() > proto::kMaxNameLength) return false;
  // Replaces the whole list, so an empty one clears it. Nothing has changed if one of the checks
  // above failed.
  room_.expectedUsers = userIds;
  if (!offlineMode_)
    SendToService(proto::kSetExpectedUsers, proto::Encode(proto::SetExpectedUsers{userIds}));
  return true;
}

// ---- events ----

bool RealtimeClient::EncodeContent(const std::any& content, std::vector<std::uint8_t>& out) const {
  net::WireWriter w(out);
  if (!content.has_value()) {
    w.U8(proto::kContentNone);
  } else if (const auto* b = std::any_cast<bool>(&content)) {
    w.U8(proto::kContentBool);
    w.Bool(*b);
  } else if (const auto* i = std::any_cast<std::int32_t>(&content)) {
    w.U8(proto::kContentInt);
    w.I32(*i);
  } else if (const auto* s = std::any_cast<std::string>(&content)) {
    // The tag byte shares the kMaxContentBytes budget, hence the smaller limit. Checking before
    // the first write means a refused text adds nothing to out.
    if (s->size() > proto::kMaxContentBytes - 3) return false;
    w.U8(proto::kContentText);
    w.Text(*s);
  } else {
    const std::type_index type(content.type());
    auto it = std::find_if(customTypes_.begin(), customTypes_.end(),
                           [&](const CustomType& t) { return t.type == type; });
    if (it == customTypes_.end()) {
      base::Log::Warningf("[RealtimeClient] event content of unregistered type {}",
                          content.type().name());
      return false;
    }
    // Serialized into a separate buffer, so a serializer that fails or writes too much leaves no
    // partial content in out.
    std::vector<std::uint8_t> bytes;
    if (!it->serialize(content, bytes) || bytes.size() > proto::kMaxContentBytes - 4) {
      base::Log::Warningf("[RealtimeClient] custom type {} could not be written", it->code);
      return false;
    }
    w.U8(proto::kContentCustom);
    w.U8(it->code);
    w.Bytes(bytes);
  }
  return true;
}

// An empty optional means unreadable content, while an optional holding an empty value is a valid
// event without content.
std::optional<std::any> RealtimeClient::DecodeContent(std::span<const std::uint8_t> bytes) const {
  net::WireReader r(bytes);
  std::any value;
  switch (r.U8()) {
    case proto::kContentNone:
      break;
    case proto::kContentBool:
      value = r.Bool();
      break;
    case proto::kContentInt:
      value = r.I32();
      break;
    case proto::kContentText:
      value = r.Text();
      break;
    case proto::kContentCustom: {
      const std::uint8_t code = r.U8();
      const std::vector<std::uint8_t> payload = r.Bytes();
      // Checked before the deserializer is called, so it does not see a payload from content that
      // was not read cleanly to its end.
      if (!r.Done()) return std::nullopt;
      auto it = std::find_if(customTypes_.begin(), customTypes_.end(),
                             [&](const CustomType& t) { return t.code == code; });
      if (it == customTypes_.end()) return std::nullopt;
      std::optional<std::any> decoded = it->deserialize(payload);
      // An empty value from a deserializer counts as a failure, as it would otherwise look like
      // kContentNone.
      if (!decoded || !decoded->has_value()) return std::nullopt;
      return decoded;
    }
    default:
      return std::nullopt;
  }
  if (!r.Done()) return std::nullopt;
  return value;
}

bool RealtimeClient::RaiseEvent(std::uint8_t eventCode, const std::any& content,
                                const RaiseEventOptions& raiseOptions,
                                const SendOptions& sendOptions) {
  // Offline the event is accepted and dropped: its code and content are not checked and local
  // listeners are not called.
  if (offlineMode_ && connectedOffline_) return true;
  if (state_ != ClientState::Joined) return false;
  if (eventCode >= kFirstServiceEventCode) {
    base::Log::Warningf("[RealtimeClient] event code {} belongs to the service", eventCode);
    return false;
  }
  proto::RaiseEvent m;
  m.code = eventCode;
  m.receivers = raiseOptions.receivers;
  m.reliable = sendOptions.reliability;
  if (!EncodeContent(content, m.content)) return false;
  SendToService(proto::kRaiseEvent, proto::Encode(m));
  return true;
}

void RealtimeClient::DeliverEvent(const EventData& event) {
  // The copy lets a handler add or remove listeners. One removed during delivery still gets this
  // event; one added gets the next.
  const std::vector<ListenerEntry> snapshot = listeners_;
  for (const auto& l : snapshot) (*l.handler)(event);
}

// ---- scenes ----

void RealtimeClient::LoadLevel(const std::string& sceneName) {
  if (sceneName.empty()) return;
  // Just the master, with scene sync on, announces the scene. The announcement is sent before the
  // load starts, and the load goes ahead for any caller.
  if (!offlineMode_ && InRoom() && autoSyncScene_ && IsMasterClient()) {
    SendToService(proto::kSetScene, proto::Encode(proto::SetScene{sceneName}));
  }
  StartSceneLoad(sceneName);
}

void RealtimeClient::StartSceneLoad(const std::string& sceneName) {
  if (sceneLoader_.loadScene) sceneLoader_.loadScene(sceneName);
  // Starts a hold: Service() leaves later items queued until the new scene is ready to receive
  // them. Without a readiness check there is nothing to wait for.
  if (sceneLoader_.isSceneReady) {
    holding_ = true;
    holdStartedMs_ = clock_();
  }
}

// ---- service loop ----

bool RealtimeClient::SendAllOutgoingCommands() {
  if (!channel_) return false;
  channel_->Flush();
  return true;
}

// Reads the channel, dispatches items from earlier rounds, then flushes. For example, when round_
// goes from 5 to 6, frames read now are stamped 5 and run in this pass, while items queued by
// callbacks are stamped 6 and stop the loop. That keeps callbacks which start new operations from
// looping forever.
void RealtimeClient::Service() {
  ++round_;
  if (channel_) {
    net::ChannelEvent e;
    while (channel_ && channel_->Poll(e)) {
      if (e.kind == net::ChannelEvent::Kind::Opened) continue;
      Incoming item;
      item.round = round_ - 1;
      if (e.kind == net::ChannelEvent::Kind::Frame) {
        item.kind = Incoming::Kind::Frame;
        item.frame = std::move(e.frame);
      } else {
        // The close goes through the queue as well, so frames that arrived before it are
        // dispatched first.
        item.kind = Incoming::Kind::Closed;
        item.closed = std::move(e);
      }
      const bool closed = item.kind == Incoming::Kind::Closed;
      incoming_.push_back(std::move(item));
      if (closed) break;
    }
  }
  while (!incoming_.empty() && incoming_.front().round < round_) {
    // Tested before each item, because an item may itself start a scene load that must hold back
    // those after it. The channel is still read during a hold; only dispatch pauses.
    if (holding_) {
      const bool ready = !sceneLoader_.isSceneReady || sceneLoader_.isSceneReady();
      // Once kSceneHoldLimitMs has passed, the hold is given up with a warning, so a scene that
      // never becomes ready cannot block the queue for good.
      if (!ready && clock_() - holdStartedMs_ < kSceneHoldLimitMs) break;
      if (!ready) base::Log::Warning("[RealtimeClient] the new scene never reported ready");
      holding_ = false;
    }
    // Taken out before it runs, because a callback may call Disconnect, which clears the queue
    // while DispatchFrame is still reading the frame.
    Incoming item = std::move(incoming_.front());
    incoming_.pop_front();
    Dispatch(item);
  }
  // The loop tests the hold only when an item is waiting, so an empty queue needs its own check to
  // end it.
  if (holding_ && incoming_.empty() && sceneLoader_.isSceneReady && sceneLoader_.isSceneReady()) {
    holding_ = false;
  }
  // Sends what the callbacks produced in this same pass. The channel is tested again because one
  // of them may have disconnected.
  if (channel_) channel_->Flush();
}

void RealtimeClient::Dispatch(Incoming& item) {
  switch (item.kind) {
    case Incoming::Kind::Local:
      if (item.local) item.local();
      return;
    case Incoming::Kind::Closed:
      if (channel_) LoseConnection(CauseOf(item.closed));
      return;
    case Incoming::Kind::Frame:
      DispatchFrame(item.frame);
      return;
  }
}

// Keeps the three records of the master in step: the room's id, the flag of each listed player and
// the flag in local_. The player list and the local actor number must be up to date before the
// call.
void RealtimeClient::ApplyMaster(std::int32_t masterActor) {
  room_.masterClientId = masterActor;
  for (auto& [actor, p] : room_.players) p.isMasterClient = actor == masterActor;
  local_.isMasterClient = local_.actorNumber == masterActor;
}

// A message that decodes but does not fit the current state is ignored, since a late answer is
// normal. One that cannot be decoded, or whose type is unknown, clears ok and ends the connection.
// State is updated before the callbacks, so targets can start the next operation from inside them.
void RealtimeClient::DispatchFrame(const net::Frame& frame) {
  if (frame.service != net::kRealtimeServiceId) return;  // another service's, on a shared link
  const std::span<const std::uint8_t> payload(frame.payload);
  bool ok = true;
  switch (frame.type) {
    case proto::kWelcome: {
      proto::Welcome m;
      ok = proto::Decode(payload, m);
      if (ok && state_ == ClientState::ConnectingToMaster) {
        region_ = m.region;
        state_ = ClientState::ConnectedToMaster;
        ForEachTarget([](auto& t) { t.OnConnectedToMaster(); });
      }
      break;
    }
    case proto::kRefused: {
      proto::Refused m;
      ok = proto::Decode(payload, m);
      if (!ok) break;
      LoseConnection(m.cause);
      // Returns at once because the connection has already been closed with the service's own
      // cause.
      return;
    }
    case proto::kStats: {
      proto::Stats m;
      ok = proto::Decode(payload, m);
      if (ok) {
        statsRooms_ = m.rooms;
        statsPlayersInRooms_ = m.playersInRooms;
        statsPlayers_ = m.players;
      }
      break;
    }
    case proto::kCreated:
      ok = payload.empty();
      // The state stays Joining here; kJoined completes the entry into the room.
      if (ok && state_ == ClientState::Joining && pendingOp_ == proto::kOpCreate) {
        ForEachTarget([](auto& t) { t.OnCreatedRoom(); });
      }
      break;
    case proto::kJoined: {
      proto::Joined m;
      ok = proto::Decode(payload, m);
      if (!ok || state_ != ClientState::Joining) break;
      room_ = std::move(m.room);
      // Has to happen after room_ is replaced and before pendingOp_ is cleared, as it depends on
      // both.
      if (pendingOp_ == proto::kOpCreate) room_.expectedUsers = std::move(createdExpectedUsers_);
      local_.actorNumber = m.localActor;
      for (auto& [actor, p] : room_.players) p.isLocal = actor == m.localActor;
      // The own entry takes the locally known user id, and is created if the service's list lacks
      // it.
      room_.players[m.localActor].userId = local_.userId;
      ApplyMaster(room_.masterClientId);
      state_ = ClientState::Joined;
      pendingOp_ = 0;
      ForEachTarget([](auto& t) { t.OnJoinedRoom(); });
      // A target may have left or disconnected in OnJoinedRoom, so the state is tested again
      // before following the master's scene.
      if (state_ == ClientState::Joined && autoSyncScene_ && !m.scene.empty() &&
          !IsMasterClient()) {
        StartSceneLoad(m.scene);
      }
      break;
    }
    case proto::kOperationFailed: {
      proto::OperationFailed m;
      ok = proto::Decode(payload, m);
      // A failure for an operation other than the pending one is ignored.
      if (!ok || state_ != ClientState::Joining || pendingOp_ != m.op) break;
      // Back to ready before the callbacks, so a target can, for instance, call CreateRoom from
      // OnJoinRandomFailed.
      state_ = ClientState::ConnectedToMaster;
      pendingOp_ = 0;
      ForEachTarget([&](auto& t) {
        if (m.op == proto::kOpCreate)
          t.OnCreateRoomFailed(m.code, m.message);
        else if (m.op == proto::kOpJoin)
          t.OnJoinRoomFailed(m.code, m.message);
        else
          t.OnJoinRandomFailed(m.code, m.message);
      });
      break;
    }
    case proto::kLeft:
      ok = payload.empty();
      if (ok && state_ == ClientState::Leaving) {
        room_ = Room{};
        local_.actorNumber = -1;
        local_.isMasterClient = false;
        state_ = ClientState::ConnectedToMaster;
        ForEachTarget([](auto& t) { t.OnLeftRoom(); });
        // If a target already started another join or disconnected in OnLeftRoom, announcing a
        // ready master connection would be wrong.
        if (state_ == ClientState::ConnectedToMaster) {
          ForEachTarget([](auto& t) { t.OnConnectedToMaster(); });
        }
      }
      break;
    case proto::kPlayerEntered: {
      proto::PlayerEntered m;
      ok = proto::Decode(payload, m);
      if (!ok || state_ != ClientState::Joined) break;
      // The master flag is derived from the room's current master before the player is stored and
      // reported.
      m.player.isMasterClient = m.player.actorNumber == room_.masterClientId;
      room_.players[m.player.actorNumber] = m.player;
      ForEachTarget([&](auto& t) { t.OnPlayerEnteredRoom(m.player); });
      break;
    }
    case proto::kPlayerLeft: {
      proto::PlayerLeft m;
      ok = proto::Decode(payload, m);
      if (!ok || state_ != ClientState::Joined) break;
      auto it = room_.players.find(m.actor);
      if (it == room_.players.end()) break;
      // Copied before the erase, since the callback needs the player after the entry is gone.
      Player gone = it->second;
      room_.players.erase(it);
      ApplyMaster(m.masterClientId);
      // The room already has its new master at this point, so a departing master is reported
      // without the flag.
      gone.isMasterClient = false;
      ForEachTarget([&](auto& t) { t.OnPlayerLeftRoom(gone); });
      break;
    }
    case proto::kPlayerChanged: {
      proto::PlayerChanged m;
      ok = proto::Decode(payload, m);
      if (!ok || state_ != ClientState::Joined) break;
      if (auto it = room_.players.find(m.player.actorNumber); it != room_.players.end()) {
        // Only the name and properties are taken over; the entry keeps its local and master flags.
        // No callback announces the change.
        it->second.nickName = m.player.nickName;
        it->second.customProperties = m.player.customProperties;
      }
      break;
    }
    case proto::kRoomFlags: {
      proto::RoomFlags m;
      ok = proto::Decode(payload, m);
      if (ok && state_ == ClientState::Joined) {
        room_.isVisible = m.visible;
        room_.isOpen = m.open;
      }
      break;
    }
    case proto::kEvent: {
      proto::Event m;
      ok = proto::Decode(payload, m);
      if (!ok || state_ != ClientState::Joined) break;
      std::optional<std::any> content = DecodeContent(m.content);
      // Unreadable content, such as a custom type not registered here, costs just this event. The
      // frame itself was well formed, so the connection stays open.
      if (!content) {
        base::Log::Warningf("[RealtimeClient] event {} from actor {}: unreadable content; dropped",
                            m.code, m.sender);
        break;
      }
      DeliverEvent(EventData{m.code, std::move(*content), m.sender});
      break;
    }
    case proto::kOlderRoom: {
      proto::OlderRoom m;
      ok = proto::Decode(payload, m);
      if (ok && state_ == ClientState::Joined) {
        ForEachTarget([&](auto& t) { t.OnOlderRoomFound(m.name); });
      }
      break;
    }
    case proto::kSceneChanged: {
      proto::SceneChanged m;
      ok = proto::Decode(payload, m);
      // Loads directly and not through LoadLevel, so following a scene change never sends one back
      // to the service.
      if (ok && state_ == ClientState::Joined && autoSyncScene_) StartSceneLoad(m.scene);
      break;
    }
    default:
      ok = false;
      break;
  }
  if (!ok) {
    base::Log::Warningf("[RealtimeClient] malformed message {} from the service; closing",
                        frame.type);
    LoseConnection(DisconnectCause::ServerClosed);
  }
}

}  // namespace hosted::realtime

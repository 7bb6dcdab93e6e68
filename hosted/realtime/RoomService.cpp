/*
 * Keeps all rooms in memory and moves connections in and out of them. OnFrame gives each
 * connection a Session, whose hello places it in the Namespace of its app, version and region;
 * later frames go to one handler per type. A handler returns false for a payload that doesn't
 * decode, while a request that is merely refused gets true and, where the client waits for an
 * outcome, a reply. Entering goes through Enter and leaving through RemoveFromRoom, which keep the
 * member counts, the master and the index of joinable rooms in step. Tick drives the timers that
 * drop inactive members and empty rooms.
 */
#include "hosted/realtime/RoomService.h"

#include <algorithm>
#include <limits>

#include "base/Log.h"
#include "hosted/realtime/LobbyFilter.h"
#include "hosted/realtime/RoomProtocol.h"

namespace hosted::realtime {

namespace proto = protocol;

// A player's place in one room. It can outlive the connection: while inactive it keeps its actor
// number and its slot until inactiveUntilMs, which has no meaning for an active member.
struct RoomService::Member {
  std::int32_t actor = 0;
  net::ConnectionId connection = 0;  // 0 while inactive
  bool active = true;
  std::int64_t inactiveUntilMs = 0;
  std::string nickName;
  std::string userId;
  PlayerProperties properties;
};

// A room, owned by the rooms map of its namespace. Sessions, the joinable index and roomsBySeq_
// hold plain pointers to it, so it may only be destroyed through RemoveRoom and once no active
// member is left.
struct RoomService::ServiceRoom {
  Namespace* space = nullptr;
  std::string name;
  RoomOptions options;
  TypedLobby lobby;
  // Also the room's identity in the timer queue, where an entry may outlast the room.
  std::uint64_t seq = 0;  // creation order
  net::ConnectionId creator = 0;
  // Kept apart from the creator's connection, so that the same user can return to an invisible
  // room over a new one.
  std::string creatorUserId;
  std::map<std::int32_t, Member> members;
  // Changed only in Enter and RemoveFromRoom, together with the namespace's playersInRooms.
  int active = 0;  // members with a connection
  std::int32_t nextActor = 1;
  std::int32_t master = 0;
  std::string scene;
  std::int64_t emptySinceMs = -1;  // -1 while someone is active
  // An entry on the queue with any other due time is out of date and gets skipped; -1 means none
  // is awaited.
  std::int64_t scheduledMs = -1;   // due time of this room's entry on the timer queue

  int ActiveCount() const { return active; }
  // Governs random joins only. A join by name checks its conditions one by one, to name the reason
  // for a refusal.
  bool Joinable() const { return options.isVisible && options.isOpen && HasFreeSlot(); }
  // Whether a user may join this room by name.
  bool Admits(const std::string& userId) const {
    if (options.isVisible) return true;
    // Without this line a room whose creator gave no user id would admit everyone else without
    // one, as two empty ids compare equal.
    if (userId.empty()) return false;
    return userId == creatorUserId ||
           std::find(options.expectedUsers.begin(), options.expectedUsers.end(), userId) !=
               options.expectedUsers.end();
  }
  // A maxPlayers of 0 means no limit. Inactive members count as well: with a limit of 4, three
  // active and one inactive member fill the room until the inactive one expires.
  bool HasFreeSlot() const {
    return options.maxPlayers == 0 || members.size() < options.maxPlayers;
  }
  // The counter only goes up, so a number is not given out twice in a room, even after its holder
  // has left. At 222 the loop steps to 223, which is returned, and 224 is kept for the next call.
  std::int32_t TakeActorNumber() {
    // 0, 222 and 999 mean "nobody", the second local player and the bot in the game.
    while (nextActor == 0 || nextActor == 222 || nextActor == 999) ++nextActor;
    return nextActor++;
  }
};

// What the service knows of one connection. The name, user id and properties belong to the session
// and are copied into a Member on each entry; room and actor are set and cleared together.
struct RoomService::Session {
  net::ConnectionId connection = 0;
  bool welcomed = false;
  Namespace* space = nullptr;
  std::string nickName;
  std::string userId;
  PlayerProperties properties;
  ServiceRoom* room = nullptr;
  std::int32_t actor = 0;
  std::size_t roomsCreated = 0;  // rooms this connection created that still exist
};

// Rooms and players of one combination of app, version and region. Lookups go through the
// session's own namespace, so players in different ones don't meet.
struct RoomService::Namespace {
  std::string key;
  std::string appId, gameVersion, region;
  std::map<std::string, std::unique_ptr<ServiceRoom>> rooms;
  // Rooms a random join may pick, in creation order.
  std::map<std::uint64_t, ServiceRoom*> joinable;
  // Counts welcomed sessions, each of which holds a plain pointer to this object; it must not be
  // freed before this reaches 0.
  int sessions = 0;
  int playersInRooms = 0;

  // Has to follow each change to the flags or members of a room. Repeating it does no harm:
  // emplace leaves an existing entry alone and erase ignores a missing one.
  void UpdateJoinable(ServiceRoom& room) {
    if (room.Joinable())
      joinable.emplace(room.seq, &room);
    else
      joinable.erase(room.seq);
  }
};

RoomService::RoomService(RoomServiceSettings settings) : settings_(std::move(settings)) {}
// Defined here, where the nested types are complete, because destroying their unique_ptrs needs
// the full definitions.
RoomService::~RoomService() = default;

std::size_t RoomService::RoomCount() const {
  return roomCount_;
}

// Lists the members of a room, inactive ones included, or nothing if the namespace or room is
// unknown. The region has to be the real name: an empty one is not replaced by the default as in
// HandleHello.
std::vector<RoomService::MemberInfo> RoomService::Members(const std::string& appId,
                                                          const std::string& gameVersion,
                                                          const std::string& region,
                                                          const std::string& room) const {
  std::vector<MemberInfo> out;
  auto it = namespaces_.find(appId + '\n' + gameVersion + '\n' + region);
  if (it == namespaces_.end()) return out;
  auto r = it->second->rooms.find(room);
  if (r == it->second->rooms.end()) return out;
  for (const auto& [actor, m] : r->second->members) out.push_back(MemberInfo{actor, m.active});
  return out;
}

bool RoomService::OnFrame(net::ConnectionId connection, std::uint16_t type,
                          std::span<const std::uint8_t> payload) {
  auto& slot = sessions_[connection];
  if (!slot) {
    slot = std::make_unique<Session>();
    slot->connection = connection;
  }
  Session& s = *slot;
  // Until the hello has succeeded s.space is null, and the handlers below use it without a check.
  if (!s.welcomed) return type == proto::kHello && HandleHello(s, payload);
  switch (type) {
    case proto::kCreateRoom:
      return HandleCreate(s, payload);
    case proto::kJoinRoom:
      return HandleJoin(s, payload);
    case proto::kJoinRandom:
      return HandleJoinRandom(s, payload);
    case proto::kLeaveRoom:
      return HandleLeave(s, payload);
    case proto::kRaiseEvent:
      return HandleRaise(s, payload);
    case proto::kSetNickName:
      return HandleNickName(s, payload);
    case proto::kSetPlayerProperties:
      return HandlePlayerProperties(s, payload);
    case proto::kSetRoomFlags:
      return HandleRoomFlags(s, payload);
    case proto::kSetScene:
      return HandleScene(s, payload);
    case proto::kSetExpectedUsers:
      return HandleExpectedUsers(s, payload);
    case proto::kFindOlderRoom:
      return HandleFindOlderRoom(s, payload);
    default:
      return false;  // a second hello, or a type this service does not know
  }
}

bool RoomService::HandleHello(Session& s, std::span<const std::uint8_t> payload) {
  proto::Hello m;
  if (!proto::Decode(payload, m)) return false;
  DisconnectCause refusal = DisconnectCause::None;
  // The default takes the same test as a region sent by the client, so it has to be listed in
  // settings_.regions as well.
  std::string region = m.region.empty() ? settings_.defaultRegion : m.region;
  // Tested first, so a client with both a wrong version and a wrong region is told about the
  // version.
  if (m.protocolVersion != proto::kProtocolVersion) {
    refusal = DisconnectCause::VersionMismatch;
  } else if (std::find(settings_.regions.begin(), settings_.regions.end(), region) ==
             settings_.regions.end()) {
    refusal = DisconnectCause::InvalidRegion;
  }
  if (refusal != DisconnectCause::None) {
    base::Log::Debugf("[RoomService] connection {} refused: {}", s.connection,
                      DisconnectCauseName(refusal));
    // Sent ahead of the close so that the client learns the cause. The frame itself was well
    // formed, hence the true below.
    Send(s.connection, proto::kRefused, proto::Encode(proto::Refused{refusal}));
    Close(s.connection, net::CloseReason::Kicked, DisconnectCauseName(refusal));
    return true;
  }
  // The key has to be built just as in Members: app "a", version "1" and region "eu" give the
  // three parts with a newline between them.
  const std::string key = m.appId + '\n' + m.gameVersion + '\n' + region;
  auto& space = namespaces_[key];
  if (!space) {
    space = std::make_unique<Namespace>();
    space->key = key;
    space->appId = m.appId;
    space->gameVersion = m.gameVersion;
    space->region = region;
  }
  s.welcomed = true;
  s.space = space.get();
  s.nickName = std::move(m.nickName);
  s.userId = std::move(m.userId);
  s.properties = std::move(m.properties);
  // Counted before SendStats, so the first numbers the client gets include itself.
  ++space->sessions;
  Send(s.connection, proto::kWelcome, proto::Encode(proto::Welcome{region}));
  SendStats(s);
  return true;
}

void RoomService::Fail(Session& s, std::uint8_t op, int code) {
  Send(s.connection, proto::kOperationFailed,
       proto::Encode(proto::OperationFailed{op, code, ErrorCode::Message(code)}));
}

// What other players may see of a member. The user id stays empty unless the room publishes ids.
Player RoomService::PublicView(const ServiceRoom& room, const Member& m) const {
  Player p;
  p.actorNumber = m.actor;
  p.nickName = m.nickName;
  if (room.options.publishUserId) p.userId = m.userId;
  p.customProperties = m.properties;
  p.isMasterClient = m.actor == room.master;
  return p;
}

// An exceptActor of 0 leaves nobody out, because TakeActorNumber doesn't hand out 0.
void RoomService::SendToActive(const ServiceRoom& room, std::uint16_t type,
                               const std::vector<std::uint8_t>& payload, std::int32_t exceptActor) {
  for (const auto& [actor, m] : room.members) {
    if (m.active && actor != exceptActor) Send(m.connection, type, payload);
  }
}

// Adds the session to the room and tells everyone. The caller has made sure that the session is in
// no room and that this one has a free slot. The others get PlayerEntered and the newcomer gets
// Joined before the joined event goes to all, so each client knows the actor by the time the event
// arrives.
void RoomService::Enter(Session& s, ServiceRoom& room) {
  Member m;
  m.actor = room.TakeActorNumber();
  m.connection = s.connection;
  m.nickName = s.nickName;
  m.userId = s.userId;
  m.properties = s.properties;
  // The master is 0 in a new room and in one that everybody had left, so the first to enter takes
  // the role.
  if (room.master == 0) room.master = m.actor;
  // Ends the countdown of an empty room. Its queued timer may still fire, but finds -1 and keeps
  // the room.
  room.emptySinceMs = -1;
  const std::int32_t actor = m.actor;
  // Moves from m, which is why the actor number was copied out first.
  room.members.emplace(actor, std::move(m));
  ++room.active;
  ++room.space->playersInRooms;
  room.space->UpdateJoinable(room);
  s.room = &room;
  s.actor = actor;
  // Members get their own silence limit; RemoveFromRoom sets it back to 0.
  SetIdleTimeout(s.connection, settings_.memberSilenceTimeoutMs);

  const Member& self = room.members.at(actor);
  SendToActive(room, proto::kPlayerEntered,
               proto::Encode(proto::PlayerEntered{PublicView(room, self)}), actor);
  proto::Joined joined;
  joined.room.name = room.name;
  joined.room.maxPlayers = room.options.maxPlayers;
  joined.room.isVisible = room.options.isVisible;
  joined.room.isOpen = room.options.isOpen;
  joined.room.publishUserId = room.options.publishUserId;
  joined.room.playerTtl = room.options.playerTtl;
  joined.room.emptyRoomTtl = room.options.emptyRoomTtl;
  joined.room.customProperties = room.options.customRoomProperties;
  joined.room.propertiesListedInLobby = room.options.customRoomPropertiesForLobby;
  joined.room.masterClientId = room.master;
  for (const auto& [a, member] : room.members) {
    // Inactive members are left out, although they still take up slots. The newcomer is already in
    // the map, as the Joined decoder requires.
    if (member.active) joined.room.players[a] = PublicView(room, member);
  }
  joined.localActor = actor;
  joined.scene = room.scene;
  Send(s.connection, proto::kJoined, proto::Encode(joined));
  // The single content byte 0 is kContentNone, an event without a value.
  SendToActive(room, proto::kEvent, proto::Encode(proto::Event{kEventActorJoined, actor, {0}}), 0);
}

// Each refusal comes before the room is stored, so a failed request leaves nothing to undo. The
// creator enters the new room at once.
bool RoomService::HandleCreate(Session& s, std::span<const std::uint8_t> payload) {
  proto::CreateRoom m;
  if (!proto::Decode(payload, m)) return false;
  if (s.room) {
    Fail(s, proto::kOpCreate, ErrorCode::NotAllowed);
    return true;
  }
  if (m.name.empty()) {
    Fail(s, proto::kOpCreate, ErrorCode::InvalidArguments);
    return true;
  }
  if (s.space->rooms.contains(m.name)) {
    Fail(s, proto::kOpCreate, ErrorCode::NameExists);
    return true;
  }
  // The first limit counts rooms that still exist: RemoveRoom gives the creator its place back.
  if (s.roomsCreated >= settings_.maxRoomsPerConnection ||
      s.space->rooms.size() >= settings_.maxRoomsPerNamespace) {
    base::Log::Warningf("[RoomService] connection {} may not create more rooms", s.connection);
    Fail(s, proto::kOpCreate, ErrorCode::NotAllowed);
    return true;
  }
  // A negative setting counts as 0, which allows no waiting time at all.
  const std::int32_t longest = std::max(settings_.maxRoomTtlMs, 0);
  if (m.options.playerTtl > longest || m.options.emptyRoomTtl > longest) {
    base::Log::Debugf("[RoomService] room '{}': time-to-live cut to {} ms", m.name, longest);
    // Times that are too long are cut, not refused. With a limit of 60000, a playerTtl of 90000
    // becomes 60000 and an emptyRoomTtl of 5000 stays.
    m.options.playerTtl = std::min(m.options.playerTtl, longest);
    m.options.emptyRoomTtl = std::min(m.options.emptyRoomTtl, longest);
  }
  auto& slot = s.space->rooms[m.name];
  slot = std::make_unique<ServiceRoom>();
  ServiceRoom& room = *slot;
  room.space = s.space;
  room.name = m.name;
  room.options = std::move(m.options);
  room.lobby = std::move(m.lobby);
  room.seq = nextRoomSeq_++;
  room.creator = s.connection;
  room.creatorUserId = s.userId;
  // This entry and the two counters below are undone in RemoveRoom; the joinable index is filled
  // by Enter.
  roomsBySeq_[room.seq] = &room;
  ++roomCount_;
  ++s.roomsCreated;
  base::Log::Debugf("[RoomService] room '{}' created", room.name);
  // Goes out before Enter sends Joined, so the client hears of the creation first.
  Send(s.connection, proto::kCreated, {});
  Enter(s, room);
  return true;
}

bool RoomService::HandleJoin(Session& s, std::span<const std::uint8_t> payload) {
  proto::JoinRoom m;
  if (!proto::Decode(payload, m)) return false;
  if (s.room) {
    Fail(s, proto::kOpJoin, ErrorCode::NotAllowed);
    return true;
  }
  auto it = s.space->rooms.find(m.name);
  if (it == s.space->rooms.end()) {
    Fail(s, proto::kOpJoin, ErrorCode::DoesNotExist);
  } else if (!it->second->Admits(s.userId)) {
    // An invisible room is not there for anyone it does not expect.
    base::Log::Debugf("[RoomService] connection {} is not expected in room '{}'", s.connection,
                      m.name);
    Fail(s, proto::kOpJoin, ErrorCode::DoesNotExist);
  } else if (!it->second->options.isOpen) {
    // Tested before the slots, so a room that is both closed and full is reported as closed.
    Fail(s, proto::kOpJoin, ErrorCode::Closed);
  } else if (!it->second->HasFreeSlot()) {
    Fail(s, proto::kOpJoin, ErrorCode::Full);
  } else {
    Enter(s, *it->second);
  }
  return true;
}

bool RoomService::HandleJoinRandom(Session& s, std::span<const std::uint8_t> payload) {
  proto::JoinRandom m;
  if (!proto::Decode(payload, m)) return false;
  if (s.room) {
    Fail(s, proto::kOpJoinRandom, ErrorCode::NotAllowed);
    return true;
  }
  const std::optional<LobbyFilter> filter = LobbyFilter::Parse(m.filter);
  if (!filter) {
    Fail(s, proto::kOpJoinRandom, ErrorCode::InvalidFilter);
    return true;
  }
  // The null room and the 0 switch off the two restrictions that only HandleFindOlderRoom needs.
  ServiceRoom* best = OldestJoinable(*s.space, m.lobby, m.expectedMaxPlayers, *filter, nullptr, 0);
  if (!best) {
    Fail(s, proto::kOpJoinRandom, ErrorCode::NoMatch);
  } else {
    Enter(s, *best);
  }
  return true;
}

// Finds the earliest created room that a random join with these terms could enter, or null. An
// expectedMaxPlayers of 0 accepts any size. Visibility, openness and free slots need no test, as
// the index holds only rooms that pass them.
RoomService::ServiceRoom* RoomService::OldestJoinable(
    const Namespace& space, const TypedLobby& lobby, std::uint8_t expectedMaxPlayers,
    const LobbyFilter& filter, const ServiceRoom* except, std::uint64_t before) const {
  // The joinable rooms are kept in creation order: the first match is the earliest created.
  for (const auto& [seq, room] : space.joinable) {
    // The map is sorted by seq, so the search can end here: with before = 7, rooms 3 and 5 are
    // examined and room 8 stops the loop.
    if (before != 0 && seq >= before) break;
    const RoomOptions& o = room->options;
    if (room == except || !(room->lobby == lobby)) continue;
    // The size has to be equal; a larger room doesn't do.
    if (expectedMaxPlayers != 0 && o.maxPlayers != expectedMaxPlayers) continue;
    if (!filter.Matches(o.customRoomProperties, o.customRoomPropertiesForLobby)) continue;
    return room;
  }
  return nullptr;
}

// Answers in every case where the payload decodes. Being in no room, a filter that doesn't parse
// and no match all give an empty name, so the client isn't left waiting.
bool RoomService::HandleFindOlderRoom(Session& s, std::span<const std::uint8_t> payload) {
  proto::FindOlderRoom m;
  if (!proto::Decode(payload, m)) return false;
  proto::OlderRoom answer;
  const std::optional<LobbyFilter> filter = LobbyFilter::Parse(m.filter);
  if (s.room && filter) {
    if (const ServiceRoom* older =
            OldestJoinable(*s.space, m.lobby, m.expectedMaxPlayers, *filter, s.room, s.room->seq)) {
      answer.name = older->name;
    }
  }
  Send(s.connection, proto::kOlderRoom, proto::Encode(answer));
  return true;
}

// Takes the session out of its room, on request or because the connection closed; it does nothing
// for a session in no room. The member is dropped, or kept as inactive if the caller allows it and
// the room has a playerTtl.
void RoomService::RemoveFromRoom(Session& s, bool mayStayInactive) {
  ServiceRoom* room = s.room;
  if (!room) return;
  const std::int32_t actor = s.actor;
  s.room = nullptr;
  s.actor = 0;
  SetIdleTimeout(s.connection, 0);
  auto it = room->members.find(actor);
  if (it == room->members.end()) return;
  --room->active;
  --room->space->playersInRooms;
  if (mayStayInactive && room->options.playerTtl > 0) {
    it->second.active = false;
    it->second.connection = 0;
    it->second.inactiveUntilMs = NowMs() + room->options.playerTtl;
  } else {
    room->members.erase(it);
  }
  // Follows the change to the members, since a freed slot can make a full room joinable again.
  room->space->UpdateJoinable(*room);
  if (room->master == actor) {
    room->master = 0;
    // The map is sorted by actor number, so the longest present active member takes over: if 1
    // leaves a room of 1, 3 and 5, the master becomes 3.
    for (const auto& [a, m] : room->members) {
      if (m.active) {
        room->master = a;
        break;
      }
    }
  }
  // Sent after the new master is chosen because it carries that number, and before the left event.
  SendToActive(*room, proto::kPlayerLeft, proto::Encode(proto::PlayerLeft{actor, room->master}), 0);
  SendToActive(*room, proto::kEvent, proto::Encode(proto::Event{kEventActorLeft, actor, {0}}), 0);
  if (room->ActiveCount() == 0) {
    room->emptySinceMs = NowMs();
    // With no waiting time the room goes at once, along with any inactive members it still holds.
    if (room->options.emptyRoomTtl == 0) {
      RemoveRoom(*room);
      // The room no longer exists here, so ScheduleRoom must not be reached.
      return;
    }
  }
  ScheduleRoom(*room);
}

// Erases the room from every index and then destroys it. Callers make sure nobody is active in it,
// so no session still points to it.
void RoomService::RemoveRoom(ServiceRoom& room) {
  base::Log::Debugf("[RoomService] room '{}' removed", room.name);
  // The creator may be gone by now, and its count with it, so it is looked up by connection id.
  if (auto creator = sessions_.find(room.creator); creator != sessions_.end())
    --creator->second->roomsCreated;
  roomsBySeq_.erase(room.seq);
  --roomCount_;
  // Fetched beforehand, because room.space can't be read once the room is destroyed.
  Namespace& space = *room.space;
  space.joinable.erase(room.seq);
  space.rooms.erase(room.name);  // destroys room
  // An abandoned room may have been the last thing that kept the namespace, so space may be gone
  // after this call.
  FreeIfUnused(space);
}

void RoomService::FreeIfUnused(Namespace& space) {
  if (space.sessions > 0 || !space.rooms.empty()) return;
  base::Log::Debugf("[RoomService] namespace of app '{}' freed", space.appId);
  namespaces_.erase(space.key);  // destroys space
}

// Queues the room for the earliest moment at which something in it runs out: an inactive member's
// time or the time it may stay empty.
void RoomService::ScheduleRoom(ServiceRoom& room) {
  std::int64_t due = std::numeric_limits<std::int64_t>::max();
  for (const auto& [actor, m] : room.members)
    if (!m.active) due = std::min(due, m.inactiveUntilMs);
  if (room.emptySinceMs >= 0) due = std::min(due, room.emptySinceMs + room.options.emptyRoomTtl);
  if (due == std::numeric_limits<std::int64_t>::max()) return;
  // An earlier entry is enough, as it schedules again when it fires. With 5000 queued, a due time
  // of 8000 adds nothing; 3000 is pushed and makes the 5000 entry stale.
  if (room.scheduledMs >= 0 && room.scheduledMs <= due) return;
  room.scheduledMs = due;
  roomTimers_.push(RoomTimer{due, room.seq});
}

// Handles all entries that are due; it relies on the queue having the earliest on top. What
// ScheduleRoom pushes from here lies after nowMs, so the loop ends.
void RoomService::RunRoomTimers(std::int64_t nowMs) {
  while (!roomTimers_.empty() && roomTimers_.top().dueMs <= nowMs) {
    const RoomTimer timer = roomTimers_.top();
    roomTimers_.pop();
    auto it = roomsBySeq_.find(timer.roomSeq);
    // Skips entries of rooms that are gone or have since been given another due time.
    if (it == roomsBySeq_.end() || it->second->scheduledMs != timer.dueMs) continue;
    ServiceRoom& room = *it->second;
    // Cleared before ScheduleRoom runs. Otherwise the old time would look like an earlier pending
    // entry and the room would not be queued again.
    room.scheduledMs = -1;
    const std::size_t before = room.members.size();
    // Nobody is notified and no master is chosen: both happened when the member became inactive.
    std::erase_if(room.members, [nowMs](const auto& entry) {
      return !entry.second.active && nowMs >= entry.second.inactiveUntilMs;
    });
    if (room.members.size() != before) room.space->UpdateJoinable(room);
    if (room.emptySinceMs >= 0 && nowMs - room.emptySinceMs >= room.options.emptyRoomTtl) {
      RemoveRoom(room);
      continue;
    }
    ScheduleRoom(room);
  }
}

// Confirms with Left even if the session was in no room. The stats come last, so they no longer
// count this player as being in a room.
bool RoomService::HandleLeave(Session& s, std::span<const std::uint8_t> payload) {
  proto::LeaveRoom m;
  if (!proto::Decode(payload, m)) return false;
  RemoveFromRoom(s, m.becomeInactive);
  Send(s.connection, proto::kLeft, {});
  SendStats(s);
  return true;
}

bool RoomService::HandleRaise(Session& s, std::span<const std::uint8_t> payload) {
  proto::RaiseEvent m;
  if (!proto::Decode(payload, m)) return false;
  if (!s.room) return true;  // left meanwhile
  const ServiceRoom& room = *s.room;
  // The sender is the session's own actor number, as RaiseEvent carries none. Encoding once serves
  // all receivers.
  const std::vector<std::uint8_t> out =
      proto::Encode(proto::Event{m.code, s.actor, std::move(m.content)});
  switch (m.receivers) {
    case ReceiverGroup::Others:
      SendToActive(room, proto::kEvent, out, s.actor);
      break;
    case ReceiverGroup::All:
      SendToActive(room, proto::kEvent, out, 0);
      break;
    case ReceiverGroup::MasterClient:
      // The master may be the sender itself, which then gets its own event back.
      if (auto it = room.members.find(room.master); it != room.members.end() && it->second.active) {
        Send(it->second.connection, proto::kEvent, out);
      }
      break;
  }
  return true;
}

bool RoomService::HandleNickName(Session& s, std::span<const std::uint8_t> payload) {
  proto::SetNickName m;
  if (!proto::Decode(payload, m)) return false;
  // Kept in the session too, so that the name goes along into the next room.
  s.nickName = m.nickName;
  if (s.room) {
    // The member is sure to exist: a session's room and actor are cleared before its member is
    // dropped, and the timers erase inactive members only.
    Member& member = s.room->members.at(s.actor);
    member.nickName = s.nickName;
    SendToActive(*s.room, proto::kPlayerChanged,
                 proto::Encode(proto::PlayerChanged{PublicView(*s.room, member)}), s.actor);
  }
  return true;
}

bool RoomService::HandlePlayerProperties(Session& s, std::span<const std::uint8_t> payload) {
  proto::SetPlayerProperties m;
  if (!proto::Decode(payload, m)) return false;
  // The new map replaces the old one as a whole, so a key that is missing from the message is
  // removed.
  s.properties = std::move(m.properties);
  if (s.room) {
    Member& member = s.room->members.at(s.actor);
    member.properties = s.properties;
    SendToActive(*s.room, proto::kPlayerChanged,
                 proto::Encode(proto::PlayerChanged{PublicView(*s.room, member)}), s.actor);
  }
  return true;
}

bool RoomService::HandleRoomFlags(Session& s, std::span<const std::uint8_t> payload) {
  proto::SetRoomFlags m;
  if (!proto::Decode(payload, m)) return false;
  if (!s.room) return true;
  // A request from anyone but the master is ignored without an answer. It is no protocol error, as
  // the role may have changed while the frame was on its way.
  if (s.room->master != s.actor) {
    base::Log::Debugf("[RoomService] actor {} is not the master: room flags kept", s.actor);
    return true;
  }
  if (m.setVisible) s.room->options.isVisible = m.visible;
  if (m.setOpen) s.room->options.isOpen = m.open;
  s.room->space->UpdateJoinable(*s.room);
  // Both current values go to everyone, the master included: after a request that only closes the
  // room, visible is repeated unchanged.
  SendToActive(*s.room, proto::kRoomFlags,
               proto::Encode(proto::RoomFlags{s.room->options.isVisible, s.room->options.isOpen}),
               0);
  return true;
}

bool RoomService::HandleScene(Session& s, std::span<const std::uint8_t> payload) {
  proto::SetScene m;
  if (!proto::Decode(payload, m)) return false;
  if (!s.room) return true;
  if (s.room->master != s.actor) {
    base::Log::Debugf("[RoomService] actor {} is not the master: scene '{}' not published", s.actor,
                      m.scene);
    return true;
  }
  // Stored so that Enter can hand the scene to players who arrive later.
  s.room->scene = m.scene;
  SendToActive(*s.room, proto::kSceneChanged, proto::Encode(proto::SceneChanged{m.scene}), s.actor);
  return true;
}

bool RoomService::HandleExpectedUsers(Session& s, std::span<const std::uint8_t> payload) {
  proto::SetExpectedUsers m;
  if (!proto::Decode(payload, m)) return false;
  if (!s.room) return true;
  if (s.room->master != s.actor) {
    base::Log::Debugf("[RoomService] actor {} is not the master: expected users kept", s.actor);
    return true;
  }
  // Replaces the whole list. Only Admits reads it, so later joins by name are affected, while the
  // joinable index and the present members are not.
  s.room->options.expectedUsers = std::move(m.userIds);
  return true;
}

void RoomService::OnConnectionClosed(net::ConnectionId connection, net::CloseReason) {
  auto it = sessions_.find(connection);
  // A connection that closed before its first frame has no session.
  if (it == sessions_.end()) return;
  std::unique_ptr<Session> s = std::move(it->second);
  sessions_.erase(it);
  // Has to run while this session is still counted. If it were uncounted first, removing the last
  // room could free the namespace, and the lines below would then use a destroyed object.
  RemoveFromRoom(*s, true);
  if (s->welcomed) {
    --s->space->sessions;
    FreeIfUnused(*s->space);
  }
}

// The numbers cover the client's own namespace: all its rooms, invisible ones included, active
// members, and welcomed connections whether in a room or not.
void RoomService::SendStats(Session& s) {
  if (!s.welcomed) return;
  proto::Stats st;
  st.rooms = static_cast<std::int32_t>(s.space->rooms.size());
  st.playersInRooms = s.space->playersInRooms;
  st.players = s.space->sessions;
  Send(s.connection, proto::kStats, proto::Encode(st));
}

void RoomService::Tick(std::int64_t nowMs) {
  // Runs before the stats, so that rooms removed in this tick are no longer counted.
  RunRoomTimers(nowMs);
  // With an interval of 5000 and the last round at 12000, the next goes out in the first tick at
  // 17000 or later.
  if (nowMs - lastStatsMs_ >= settings_.statsIntervalMs) {
    lastStatsMs_ = nowMs;
    for (auto& [id, s] : sessions_) SendStats(*s);
  }
}

}  // namespace hosted::realtime

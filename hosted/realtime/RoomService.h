#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "hosted/net/ServiceHost.h"
#include "hosted/realtime/RealtimeTypes.h"

namespace hosted::realtime {

class LobbyFilter;

struct RoomServiceSettings {
  std::vector<std::string> regions = {"asia", "au", "eu", "in", "jp", "sa", "us"};
  std::string defaultRegion = "eu";  // used when a client names no region
  std::int64_t statsIntervalMs = 5000;
  // The longest player and empty-room time-to-live a room gets; longer asks are cut to it.
  std::int32_t maxRoomTtlMs = 5 * 60 * 1000;
  // Rooms that one connection created and that still exist, and rooms of one namespace.
  std::size_t maxRoomsPerConnection = 16;
  std::size_t maxRoomsPerNamespace = 20000;
  // While a client is in a room (a match, or a search waiting in its own room), this much
  // silence from it counts as a lost connection, so the others hear it left; 0 keeps the
  // host's idle limit.
  std::int64_t memberSilenceTimeoutMs = 5000;
};

// The real-time room service: a plain state machine over the host's frames.
// - A client first says hello (app id, game version, region, nickname, user id, properties);
//   app id, version and region form its namespace: only clients of one namespace meet.
// - Rooms: names unique per namespace; actors numbered per room from 1, never reused and never
//   0, 222 or 999; the creator is master; when the master leaves or becomes inactive, the
//   active actor with the lowest number takes over, announced together with the leave.
// - Random joins pick, among the rooms of the asked lobby that are visible, open, of the
//   expected size, with a free slot (active + inactive below max) and matching the filter on
//   their lobby-exposed keys, the earliest created. Requests are handled one at a time.
// - Leaving: with a player time-to-live, a disconnect or an inactive leave keeps the slot for
//   that long; a room with no active actor goes after its empty-room time-to-live. Both are
//   cut to settings.maxRoomTtlMs, and are kept on a timer queue, not found by a walk.
// - Invisible rooms admit by name only their creator and the user ids it expects (given at
//   creation and by SetExpectedUsers); others are told the room does not exist. Only the master
//   changes the room's flags and its expected users.
// - Limits: rooms per creating connection and per namespace; a namespace is freed when its last
//   connection and its last room are gone. Statistics are counted as things change.
// - Events: stamped with the sender's actor here, delivered in one order per room to the
//   active members the receiver group names. The service's own events use codes 254 and 255.
// - From inside its own room a client may ask for an older room a random join with the same
//   terms could enter; only the younger of two waiting rooms ever finds the other.
class RoomService : public net::HostedService {
 public:
  explicit RoomService(RoomServiceSettings settings = {});
  ~RoomService() override;

  std::uint16_t ServiceId() const override { return net::kRealtimeServiceId; }
  std::string_view ServiceName() const override { return "realtime"; }
  bool OnFrame(net::ConnectionId connection, std::uint16_t type,
               std::span<const std::uint8_t> payload) override;
  void OnConnectionClosed(net::ConnectionId connection, net::CloseReason reason) override;
  void Tick(std::int64_t nowMs) override;

  // Inspection (tests, statistics).
  std::size_t RoomCount() const;
  std::size_t SessionCount() const { return sessions_.size(); }
  std::size_t NamespaceCount() const { return namespaces_.size(); }
  std::size_t PendingRoomTimers() const { return roomTimers_.size(); }
  // Members of a room (active and inactive) in actor order; empty when there is no such room.
  struct MemberInfo {
    std::int32_t actor;
    bool active;
  };
  std::vector<MemberInfo> Members(const std::string& appId, const std::string& gameVersion,
                                  const std::string& region, const std::string& room) const;

 private:
  struct Member;
  struct ServiceRoom;
  struct Session;
  struct Namespace;

  bool HandleHello(Session& s, std::span<const std::uint8_t> payload);
  bool HandleCreate(Session& s, std::span<const std::uint8_t> payload);
  bool HandleJoin(Session& s, std::span<const std::uint8_t> payload);
  bool HandleJoinRandom(Session& s, std::span<const std::uint8_t> payload);
  bool HandleLeave(Session& s, std::span<const std::uint8_t> payload);
  bool HandleRaise(Session& s, std::span<const std::uint8_t> payload);
  bool HandleNickName(Session& s, std::span<const std::uint8_t> payload);
  bool HandlePlayerProperties(Session& s, std::span<const std::uint8_t> payload);
  bool HandleRoomFlags(Session& s, std::span<const std::uint8_t> payload);
  bool HandleScene(Session& s, std::span<const std::uint8_t> payload);
  bool HandleExpectedUsers(Session& s, std::span<const std::uint8_t> payload);
  bool HandleFindOlderRoom(Session& s, std::span<const std::uint8_t> payload);

  void Fail(Session& s, std::uint8_t op, int code);
  // The earliest created room of the namespace a random join with these terms may enter,
  // other than `except`, created before `before` (0: any); null when none.
  ServiceRoom* OldestJoinable(const Namespace& space, const TypedLobby& lobby,
                              std::uint8_t expectedMaxPlayers, const LobbyFilter& filter,
                              const ServiceRoom* except, std::uint64_t before) const;
  void Enter(Session& s, ServiceRoom& room);
  void RemoveFromRoom(Session& s, bool mayStayInactive);
  void RemoveRoom(ServiceRoom& room);
  void FreeIfUnused(Namespace& space);
  void ScheduleRoom(ServiceRoom& room);
  void RunRoomTimers(std::int64_t nowMs);
  void SendStats(Session& s);
  void SendToActive(const ServiceRoom& room, std::uint16_t type,
                    const std::vector<std::uint8_t>& payload, std::int32_t exceptActor);
  Player PublicView(const ServiceRoom& room, const Member& m) const;

  struct RoomTimer {
    std::int64_t dueMs;
    std::uint64_t roomSeq;
    bool operator>(const RoomTimer& other) const {
      return dueMs != other.dueMs ? dueMs > other.dueMs : roomSeq > other.roomSeq;
    }
  };

  RoomServiceSettings settings_;
  std::unordered_map<net::ConnectionId, std::unique_ptr<Session>> sessions_;
  std::map<std::string, std::unique_ptr<Namespace>> namespaces_;
  std::unordered_map<std::uint64_t, ServiceRoom*> roomsBySeq_;
  // Due times of rooms with an inactive actor or no active one; stale entries are skipped.
  std::priority_queue<RoomTimer, std::vector<RoomTimer>, std::greater<>> roomTimers_;
  std::uint64_t nextRoomSeq_ = 1;
  std::int64_t lastStatsMs_ = 0;
  std::size_t roomCount_ = 0;
};

}  // namespace hosted::realtime

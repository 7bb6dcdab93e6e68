#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hosted/realtime/RealtimeTypes.h"

// Messages between the real-time client and the room service (service id
// net::kRealtimeServiceId). Each message has an Encode and a Decode; Decode checks every
// field's range and that no byte is left over, so a false return means a malformed frame.
namespace hosted::realtime::protocol {

inline constexpr std::uint16_t kProtocolVersion = 3;

inline constexpr std::size_t kMaxNameLength = 128;  // room, lobby, nickname, region, ids
inline constexpr std::size_t kMaxKeyLength = 64;
inline constexpr std::size_t kMaxTextValueLength = 1024;
inline constexpr std::size_t kMaxProperties = 32;
inline constexpr std::size_t kMaxFilterLength = 1024;
inline constexpr std::size_t kMaxContentBytes = 60000;
inline constexpr std::size_t kMaxPlayersInSnapshot = 255;
inline constexpr std::size_t kMaxExpectedUsers = 16;

// Client -> service.
inline constexpr std::uint16_t kHello = 1;
inline constexpr std::uint16_t kJoinRandom = 2;
inline constexpr std::uint16_t kCreateRoom = 3;
inline constexpr std::uint16_t kJoinRoom = 4;
inline constexpr std::uint16_t kLeaveRoom = 5;
inline constexpr std::uint16_t kRaiseEvent = 6;
inline constexpr std::uint16_t kSetNickName = 7;
inline constexpr std::uint16_t kSetPlayerProperties = 8;
inline constexpr std::uint16_t kSetRoomFlags = 9;
inline constexpr std::uint16_t kSetScene = 10;
inline constexpr std::uint16_t kFindOlderRoom = 11;
inline constexpr std::uint16_t kSetExpectedUsers = 12;
// Service -> client.
inline constexpr std::uint16_t kWelcome = 101;
inline constexpr std::uint16_t kRefused = 102;
inline constexpr std::uint16_t kStats = 103;
inline constexpr std::uint16_t kCreated = 104;
inline constexpr std::uint16_t kJoined = 105;
inline constexpr std::uint16_t kOperationFailed = 106;
inline constexpr std::uint16_t kLeft = 107;
inline constexpr std::uint16_t kPlayerEntered = 108;
inline constexpr std::uint16_t kPlayerLeft = 109;
inline constexpr std::uint16_t kPlayerChanged = 110;
inline constexpr std::uint16_t kRoomFlags = 111;
inline constexpr std::uint16_t kEvent = 112;
inline constexpr std::uint16_t kSceneChanged = 113;
inline constexpr std::uint16_t kOlderRoom = 114;

// Which request an OperationFailed answers.
inline constexpr std::uint8_t kOpCreate = 1;
inline constexpr std::uint8_t kOpJoin = 2;
inline constexpr std::uint8_t kOpJoinRandom = 3;

struct Hello {
  std::uint16_t protocolVersion = kProtocolVersion;
  std::string appId;
  std::string gameVersion;
  std::string region;
  std::string nickName;
  std::string userId;
  PlayerProperties properties;
};
struct JoinRandom {
  std::string filter;
  std::uint8_t expectedMaxPlayers = 0;
  MatchmakingMode mode = MatchmakingMode::FillRoom;
  TypedLobby lobby;
};
struct CreateRoom {
  std::string name;
  RoomOptions options;
  TypedLobby lobby;
};
struct JoinRoom {
  std::string name;
};
struct LeaveRoom {
  bool becomeInactive = false;
};
struct RaiseEvent {
  std::uint8_t code = 0;
  ReceiverGroup receivers = ReceiverGroup::Others;
  bool reliable = true;
  std::vector<std::uint8_t> content;
};
struct SetNickName {
  std::string nickName;
};
struct SetPlayerProperties {
  PlayerProperties properties;
};
struct SetRoomFlags {
  bool setVisible = false;
  bool visible = true;
  bool setOpen = false;
  bool open = true;
};
struct SetScene {
  std::string scene;
};
struct SetExpectedUsers {
  std::vector<std::string> userIds;
};

struct Welcome {
  std::string region;
};
struct Refused {
  DisconnectCause cause = DisconnectCause::None;
};
struct Stats {
  std::int32_t rooms = 0;
  std::int32_t playersInRooms = 0;
  std::int32_t players = 0;
};
struct Joined {
  Room room;  // players with their flags from the service's view (isLocal unset)
  std::int32_t localActor = 0;
  std::string scene;  // the scene the master last published; empty when none
};
struct OperationFailed {
  std::uint8_t op = 0;
  std::int32_t code = 0;
  std::string message;
};
struct PlayerEntered {
  Player player;
};
struct PlayerLeft {
  std::int32_t actor = 0;
  std::int32_t masterClientId = 0;  // the master after the leave (applied before the callback)
};
struct PlayerChanged {
  Player player;  // nickname and properties
};
struct RoomFlags {
  bool visible = true;
  bool open = true;
};
struct Event {
  std::uint8_t code = 0;
  std::int32_t sender = 0;
  std::vector<std::uint8_t> content;
};
struct SceneChanged {
  std::string scene;
};
// Asked from inside a room: the earliest created room, older than the asker's own, that a
// random join with these terms could enter.
struct FindOlderRoom {
  std::string filter;
  std::uint8_t expectedMaxPlayers = 0;
  TypedLobby lobby;
};
// The answer: that room's name, empty when there is none.
struct OlderRoom {
  std::string name;
};

#define ARENA_ROOM_MESSAGE(T)                   \
  std::vector<std::uint8_t> Encode(const T& m); \
  bool Decode(std::span<const std::uint8_t> bytes, T& m);
ARENA_ROOM_MESSAGE(Hello)
ARENA_ROOM_MESSAGE(JoinRandom)
ARENA_ROOM_MESSAGE(CreateRoom)
ARENA_ROOM_MESSAGE(JoinRoom)
ARENA_ROOM_MESSAGE(LeaveRoom)
ARENA_ROOM_MESSAGE(RaiseEvent)
ARENA_ROOM_MESSAGE(SetNickName)
ARENA_ROOM_MESSAGE(SetPlayerProperties)
ARENA_ROOM_MESSAGE(SetRoomFlags)
ARENA_ROOM_MESSAGE(SetScene)
ARENA_ROOM_MESSAGE(SetExpectedUsers)
ARENA_ROOM_MESSAGE(Welcome)
ARENA_ROOM_MESSAGE(Refused)
ARENA_ROOM_MESSAGE(Stats)
ARENA_ROOM_MESSAGE(Joined)
ARENA_ROOM_MESSAGE(OperationFailed)
ARENA_ROOM_MESSAGE(PlayerEntered)
ARENA_ROOM_MESSAGE(PlayerLeft)
ARENA_ROOM_MESSAGE(PlayerChanged)
ARENA_ROOM_MESSAGE(RoomFlags)
ARENA_ROOM_MESSAGE(Event)
ARENA_ROOM_MESSAGE(SceneChanged)
ARENA_ROOM_MESSAGE(FindOlderRoom)
ARENA_ROOM_MESSAGE(OlderRoom)
#undef ARENA_ROOM_MESSAGE

// Event content: one marker byte, then the value. Shared by the client (which writes and
// reads it) and the service (which carries it untouched).
inline constexpr std::uint8_t kContentNone = 0;
inline constexpr std::uint8_t kContentBool = 1;
inline constexpr std::uint8_t kContentInt = 2;
inline constexpr std::uint8_t kContentText = 3;
inline constexpr std::uint8_t kContentCustom = 4;  // then u8 type code, u16 length, bytes

}  // namespace hosted::realtime::protocol

#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace hosted::realtime {

// Why a client is no longer connected (OnDisconnected).
enum class DisconnectCause : std::uint8_t {
  None = 0,
  ClientRequested,  // Disconnect() was called (or the client switched modes)
  ServerTimeout,    // the service dropped the client for not hearing from it
  ClientTimeout,    // the client heard nothing from the service for too long
  ConnectFailed,    // the service could not be reached
  ServerClosed,     // the service went away or shut down
  Kicked,           // the service closed the connection (for instance after a malformed frame)
  InvalidRegion,    // the region is not one the service runs
  VersionMismatch,  // the client speaks another protocol version than the service
};
inline constexpr std::uint8_t kMaxDisconnectCause = 8;
const char* DisconnectCauseName(DisconnectCause cause);

// Who receives a raised event. The numbers are the wire values.
enum class ReceiverGroup : std::uint8_t { Others = 0, All = 1, MasterClient = 2 };

struct RaiseEventOptions {
  ReceiverGroup receivers = ReceiverGroup::Others;
};

struct SendOptions {
  bool reliability = true;
  static SendOptions SendReliable() { return SendOptions{true}; }
  static SendOptions SendUnreliable() { return SendOptions{false}; }
};

enum class LobbyType : std::uint8_t { Default = 0, SqlLobby = 1 };

struct TypedLobby {
  std::string name;  // empty: the default lobby
  LobbyType type = LobbyType::Default;
  static TypedLobby Default() { return {}; }
  bool IsDefault() const { return name.empty(); }
  bool operator==(const TypedLobby&) const = default;
};

// How a random join picks among the eligible rooms: the earliest-created first.
enum class MatchmakingMode : std::uint8_t { FillRoom = 0 };

// Room properties are text or 32-bit integers; player properties are text.
using PropertyValue = std::variant<std::string, std::int32_t>;
using RoomProperties = std::map<std::string, PropertyValue>;
using PlayerProperties = std::map<std::string, std::string>;

struct RoomOptions {
  bool isVisible = true;
  bool isOpen = true;
  std::uint8_t maxPlayers = 0;  // 0: no limit
  bool publishUserId = false;
  std::int32_t playerTtl = 0;     // ms an actor that left stays inactive, keeping its slot
  std::int32_t emptyRoomTtl = 0;  // ms a room with no active actor stays before it goes
  RoomProperties customRoomProperties;
  std::vector<std::string> customRoomPropertiesForLobby;  // the keys a lobby filter can see
  // Who may join an invisible room by its name, besides its creator (user ids of the hello).
  std::vector<std::string> expectedUsers;
};

struct Player {
  std::int32_t actorNumber = -1;
  std::string nickName;
  std::string userId;  // empty unless the room publishes user ids (always known for oneself)
  PlayerProperties customProperties;
  bool isMasterClient = false;
  bool isLocal = false;
};

// The client's view of the room it is in. Players holds the active actors only.
struct Room {
  std::string name;
  std::uint8_t maxPlayers = 0;
  bool isVisible = true;
  bool isOpen = true;
  bool publishUserId = false;
  std::int32_t playerTtl = 0;
  std::int32_t emptyRoomTtl = 0;
  RoomProperties customProperties;
  std::vector<std::string> propertiesListedInLobby;
  std::int32_t masterClientId = 0;
  std::map<std::int32_t, Player> players;
  // The user ids the room expects, as this client set them (known to its creator only).
  std::vector<std::string> expectedUsers;

  int PlayerCount() const { return static_cast<int>(players.size()); }
  const Player* GetPlayer(std::int32_t actorNumber) const;
  const std::string* GetText(const std::string& key) const;
  const std::int32_t* GetInt(const std::string& key) const;
};

// Return codes of failed operations (OnCreateRoomFailed, OnJoinRoomFailed,
// OnJoinRandomFailed), with the message each comes with.
namespace ErrorCode {
inline constexpr int NotAllowed = 1;        // "not allowed"
inline constexpr int NameExists = 2;        // "name exists"
inline constexpr int DoesNotExist = 3;      // "does not exist"
inline constexpr int Full = 4;              // "full"
inline constexpr int Closed = 5;            // "closed"
inline constexpr int NoMatch = 6;           // "no match"
inline constexpr int InvalidFilter = 7;     // "invalid filter"
inline constexpr int InvalidArguments = 8;  // "invalid arguments"
const char* Message(int code);
}  // namespace ErrorCode

// One event received from the room. customData is empty, bool, int32_t, std::string or a
// registered custom type, exactly as the sender raised it.
struct EventData {
  std::uint8_t code = 0;
  std::any customData;
  std::int32_t sender = 0;
};

// Event codes from this number up belong to the service itself.
inline constexpr std::uint8_t kFirstServiceEventCode = 200;
// The service's own events: an actor joined / left the room (sender: that actor, no content).
inline constexpr std::uint8_t kEventActorJoined = 255;
inline constexpr std::uint8_t kEventActorLeft = 254;

}  // namespace hosted::realtime

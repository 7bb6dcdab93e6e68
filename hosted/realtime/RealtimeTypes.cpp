/*
 * Turns disconnect causes and operation error codes into fixed text, and looks up players and
 * typed properties in a room without changing it.
 */
#include "hosted/realtime/RealtimeTypes.h"

namespace hosted::realtime {

const char* DisconnectCauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None:
      return "None";
    case DisconnectCause::ClientRequested:
      return "ClientRequested";
    case DisconnectCause::ServerTimeout:
      return "ServerTimeout";
    case DisconnectCause::ClientTimeout:
      return "ClientTimeout";
    case DisconnectCause::ConnectFailed:
      return "ConnectFailed";
    case DisconnectCause::ServerClosed:
      return "ServerClosed";
    case DisconnectCause::Kicked:
      return "Kicked";
    case DisconnectCause::InvalidRegion:
      return "InvalidRegion";
    case DisconnectCause::VersionMismatch:
      return "VersionMismatch";
  }
  // Reached only by a value outside the enumerators, such as 9 cast from a byte; with no default
  // case, compilers can warn when a new cause lacks a name.
  return "Unknown";
}

// The pointer refers into the players map: it survives changes to other entries but dangles once
// this actor is erased or the map is cleared.
const Player* Room::GetPlayer(std::int32_t actorNumber) const {
  auto it = players.find(actorNumber);
  return it == players.end() ? nullptr : &it->second;
}

const std::string* Room::GetText(const std::string& key) const {
  auto it = customProperties.find(key);
  // Null means either a missing key or a value of the other type: for a property holding the
  // integer 3, GetText gives null while GetInt points to 3.
  return it == customProperties.end() ? nullptr : std::get_if<std::string>(&it->second);
}

const std::int32_t* Room::GetInt(const std::string& key) const {
  auto it = customProperties.find(key);
  return it == customProperties.end() ? nullptr : std::get_if<std::int32_t>(&it->second);
}

namespace ErrorCode {
const char* Message(int code) {
  switch (code) {
    case NotAllowed:
      return "not allowed";
    case NameExists:
      return "name exists";
    case DoesNotExist:
      return "does not exist";
    case Full:
      return "full";
    case Closed:
      return "closed";
    case NoMatch:
      return "no match";
    case InvalidFilter:
      return "invalid filter";
    case InvalidArguments:
      return "invalid arguments";
    // Codes outside 1 to 8, including 0, end here, so the result is never null.
    default:
      return "error";
  }
}
}  // namespace ErrorCode

}  // namespace hosted::realtime

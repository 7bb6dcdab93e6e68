/*
 * Turns each room message struct into the bytes of a payload and back. An Encode passes a lambda
 * to Write, which owns the writer and returns the finished bytes; a Decode passes one to Read,
 * which runs it over the payload and then requires that the reader is done. Fields travel in a
 * fixed order without names, so a change to one side has to be matched in the other. The helpers
 * at the top carry the maps, lists, lobby and player that messages share. Limits are applied on
 * decoding only, and a struct whose Decode returned false may be half filled.
 */
#include "hosted/realtime/RoomProtocol.h"

#include "hosted/net/Wire.h"

namespace hosted::realtime::protocol {

using net::WireReader;
using net::WireWriter;

namespace {

// The pair count goes first because nothing marks the end of the map; ReadTextProps takes exactly
// that many pairs.
void WriteTextProps(WireWriter& w, const PlayerProperties& props) {
  w.U16(static_cast<std::uint16_t>(props.size()));
  for (const auto& [k, v] : props) {
    w.Text(k);
    w.Text(v);
  }
}

// Replaces props with the decoded pairs. The count is checked against kMaxProperties before the
// loop, so 33 fails before a single pair is read.
bool ReadTextProps(WireReader& r, PlayerProperties& props) {
  const std::size_t n = r.U16();
  if (n > kMaxProperties) return false;
  props.clear();
  // Stops at the first failed read instead of running through the rest of the announced count.
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    std::string k = r.Text(kMaxKeyLength);
    std::string v = r.Text(kMaxTextValueLength);
    if (k.empty()) return false;
    props[std::move(k)] = std::move(v);
  }
  // A repeated key overwrites its earlier value and leaves the map short, so duplicates are
  // refused here: three pairs with keys a, b, a give a size of 2 against n = 3.
  return r.Ok() && props.size() == n;
}

void WriteRoomProps(WireWriter& w, const RoomProperties& props) {
  w.U16(static_cast<std::uint16_t>(props.size()));
  for (const auto& [k, v] : props) {
    w.Text(k);
    // A byte before each value tells the reader its type: 0 for text, 1 for a 32-bit integer.
    if (const auto* text = std::get_if<std::string>(&v)) {
      w.U8(0);
      w.Text(*text);
    } else {
      w.U8(1);
      // std::get throws if the variant holds anything but an int32 here, so a further value type
      // needs its own kind byte in this function and in ReadRoomProps.
      w.I32(std::get<std::int32_t>(v));
    }
  }
}

// Works like ReadTextProps, with the kind byte choosing how the value is read. The limit, the ban
// on empty keys and the refusal of duplicates through the final size check are the same.
bool ReadRoomProps(WireReader& r, RoomProperties& props) {
  const std::size_t n = r.U16();
  if (n > kMaxProperties) return false;
  props.clear();
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    std::string k = r.Text(kMaxKeyLength);
    const std::uint8_t kind = r.U8();
    if (k.empty()) return false;
    if (kind == 0) {
      props[std::move(k)] = r.Text(kMaxTextValueLength);
    } else if (kind == 1) {
      props[std::move(k)] = r.I32();
    } else {
      // The length of a value of unknown kind can't be told, so the rest of the payload could not
      // be read either.
      return false;
    }
  }
  return r.Ok() && props.size() == n;
}

void WriteKeys(WireWriter& w, const std::vector<std::string>& keys) {
  w.U16(static_cast<std::uint16_t>(keys.size()));
  for (const auto& k : keys) w.Text(k);
}

// Keeps the order of the keys and, unlike the map readers, lets duplicates through, since nothing
// compares the entries. An empty key fails the whole list.
bool ReadKeys(WireReader& r, std::vector<std::string>& keys) {
  const std::size_t n = r.U16();
  if (n > kMaxProperties) return false;
  keys.clear();
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    keys.push_back(r.Text(kMaxKeyLength));
    if (keys.back().empty()) return false;
  }
  return r.Ok();
}

void WriteUserIds(WireWriter& w, const std::vector<std::string>& ids) {
  // The count takes one byte here, not two as for keys and properties; ReadUserIds has to match.
  w.U8(static_cast<std::uint8_t>(ids.size()));
  for (const auto& id : ids) w.Text(id);
}

bool ReadUserIds(WireReader& r, std::vector<std::string>& ids) {
  const std::size_t n = r.U8();
  // The byte could announce up to 255 ids, but more than kMaxExpectedUsers, 16, is refused before
  // any is read.
  if (n > kMaxExpectedUsers) return false;
  ids.clear();
  for (std::size_t i = 0; i < n && r.Ok(); ++i) {
    ids.push_back(r.Text(kMaxNameLength));
    if (ids.back().empty()) return false;
  }
  return r.Ok();
}

void WriteLobby(WireWriter& w, const TypedLobby& lobby) {
  w.Text(lobby.name);
  w.U8(static_cast<std::uint8_t>(lobby.type));
}

bool ReadLobby(WireReader& r, TypedLobby& lobby) {
  lobby.name = r.Text(kMaxNameLength);
  const std::uint8_t type = r.U8();
  // The range is checked on the raw byte, before the cast, so lobby.type is not set to a value
  // above SqlLobby. This relies on SqlLobby being the highest enumerator.
  if (type > static_cast<std::uint8_t>(LobbyType::SqlLobby)) return false;
  lobby.type = static_cast<LobbyType>(type);
  return r.Ok();
}

// The master flag is not sent: a receiver of Joined works it out from masterClientId.
void WritePlayer(WireWriter& w, const Player& p) {
  w.I32(p.actorNumber);
  w.Text(p.nickName);
  w.Text(p.userId);
  WriteTextProps(w, p.customProperties);
}

bool ReadPlayer(WireReader& r, Player& p) {
  p.actorNumber = r.I32();
  p.nickName = r.Text(kMaxNameLength);
  p.userId = r.Text(kMaxNameLength);
  // ReadTextProps also reports a failed read of the fields before it, through its r.Ok(). Actor
  // numbers start at 1, so zero and negative ones are refused.
  return ReadTextProps(r, p.customProperties) && p.actorNumber > 0;
}

// Runs body on a fresh writer and moves control of the result to the caller through Take, so each
// Encode only has to list its fields.
template <typename F>
std::vector<std::uint8_t> Write(F&& body) {
  WireWriter w;
  body(w);
  return w.Take();
}

template <typename F>
bool Read(std::span<const std::uint8_t> bytes, F&& body) {
  WireReader r(bytes);
  // The order matters: Done is asked only after body has accepted its fields, and turns down a
  // payload that goes on after the last of them.
  return body(r) && r.Done();
}

// Guards the cast to ReceiverGroup in the RaiseEvent decoder; MasterClient has to stay the highest
// enumerator.
bool ValidReceivers(std::uint8_t v) {
  return v <= static_cast<std::uint8_t>(ReceiverGroup::MasterClient);
}

}  // namespace

std::vector<std::uint8_t> Encode(const Hello& m) {
  return Write([&](WireWriter& w) {
    w.U16(m.protocolVersion);
    w.Text(m.appId);
    w.Text(m.gameVersion);
    w.Text(m.region);
    w.Text(m.nickName);
    w.Text(m.userId);
    WriteTextProps(w, m.properties);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, Hello& m) {
  return Read(bytes, [&](WireReader& r) {
    // The version is passed on unchecked, so that the service can answer a differing one with
    // VersionMismatch. That works only while the other version's hello still parses with this
    // layout.
    m.protocolVersion = r.U16();
    m.appId = r.Text(kMaxNameLength);
    m.gameVersion = r.Text(kMaxNameLength);
    m.region = r.Text(kMaxNameLength);
    m.nickName = r.Text(kMaxNameLength);
    m.userId = r.Text(kMaxNameLength);
    return ReadTextProps(r, m.properties);
  });
}

std::vector<std::uint8_t> Encode(const JoinRandom& m) {
  return Write([&](WireWriter& w) {
    w.Text(m.filter);
    w.U8(m.expectedMaxPlayers);
    w.U8(static_cast<std::uint8_t>(m.mode));
    WriteLobby(w, m.lobby);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, JoinRandom& m) {
  return Read(bytes, [&](WireReader& r) {
    m.filter = r.Text(kMaxFilterLength);
    m.expectedMaxPlayers = r.U8();
    // FillRoom is the one mode accepted; any other byte makes the message malformed, so the
    // service needs no branch on the mode.
    if (r.U8() != static_cast<std::uint8_t>(MatchmakingMode::FillRoom)) return false;
    m.mode = MatchmakingMode::FillRoom;
    return ReadLobby(r, m.lobby);
  });
}

std::vector<std::uint8_t> Encode(const FindOlderRoom& m) {
  return Write([&](WireWriter& w) {
    w.Text(m.filter);
    w.U8(m.expectedMaxPlayers);
    WriteLobby(w, m.lobby);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, FindOlderRoom& m) {
  return Read(bytes, [&](WireReader& r) {
    m.filter = r.Text(kMaxFilterLength);
    m.expectedMaxPlayers = r.U8();
    return ReadLobby(r, m.lobby);
  });
}

std::vector<std::uint8_t> Encode(const OlderRoom& m) {
  return Write([&](WireWriter& w) { w.Text(m.name); });
}
bool Decode(std::span<const std::uint8_t> bytes, OlderRoom& m) {
  return Read(bytes, [&](WireReader& r) {
    m.name = r.Text(kMaxNameLength);
    return r.Ok();
  });
}

// The options are written field by field, so a new member of RoomOptions reaches the service only
// once it is added here and, at the same place, in the decoder.
std::vector<std::uint8_t> Encode(const CreateRoom& m) {
  return Write([&](WireWriter& w) {
    w.Text(m.name);
    w.Bool(m.options.isVisible);
    w.Bool(m.options.isOpen);
    w.U8(m.options.maxPlayers);
    w.Bool(m.options.publishUserId);
    w.I32(m.options.playerTtl);
    w.I32(m.options.emptyRoomTtl);
    WriteRoomProps(w, m.options.customRoomProperties);
    WriteKeys(w, m.options.customRoomPropertiesForLobby);
    WriteUserIds(w, m.options.expectedUsers);
    WriteLobby(w, m.lobby);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, CreateRoom& m) {
  return Read(bytes, [&](WireReader& r) {
    m.name = r.Text(kMaxNameLength);
    m.options.isVisible = r.Bool();
    m.options.isOpen = r.Bool();
    m.options.maxPlayers = r.U8();
    m.options.publishUserId = r.Bool();
    m.options.playerTtl = r.I32();
    m.options.emptyRoomTtl = r.I32();
    // Zero is valid and means no waiting time. Negative times are refused here, so the service
    // only has to cap the upper end before it adds them to the clock.
    if (m.options.playerTtl < 0 || m.options.emptyRoomTtl < 0) return false;
    // The && chain evaluates from left to right, which keeps the reads in wire order, and stops at
    // the first part that fails.
    return ReadRoomProps(r, m.options.customRoomProperties) &&
           ReadKeys(r, m.options.customRoomPropertiesForLobby) &&
           ReadUserIds(r, m.options.expectedUsers) && ReadLobby(r, m.lobby);
  });
}

std::vector<std::uint8_t> Encode(const JoinRoom& m) {
  return Write([&](WireWriter& w) { w.Text(m.name); });
}
bool Decode(std::span<const std::uint8_t> bytes, JoinRoom& m) {
  return Read(bytes, [&](WireReader& r) {
    m.name = r.Text(kMaxNameLength);
    return r.Ok();
  });
}

std::vector<std::uint8_t> Encode(const LeaveRoom& m) {
  return Write([&](WireWriter& w) { w.Bool(m.becomeInactive); });
}
bool Decode(std::span<const std::uint8_t> bytes, LeaveRoom& m) {
  return Read(bytes, [&](WireReader& r) {
    m.becomeInactive = r.Bool();
    return r.Ok();
  });
}

std::vector<std::uint8_t> Encode(const RaiseEvent& m) {
  return Write([&](WireWriter& w) {
    w.U8(m.code);
    w.U8(static_cast<std::uint8_t>(m.receivers));
    w.Bool(m.reliable);
    w.Bytes(m.content);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, RaiseEvent& m) {
  return Read(bytes, [&](WireReader& r) {
    m.code = r.U8();
    const std::uint8_t receivers = r.U8();
    m.reliable = r.Bool();
    m.content = r.Bytes(kMaxContentBytes);
    // Clients may only raise codes below kFirstServiceEventCode. The Event decoder has no such
    // limit, as the service's own joined and left events travel through that message.
    if (!ValidReceivers(receivers) || m.code >= kFirstServiceEventCode) return false;
    m.receivers = static_cast<ReceiverGroup>(receivers);
    return r.Ok();
  });
}

std::vector<std::uint8_t> Encode(const SetNickName& m) {
  return Write([&](WireWriter& w) { w.Text(m.nickName); });
}
bool Decode(std::span<const std::uint8_t> bytes, SetNickName& m) {
  return Read(bytes, [&](WireReader& r) {
    m.nickName = r.Text(kMaxNameLength);
    return r.Ok();
  });
}

std::vector<std::uint8_t> Encode(const SetPlayerProperties& m) {
  return Write([&](WireWriter& w) { WriteTextProps(w, m.properties); });
}
bool Decode(std::span<const std::uint8_t> bytes, SetPlayerProperties& m) {
  return Read(bytes, [&](WireReader& r) { return ReadTextProps(r, m.properties); });
}

// Both values are sent even when their set flag is false, which keeps the layout fixed; the
// service looks at a value only if its flag is true.
std::vector<std::uint8_t> Encode(const SetRoomFlags& m) {
  return Write([&](WireWriter& w) {
    w.Bool(m.setVisible);
    w.Bool(m.visible);
    w.Bool(m.setOpen);
    w.Bool(m.open);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, SetRoomFlags& m) {
  return Read(bytes, [&](WireReader& r) {
    m.setVisible = r.Bool();
    m.visible = r.Bool();
    m.setOpen = r.Bool();
    m.open = r.Bool();
    return r.Ok();
  });
}

std::vector<std::uint8_t> Encode(const SetScene& m) {
  return Write([&](WireWriter& w) { w.Text(m.scene); });
}
bool Decode(std::span<const std::uint8_t> bytes, SetScene& m) {
  return Read(bytes, [&](WireReader& r) {
    m.scene = r.Text(kMaxNameLength);
    // An empty name is refused because in Joined an empty scene stands for none published yet.
    return r.Ok() && !m.scene.empty();
  });
}

std::vector<std::uint8_t> Encode(const SetExpectedUsers& m) {
  return Write([&](WireWriter& w) { WriteUserIds(w, m.userIds); });
}
bool Decode(std::span<const std::uint8_t> bytes, SetExpectedUsers& m) {
  return Read(bytes, [&](WireReader& r) { return ReadUserIds(r, m.userIds); });
}

std::vector<std::uint8_t> Encode(const Welcome& m) {
  return Write([&](WireWriter& w) { w.Text(m.region); });
}
bool Decode(std::span<const std::uint8_t> bytes, Welcome& m) {
  return Read(bytes, [&](WireReader& r) {
    m.region = r.Text(kMaxNameLength);
    return r.Ok();
  });
}

std::vector<std::uint8_t> Encode(const Refused& m) {
  return Write([&](WireWriter& w) { w.U8(static_cast<std::uint8_t>(m.cause)); });
}
bool Decode(std::span<const std::uint8_t> bytes, Refused& m) {
  return Read(bytes, [&](WireReader& r) {
    const std::uint8_t cause = r.U8();
    // Checked before the cast, so that an unknown cause doesn't end up in the enum.
    if (cause > kMaxDisconnectCause) return false;
    m.cause = static_cast<DisconnectCause>(cause);
    return r.Ok();
  });
}

std::vector<std::uint8_t> Encode(const Stats& m) {
  return Write([&](WireWriter& w) {
    w.I32(m.rooms);
    w.I32(m.playersInRooms);
    w.I32(m.players);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, Stats& m) {
  return Read(bytes, [&](WireReader& r) {
    m.rooms = r.I32();
    m.playersInRooms = r.I32();
    m.players = r.I32();
    // The counts are signed on the wire, so a negative one has to be turned down explicitly.
    return r.Ok() && m.rooms >= 0 && m.playersInRooms >= 0 && m.players >= 0;
  });
}

std::vector<std::uint8_t> Encode(const Joined& m) {
  return Write([&](WireWriter& w) {
    const Room& room = m.room;
    w.Text(room.name);
    w.U8(room.maxPlayers);
    w.Bool(room.isVisible);
    w.Bool(room.isOpen);
    w.Bool(room.publishUserId);
    w.I32(room.playerTtl);
    w.I32(room.emptyRoomTtl);
    WriteRoomProps(w, room.customProperties);
    WriteKeys(w, room.propertiesListedInLobby);
    // The master's number has to come before the players: the decoder compares each player with it
    // as it reads them.
    w.I32(room.masterClientId);
    w.U16(static_cast<std::uint16_t>(room.players.size()));
    // The map key is not written. The decoder rebuilds it from p.actorNumber, so the two have to
    // agree in the sender's map.
    for (const auto& [actor, p] : room.players) WritePlayer(w, p);
    w.I32(m.localActor);
    w.Text(m.scene);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, Joined& m) {
  return Read(bytes, [&](WireReader& r) {
    Room& room = m.room;
    // Starts from an empty room, since players left in a reused struct would mix with the new ones
    // and upset the size check at the end.
    room = Room{};
    room.name = r.Text(kMaxNameLength);
    room.maxPlayers = r.U8();
    room.isVisible = r.Bool();
    room.isOpen = r.Bool();
    room.publishUserId = r.Bool();
    room.playerTtl = r.I32();
    room.emptyRoomTtl = r.I32();
    if (!ReadRoomProps(r, room.customProperties) || !ReadKeys(r, room.propertiesListedInLobby)) {
      return false;
    }
    room.masterClientId = r.I32();
    const std::size_t n = r.U16();
    if (n > kMaxPlayersInSnapshot) return false;
    // Needs no r.Ok() in its condition, because ReadPlayer returns false after a failed read.
    for (std::size_t i = 0; i < n; ++i) {
      Player p;
      if (!ReadPlayer(r, p)) return false;
      p.isMasterClient = p.actorNumber == room.masterClientId;
      // std::move is only a cast, so p.actorNumber is still intact when it is used as the key.
      room.players[p.actorNumber] = std::move(p);
    }
    m.localActor = r.I32();
    m.scene = r.Text(kMaxNameLength);
    // Two players with one actor number leave the map smaller than n and fail. The local actor has
    // to be in the list too: with players 1 and 2, a localActor of 2 passes and 3 does not.
    return r.Ok() && room.players.size() == n && room.players.contains(m.localActor);
  });
}

std::vector<std::uint8_t> Encode(const OperationFailed& m) {
  return Write([&](WireWriter& w) {
    w.U8(m.op);
    w.I32(m.code);
    w.Text(m.message);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, OperationFailed& m) {
  return Read(bytes, [&](WireReader& r) {
    m.op = r.U8();
    m.code = r.I32();
    m.message = r.Text(kMaxTextValueLength);
    // Only the three requests that have an op value, 1 to 3, can be answered by this message.
    return r.Ok() && m.op >= kOpCreate && m.op <= kOpJoinRandom;
  });
}

std::vector<std::uint8_t> Encode(const PlayerEntered& m) {
  return Write([&](WireWriter& w) { WritePlayer(w, m.player); });
}
bool Decode(std::span<const std::uint8_t> bytes, PlayerEntered& m) {
  return Read(bytes, [&](WireReader& r) { return ReadPlayer(r, m.player); });
}

std::vector<std::uint8_t> Encode(const PlayerLeft& m) {
  return Write([&](WireWriter& w) {
    w.I32(m.actor);
    w.I32(m.masterClientId);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, PlayerLeft& m) {
  return Read(bytes, [&](WireReader& r) {
    m.actor = r.I32();
    m.masterClientId = r.I32();
    // A master of 0 is allowed: the service uses it when no active member is left to take over.
    return r.Ok() && m.actor > 0 && m.masterClientId >= 0;
  });
}

// The whole player is sent, not only the changed part, so the receiver can't tell which field
// changed without comparing.
std::vector<std::uint8_t> Encode(const PlayerChanged& m) {
  return Write([&](WireWriter& w) { WritePlayer(w, m.player); });
}
bool Decode(std::span<const std::uint8_t> bytes, PlayerChanged& m) {
  return Read(bytes, [&](WireReader& r) { return ReadPlayer(r, m.player); });
}

std::vector<std::uint8_t> Encode(const RoomFlags& m) {
  return Write([&](WireWriter& w) {
    w.Bool(m.visible);
    w.Bool(m.open);
  });
}
bool Decode(std::span<const std::uint8_t> bytes, RoomFlags& m) {
  return Read(bytes, [&](WireReader& r) {
    m.visible = r.Bool();
    m.open = r.Bool();
    return r.Ok();
  });
}

std::vector<std::uint8_t> Encode(const Event& m) {
  return Write([&](WireWriter& w) {
    w.U8(m.code);
    w.I32(m.sender);
    w.Bytes(m.content);
  });
}
// Accepts any code and any sender number; only the content length is limited, as for RaiseEvent.
bool Decode(std::span<const std::uint8_t> bytes, Event& m) {
  return Read(bytes, [&](WireReader& r) {
    m.code = r.U8();
    m.sender = r.I32();
    m.content = r.Bytes(kMaxContentBytes);
    return r.Ok();
  });
}

std::vector<std::uint8_t> Encode(const SceneChanged& m) {
  return Write([&](WireWriter& w) { w.Text(m.scene); });
}
bool Decode(std::span<const std::uint8_t> bytes, SceneChanged& m) {
  return Read(bytes, [&](WireReader& r) {
    m.scene = r.Text(kMaxNameLength);
    // Same rule as for SetScene, so a change can't take a published scene back to none.
    return r.Ok() && !m.scene.empty();
  });
}

}  // namespace hosted::realtime::protocol

#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "hosted/net/Channel.h"
#include "hosted/net/Clock.h"
#include "hosted/realtime/RealtimeCallbackTarget.h"
#include "hosted/realtime/RealtimeTypes.h"

namespace hosted::realtime {

struct RealtimeSettings {
  std::string appId;
  std::string gameVersion;  // only clients of equal versions meet
  std::string fixedRegion;  // empty: the service's default region
  bool startInOfflineMode = false;
};

// What the client needs of the game for room-synchronised scene loads.
struct SceneLoader {
  std::function<void(const std::string& sceneName)> loadScene;
  // True once the new screen's components have been enabled and have run their first step.
  std::function<bool()> isSceneReady;
};

// Writes a registered custom value (held in the std::any) as bytes; false on failure.
using CustomSerializer = std::function<bool(const std::any& value, std::vector<std::uint8_t>& out)>;
// Reads the bytes written by the serializer; nothing on failure (the event is then dropped).
using CustomDeserializer =
    std::function<std::optional<std::any>(std::span<const std::uint8_t> bytes)>;

enum class ClientState {
  Disconnected,
  ConnectingToMaster,
  ConnectedToMaster,  // on the master: may create or join rooms
  Joining,            // a create or join request is out
  Joined,             // in a room
  Leaving,            // a leave request is out
};

// The real-time multiplayer client the game calls. One class, two forms:
// - online: talks to the room service over a transport (in-process or TCP);
// - offline (OfflineMode(), or settings.startInOfflineMode when connecting): needs no service;
//   connecting yields exactly one OnConnectedToMaster, rooms are one-player rooms made on
//   request, RaiseEvent returns true and delivers nothing, IsMasterClient() is always true and
//   the local actor is 1.
// Everything the game sees (callbacks, received events, scene loads) happens inside Service(),
// which the game calls once per frame on its main thread. No other thread calls in.
class RealtimeClient {
 public:
  using EventHandler = std::function<void(const EventData&)>;

  // transport may be null: then only offline mode can connect.
  RealtimeClient(std::shared_ptr<net::Transport> transport, net::MillisClock clock);
  ~RealtimeClient();
  RealtimeClient(const RealtimeClient&) = delete;
  RealtimeClient& operator=(const RealtimeClient&) = delete;

  // Takes effect at the next connection.
  void SetTransport(std::shared_ptr<net::Transport> transport);
  void SetSceneLoader(SceneLoader loader);

  // Settings and modes.
  RealtimeSettings& Settings() { return settings_; }
  const RealtimeSettings& Settings() const { return settings_; }
  bool OfflineMode() const { return offlineMode_; }
  // Switching while connected disconnects first (OnDisconnected(ClientRequested)). Switching
  // off also clears settings.startInOfflineMode, so the next connection goes online.
  void SetOfflineMode(bool offline);
  const std::string& GameVersion() const { return settings_.gameVersion; }
  // The region connected to; empty while not connected online.
  const std::string& CloudRegion() const { return region_; }

  // The local player.
  const Player& LocalPlayer() const { return local_; }
  const std::string& NickName() const { return local_.nickName; }
  void SetNickName(const std::string& nickName);  // propagates when in a room
  void SetUserId(const std::string& userId);      // sent with the next connection
  // Merged into the local player's properties; propagates when in a room.
  void SetLocalPlayerProperties(const PlayerProperties& properties);

  // Connection. ConnectUsingSettings is asynchronous: exactly one OnConnectedToMaster or
  // OnDisconnected(cause) follows. False when already connected or connecting.
  bool ConnectUsingSettings();
  // Leaves the room and the service; IsConnected() is false at once. The next dispatch brings
  // OnLeftRoom (when in a room) then OnDisconnected(ClientRequested). No-op when disconnected.
  void Disconnect();
  ClientState State() const { return state_; }
  // How long the service may stay silent before the connection counts as lost
  // (OnDisconnected(ClientTimeout)); 0 keeps the transport's own limit. Applies to the current
  // connection at once and to every later one.
  void SetSilenceTimeout(std::int64_t ms);
  std::int64_t SilenceTimeout() const { return silenceTimeoutMs_; }
  bool IsConnected() const;
  bool IsConnectedAndReady() const;
  bool InRoom() const { return state_ == ClientState::Joined; }
  bool IsMasterClient() const;
  // Null outside a room.
  const Room* CurrentRoom() const { return InRoom() ? &room_ : nullptr; }

  // Matchmaking. Each returns false when the request cannot be sent (disconnected, or
  // refused at once: then the matching failure callback follows at the next dispatch).
  bool JoinRandomRoom(const std::string& sqlLobbyFilter, std::uint8_t expectedMaxPlayers,
                      MatchmakingMode mode, const TypedLobby& lobby);
  bool CreateRoom(const std::string& roomName, const RoomOptions& options, const TypedLobby& lobby);
  bool JoinRoom(const std::string& roomName);
  // From inside a room: asks for the earliest room, created before this one, that
  // JoinRandomRoom with these terms could enter. OnOlderRoomFound answers (an empty name when
  // there is none). False outside a room online.
  bool FindOlderRoom(const std::string& sqlLobbyFilter, std::uint8_t expectedMaxPlayers,
                     const TypedLobby& lobby);
  // Back to the master afterwards: OnLeftRoom, then OnConnectedToMaster.
  bool LeaveRoom(bool becomeInactive);
  // Room flags and the invitation list belong to the master: false for anyone else.
  bool SetRoomVisible(bool visible);
  bool SetRoomOpen(bool open);
  // Replaces the user ids an invisible room admits by name (its creator is always admitted).
  bool SetExpectedUsers(const std::vector<std::string>& userIds);

  // Events. False when not in a room, for a code of the service's own (200 and above), or
  // for content that cannot be written.
  bool RaiseEvent(std::uint8_t eventCode, const std::any& content,
                  const RaiseEventOptions& raiseOptions, const SendOptions& sendOptions);
  // False when the type or the code is taken.
  bool RegisterType(std::type_index type, std::uint8_t typeCode, CustomSerializer serialize,
                    CustomDeserializer deserialize);
  template <typename T>
  bool RegisterType(std::uint8_t typeCode, CustomSerializer serialize,
                    CustomDeserializer deserialize) {
    return RegisterType(std::type_index(typeid(T)), typeCode, std::move(serialize),
                        std::move(deserialize));
  }
  // Event listeners follow the same rules as callback targets. Returns an id for removal.
  int AddEventListener(EventHandler handler);
  void RemoveEventListener(int id);

  void AddCallbackTarget(RealtimeCallbackTarget* target);
  void RemoveCallbackTarget(RealtimeCallbackTarget* target);

  // Room-synchronised scene loading. With automatic sync on, the master's LoadLevel is
  // followed by every other member. Whenever a synchronised load starts, the rest of the
  // incoming queue is held back until the scene loader reports the new screen ready.
  bool AutomaticallySyncScene() const { return autoSyncScene_; }
  void SetAutomaticallySyncScene(bool on) { autoSyncScene_ = on; }
  void LoadLevel(const std::string& sceneName);
  bool IsHoldingForScene() const { return holding_; }

  // Sends everything queued now instead of at the end of the next Service().
  bool SendAllOutgoingCommands();
  // Dispatches what arrived (callbacks, events, scene loads), then sends what is queued.
  void Service();

  // Service statistics for this client's app, version and region; refreshed about every 5 s.
  int CountOfRooms() const { return statsRooms_; }
  int CountOfPlayersInRooms() const { return statsPlayersInRooms_; }
  int CountOfPlayers() const { return statsPlayers_; }

  // A scene load can hold the queue for at most this long, in case the screen never reports.
  static constexpr std::int64_t kSceneHoldLimitMs = 10000;

 private:
  struct Incoming {
    enum class Kind { Frame, Closed, Local };
    Kind kind = Kind::Local;
    std::uint64_t round = 0;  // dispatched by the first Service() after this round
    net::Frame frame;
    net::ChannelEvent closed;
    std::function<void()> local;
  };
  struct CustomType {
    std::type_index type;
    std::uint8_t code;
    CustomSerializer serialize;
    CustomDeserializer deserialize;
  };
  struct TargetEntry {
    RealtimeCallbackTarget* target;
    std::weak_ptr<const void> life;
  };
  struct ListenerEntry {
    int id;
    std::shared_ptr<EventHandler> handler;
  };

  void Enqueue(Incoming item);
  void Dispatch(Incoming& item);
  void DispatchFrame(const net::Frame& frame);
  void HandleChannelClosed(const net::ChannelEvent& event);
  void LoseConnection(DisconnectCause cause);
  void ResetSession();
  void SendToService(std::uint16_t type, std::vector<std::uint8_t> payload);
  void StartSceneLoad(const std::string& sceneName);
  void EnterOfflineRoom(const std::string& name, const RoomOptions& options, bool created);
  bool RefuseOperation(int op, int code);
  bool EncodeContent(const std::any& content, std::vector<std::uint8_t>& out) const;
  std::optional<std::any> DecodeContent(std::span<const std::uint8_t> bytes) const;
  void DeliverEvent(const EventData& event);
  template <typename F>
  void ForEachTarget(F&& call);
  void ApplyMaster(std::int32_t masterActor);

  std::shared_ptr<net::Transport> transport_;
  net::MillisClock clock_;
  SceneLoader sceneLoader_;
  RealtimeSettings settings_;
  bool offlineMode_ = false;
  bool connectedOffline_ = false;
  ClientState state_ = ClientState::Disconnected;
  std::unique_ptr<net::Channel> channel_;
  std::int64_t silenceTimeoutMs_ = 0;
  std::string region_;
  Player local_;
  Room room_;
  int pendingOp_ = 0;
  std::vector<std::string> createdExpectedUsers_;  // of the room being created
  bool autoSyncScene_ = false;
  bool holding_ = false;
  std::int64_t holdStartedMs_ = 0;
  int statsRooms_ = 0;
  int statsPlayersInRooms_ = 0;
  int statsPlayers_ = 0;
  std::deque<Incoming> incoming_;
  std::uint64_t round_ = 0;
  std::vector<TargetEntry> targets_;
  std::vector<ListenerEntry> listeners_;
  int nextListenerId_ = 1;
  std::vector<CustomType> customTypes_;
};

}  // namespace hosted::realtime

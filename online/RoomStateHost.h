#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/RealtimeCallbacks.h"
#include "online/RoomState.h"

struct GameMessage;

// The live host of the room state machine: holds the current RoomState, switches it, forwards
// every callback of the real-time client to it while enabled, and turns the states' game
// messages ("WaitTooLong", "PlayerJoined", "PlayerLeft", "CancelMatchingEvent") into the next
// state and the connection popup's looks. The online lobby screen carries one; a scripted run
// or a test can carry one alone.
//
// Every change of state, a cancel, an unexpected disconnect and disabling the host kill the
// matchmaking timers, so no bot match or match screen starts after any of them.
class RoomStateHost : public RealtimeCallbacks {
 public:
  static constexpr const char* CANCEL_MATCHING_EVENT = "CancelMatchingEvent";

  // The connection popup's looks (set by the screen that shows the popup).
  struct Looks {
    std::function<void()> playSearching;
    std::function<void()> playSuccess;
    std::function<void()> playFail;        // a named join failed
    std::function<void()> playFailInvite;  // the invited player refused or did not come
  };

  // The kind of the current state; survives screen changes.
  static RoomType& currentRoomType();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // ---- Operations -----------------------------------------------------------------------------
  // A fresh start: no connection, no state, no bot, no replay or hang-in flags.
  void SetToDefault();
  // Kills the matchmaking timers and makes a new state of the kind current.
  void ChangeState(RoomType roomType);
  void ChangeRoomType(RoomType roomType) { currentRoomType() = roomType; }
  // A random search: the match screen to load for a bot match, the bot forgotten, the
  // searching look.
  void PlayRandom();
  // A normal state, connected.
  void StartNormal();
  // A challenge to the player with this id: a private state, connected.
  void StartChallenge(const std::string& invitedId);
  // The invitation stored in the hand-over fields was accepted: join the inviter's room.
  void JoinInvitation();
  // The invited player did not come: disconnect, the invitation-failed look, "PlayerLeft".
  void HandlePlayerNotAccept();
  // A refusal from the player with this id: ends a pending challenge to that very player and
  // nothing else.
  void HandleRefuseMessage(const std::string& senderId);
  // Kills the matchmaking timers of every state.
  void KillTimers();

  RoomState* joinState() { return joinState_.get(); }
  Looks looks;

  // ---- Real-time callbacks (forwarded to the state) ------------------------------------------
  void OnConnectedToMaster() override;
  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(int returnCode, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(int returnCode, const std::string& message) override;
  void OnJoinRandomFailed(int returnCode, const std::string& message) override;
  void OnPlayerEnteredRoom(const hosted::realtime::Player& newPlayer) override;
  void OnPlayerLeftRoom(const hosted::realtime::Player& otherPlayer) override;
  void OnLeftRoom() override {}
  void OnOlderRoomFound(const std::string& roomName) override;

  // The name of the last real-time callback received and of the current state (diagnostics).
  std::string debugCallback;
  std::string debugRoomState;

 private:
  void HandleWaitTooLong(const GameMessage& message);
  void HandlePlayerJoined(const GameMessage& message);
  void HandlePlayerLeft(const GameMessage& message);
  void HandleCancelMatching(const GameMessage& message);
  void Play(const std::function<void()>& look) const;

  std::unique_ptr<RoomState> joinState_;
  int listeners_[4] = {};
};

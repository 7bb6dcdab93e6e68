#pragma once

#include <any>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "online/RoomState.h"

class RoomStateHost;
struct GameMessage;
namespace engine {
class Text;
}

// What the two waiting screens share: they carry the room state host (which receives every
// real-time callback while the screen is enabled and turns the states' game messages into the
// next state), hold a state of one of three kinds (Private, Normal, Bot) and start a private
// room when an invitation goes out (OnInviteRoom with the invited player's id).
//
// A state runs only once Connect is called on it: StartNormal, an invitation, or a disconnect
// that reaches a bot state. The invitation that the private state itself posts once its room
// exists is the same challenge and starts nothing new. An invitation accepted here is joined by
// the private-room connection, so the screen then drops its own state.
class WaitingScreen : public engine::Component {
 public:
  engine::Ref<RoomStateHost> host;
  // The kind of state this screen holds; the next enable makes a new state of it.
  RoomType currentRoomType = RoomType::Normal;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  // A fresh start: no connection, no state, no bot, no replay or hang-in flags.
  void SetToDefault();
  // Private, Normal or Bot: a new state of that kind; any other kind changes nothing.
  void ChangeState(RoomType roomType);
  void ChangeRoomType(RoomType roomType) { currentRoomType = roomType; }
  virtual void RefreshText();
  // A normal state, connected.
  void StartNormal();

  RoomState* joinState() const;
  // Name of the current state and of the last real-time callback (diagnostics).
  const std::string& debugRoomState() const;
  const std::string& debugCallback() const;

  void HandleInviteRoom(const std::any& payload);
  // An invitation accepted on this screen: the state steps aside for the private connection.
  void HandleAcceptInvitation(const std::any& payload);

 protected:
  virtual void HandlePlayerJoined(const GameMessage& message);
  virtual void HandlePlayerLeft(const GameMessage& message);

 private:
  void DestroyPrivateConnection();

  int listeners_[3] = {};
  bool listening_ = false;
};

// The waiting screen without texts.
class WaitingView : public WaitingScreen {
 public:
  // The screen while it exists and is enabled (null otherwise).
  static WaitingView* Instance();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

// The waiting screen for online matchmaking: the player's own id, a random opponent or a friend
// by id, the state of the wait and the opponent's name once one joined.
class WaitingRoom : public WaitingScreen {
 public:
  // The screen while it exists and is enabled (null otherwise).
  static WaitingRoom* Instance();

  engine::Ref<engine::Text> opponentName;
  engine::Ref<engine::Text> playerARandomText;
  engine::Ref<engine::Text> orText;
  engine::Ref<engine::Text> myPlayerIdText;
  engine::Ref<engine::Text> id;
  engine::Ref<engine::Text> startAGameText;
  engine::Ref<engine::Text> waitingForOpponentText;
  engine::Ref<engine::Text> waitingForOpponentAcceptText;
  engine::Ref<engine::Text> inviteFriend;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void RefreshText() override;

 protected:
  void HandlePlayerJoined(const GameMessage& message) override;
  void HandlePlayerLeft(const GameMessage& message) override;
};

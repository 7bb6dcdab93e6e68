#pragma once

#include "online/RoomStateHost.h"

// The room state host of a friend challenge started where no online lobby drives the room
// states (the friends and leaderboard screens). It lives on an object of the current screen,
// made for one challenge: a new challenge, the connection popup's cancel, leaving the room or
// the next screen load ends it. Ended before the friend came, it drops the connection, so the
// friend cannot land in a room nobody waits in. The kind of state the lobby last held is given
// back when it goes.
class FriendChallengeHost final : public RoomStateHost {
 public:
  static constexpr const char* kObjectName = "FriendChallenge";

  // The challenge sets its own state: no random search starts here.
  void Start() override {}
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The invited friend entered: the match starts and keeps the connection.
  bool matchStarted = false;
  // Ended by the friend service, which has dealt with the connection itself.
  bool released = false;

 private:
  RoomType previousRoomType_ = RoomType::Normal;
  int cancelListener_ = 0;
};

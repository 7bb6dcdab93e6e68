#pragma once

#include <string>

#include "core/RealtimeCallbacks.h"
#include "engine/core/Routine.h"

class ConnectPlayerPopup;

// Joins the inviter's room for a challenge this player accepted away from the online lobby,
// and loads the match screen once in. It lives on an object of its own, made for the join and
// gone with the next screen load, the connection popup's closing or the lobby.
//
// A disconnect it asked for (to start from a fresh connection) connects again at once; any
// other one waits before the next attempt, 1 s first and twice as long each time up to 30 s,
// and after the last attempt the popup shows the failure. Destroyed before it got into the
// room, it drops the connection, so a cancelled join cannot land in the inviter's room later.
class PrivateRoomConnection : public RealtimeCallbacks {
 public:
  static constexpr const char* kObjectName = "PrivateRoomConnection";
  static constexpr const char* COROUTINE_RECONNECT_TAG = "COROUTINE_PRIVATE_RECONNECT_TAG";
  static constexpr int kMaxRetries = 6;
  static constexpr double kFirstRetryDelay = 1.0;
  static constexpr double kLongestRetryDelay = 30.0;

  std::string room;

  // Accepts the connection popup; the looks are played on the popup present when they are due.
  void SetPopup(ConnectPlayerPopup* popup);
  // Joins `roomName`, after dropping a connection still open.
  void Connect(const std::string& roomName);
  // Connects to the real-time service in the region "asia".
  void Connect();

  int RetriesUsed() const { return retries_; }

  void OnDestroy() override;

  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;
  void OnConnectedToMaster() override;
  void OnJoinRoomFailed(int returnCode, const std::string& message) override;
  void OnJoinedRoom() override;

  // The connection object in the current screens, or null.
  static PrivateRoomConnection* Find();

 private:
  engine::Routine ReconnectAfter(double seconds);

  bool disconnectAsked_ = false;
  bool joined_ = false;
  int retries_ = 0;
};

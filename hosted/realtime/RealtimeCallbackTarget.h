#pragma once

#include <memory>
#include <string>

#include "hosted/realtime/RealtimeTypes.h"

namespace hosted::realtime {

// Receiver of the real-time client's callbacks. Register with
// RealtimeClient::AddCallbackTarget while interested (a screen component: while enabled) and
// remove it afterwards. Every callback goes to the targets registered when its dispatch began,
// in registration order; a target that has been destroyed receives nothing, even if it was
// never removed. Callbacks run only inside RealtimeClient::Service().
class RealtimeCallbackTarget {
 public:
  virtual ~RealtimeCallbackTarget() = default;

  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(int /*returnCode*/, const std::string& /*message*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(int /*returnCode*/, const std::string& /*message*/) {}
  virtual void OnJoinRandomFailed(int /*returnCode*/, const std::string& /*message*/) {}
  virtual void OnPlayerEnteredRoom(const Player& /*newPlayer*/) {}
  virtual void OnPlayerLeftRoom(const Player& /*otherPlayer*/) {}
  virtual void OnLeftRoom() {}
  // The answer to RealtimeClient::FindOlderRoom: the older room's name, empty when none.
  virtual void OnOlderRoomFound(const std::string& /*roomName*/) {}

  // Expires when this object is destroyed; the client checks it before every call.
  std::weak_ptr<const void> LifeToken() const { return life_; }

 protected:
  RealtimeCallbackTarget() = default;
  RealtimeCallbackTarget(const RealtimeCallbackTarget&) {}
  RealtimeCallbackTarget& operator=(const RealtimeCallbackTarget&) { return *this; }

 private:
  std::shared_ptr<const void> life_ = std::make_shared<char>(0);
};

}  // namespace hosted::realtime

#pragma once

#include <any>
#include <string>

#include "core/RealtimeCallbacks.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Signal.h"

namespace engine {
class Engine;
class Text;
}  // namespace engine

// The inviter's wait for an acceptance: the invitation's status line, a refusal or a wait of
// `quitCountdown` seconds ends the challenge, the invited player's arrival starts the match.
// Only the player the challenge went to (PlayerData::_TempIdWhoInvited) counts: a refusal or an
// arrival of anyone else is ignored.
class WaitingInviteAccept : public RealtimeCallbacks {
 public:
  engine::Ref<engine::Text> text;
  float quitCountdown = 20.0f;

  void OnEnable() override;
  void OnDisable() override;

  void HandleRefuseMessage(const std::any& data);
  // The invited player did not come: a toast, the connection dropped, "PlayerLeft".
  void HandlePlayerNotAccept();
  void HandleCancelMatching();
  // Whether the wait for the invited player is still running.
  bool IsWaiting() const { return notAccept_.IsRunning(); }

  void OnPlayerEnteredRoom(const hosted::realtime::Player& newPlayer) override;

 private:
  engine::RoutineHandle notAccept_;
  engine::ScopedConnection refuseSubscription_;
};

// The please-wait popup, the content of the named popup "PrivateConnectPopup".
class WaitingPopup : public engine::Component {
 public:
  static constexpr const char* kPopupName = "PrivateConnectPopup";

  // Opens the popup; its WaitingPopup, or null when it cannot be shown.
  static WaitingPopup* Show();

  engine::Ref<engine::Text> title;

  void OnEnable() override;
  void UpdateText(const std::string& text);
  // Hides its popup.
  void Hide();
};

// A cancel action of the waiting screens.
class WaitingForComponent : public engine::Component {
 public:
  static constexpr const char* CANCEL_MATCHING = "CancelMatchingEvent";

  void HandleCancelMatching();
};

// Registers the named popup "PrivateConnectPopup" with the popup package.
void RegisterWaitingPopup(engine::Engine& engine);

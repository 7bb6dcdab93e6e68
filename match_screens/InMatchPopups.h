#pragma once

#include <any>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "engine/ui/Graphic.h"

namespace engine {
class Button;
class Popup;
}  // namespace engine

// The behaviours on the named popups the popup host opens during a match. They fill their
// texts, count and pass the player's choice on; what follows is wired by the host or on the
// popup templates.

// "Pause": resume or go home.
class PausePopup : public engine::Component {
 public:
  static constexpr const char* kName = "Pause";

  engine::Ref<engine::Graphic> title;
  engine::Ref<engine::Graphic> desc;
  engine::Ref<engine::Popup> popup;

  // Writes the texts and shows the popup (the host has paused the match first).
  void Show();
  // Resumes the match timers and hides the popup.
  void CancelPause();
  // Leaves the match for the start menu.
  void BackToMainMenu();
};

// "OpponentDisconnected": the opponent has left the app; counts the waiting time down.
class OpponentDisconnectedPopup : public engine::Component {
 public:
  static constexpr const char* kName = "OpponentDisconnected";
  static constexpr const char* NETWORK_COUNTDOWN_TAG = "NETWORK_COUNTDOWN_TAG";

  engine::Ref<engine::Graphic> title;
  engine::Ref<engine::Graphic> desc;
  engine::Ref<engine::Graphic> countdownText;
  engine::Signal<> OnCountDownEnd;

  void OnEnable() override;
  void OnDisable() override;
  void Post() { OnCountDownEnd.Emit(); }

 private:
  engine::Routine Countdown(float duration);
};

// "OpponentDisconnectedForever": the opponent has left the room; confirm.
class OpponentDisconnectedForeverPopup : public engine::Component {
 public:
  static constexpr const char* kName = "OpponentDisconnectedForever";

  engine::Ref<engine::Graphic> title;
  engine::Ref<engine::Graphic> description;
  engine::Ref<engine::Button> confirmButton;
  engine::Ref<engine::Graphic> confirmLabel;
  engine::Signal<> OnConfirm;

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::ScopedConnection confirmListener_;
};

// "NetworkError": the connection is lost; quit. The quit handler lives while the popup shows,
// so one tap quits once however often the popup was shown before.
class NetworkErrorPopup : public engine::Component {
 public:
  static constexpr const char* kName = "NetworkError";

  engine::Ref<engine::Graphic> title;
  engine::Ref<engine::Graphic> description;
  engine::Ref<engine::Button> quitButton;
  engine::Ref<engine::Graphic> quitLabel;
  engine::Signal<> OnQuit;

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::ScopedConnection quitListener_;
};

#pragma once

#include <functional>

// Calls of the mode controllers into parts of the game that are built beside them: the popup
// host's opponent-disconnected popups, the network controller's connectivity probe and the
// advertising facade's rewarded advert. Each seam does nothing (or answers "absent") until its
// owner installs the real call.
struct MatchModeSeams {
  // UIController.ShowOpponentDisconnectedForeverPopUp / ShowOpponentDisconnectedPopup /
  // HideOpponentDisconnectedPopup.
  std::function<void()> showOpponentDisconnectedForeverPopUp;
  std::function<void()> showOpponentDisconnectedPopup;
  std::function<void()> hideOpponentDisconnectedPopup;
  // UIController.ShowNetworkDisconnectPopUp.
  std::function<void()> showNetworkDisconnectPopUp;
  // NetworkController.isCheckInternet = value.
  std::function<void(bool)> setCheckInternet;
  // Whether the advertising facade exists.
  std::function<bool()> advertisingExists;
  // Subscribes to the facade's rewarded-advert completion; returns a handle for the
  // unsubscription.
  std::function<int(std::function<void()>)> subscribeRewardedAdCompleted;
  std::function<void(int)> unsubscribeRewardedAdCompleted;

  static MatchModeSeams& Get();
  // Back to the defaults (tests).
  static void Reset();
};

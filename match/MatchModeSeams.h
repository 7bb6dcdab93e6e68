#pragma once

#include <functional>

#include "core/PerEngine.h"

// Calls of the mode controllers into parts of the game that are built beside them: the popup
// host's opponent-disconnected popups and the network controller's connectivity probe (the
// rewarded advert's seams are services/RewardedAdSeams.h). Each seam does nothing until its
// owner installs the real call on the engine.
struct MatchModeSeams : PerEngine<MatchModeSeams> {
  // UIController.ShowOpponentDisconnectedForeverPopUp / ShowOpponentDisconnectedPopup /
  // HideOpponentDisconnectedPopup.
  std::function<void()> showOpponentDisconnectedForeverPopUp;
  std::function<void()> showOpponentDisconnectedPopup;
  std::function<void()> hideOpponentDisconnectedPopup;
  // UIController.ShowNetworkDisconnectPopUp.
  std::function<void()> showNetworkDisconnectPopUp;
  // NetworkController.isCheckInternet = value.
  std::function<void(bool)> setCheckInternet;
};

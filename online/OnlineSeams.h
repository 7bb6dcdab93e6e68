#pragma once

#include <functional>

// Calls of the online layer into the popup host, which is built beside it. Each seam does
// nothing until its owner installs the real call; the caller logs when it is missing.
struct OnlineSeams {
  // UIController.ShowNetworkDisconnectPopUp: the "NetworkError" popup, the probe switched off
  // and the match paused.
  std::function<void()> showNetworkDisconnectPopUp;

  static OnlineSeams& Get();
  // Back to the defaults (tests).
  static void Reset();
};

#pragma once

#include <functional>

// Calls of the match rules into parts of the game built beside the match engine. Each seam has
// a harmless default until its owner installs the real call.
struct MatchSeams {
  // BackendController.UploadElo: publishes the stored rating after an online match.
  std::function<void()> uploadElo;

  static MatchSeams& Get();
  // Back to the defaults (tests).
  static void Reset();
};

#pragma once

#include <string>

#include "engine/core/Component.h"

// The store, company and rate-us links of the menus, bound to buttons. Each address is the
// game's configuration; it reaches the desktop's browser only when it is an http or https link
// (the link opener refuses any other).
class URLController : public engine::Component {
 public:
  void OpenPlayStoreURL();
  void OpenAppStoreURL();
  void OpenWebURL();
  // The store page to rate the game: the Android store on Android, the iOS store elsewhere.
  void RateUs();

  // Opens an address through the link opener; false when it was refused or none is there.
  static bool Open(const std::string& url);
};

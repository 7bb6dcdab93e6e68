#pragma once

// Shows that the invited player refused this player's challenge. The chat controller gets the
// refusal; the screens that wait for the answer show it, through the view they register as an
// engine service.
class IChallengeRefusalView {
 public:
  virtual ~IChallengeRefusalView() = default;
  // `privately`: the refusal of a challenge sent through a private room.
  virtual void ShowRefusal(bool privately) = 0;
};

/*
 * Keeps the mode controllers' seam table and empties it together with the rewarded advert's.
 */
#include "match/MatchModeSeams.h"

#include "services/RewardedAdSeams.h"

MatchModeSeams& MatchModeSeams::Get() {
  static MatchModeSeams seams;
  return seams;
}

void MatchModeSeams::Reset() {
  Get() = MatchModeSeams{};
  RewardedAdSeams::Reset();
}

/*
 * Hands out the seams and clears them in place, so references from Get stay valid.
 */
#include "services/RewardedAdSeams.h"

RewardedAdSeams& RewardedAdSeams::Get() {
  static RewardedAdSeams seams;
  return seams;
}

void RewardedAdSeams::Reset() {
  Get() = RewardedAdSeams{};
}

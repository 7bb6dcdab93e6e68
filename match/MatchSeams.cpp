/*
 * Keeps one static seam table; Reset assigns over it in place.
 */
#include "match/MatchSeams.h"

MatchSeams& MatchSeams::Get() {
  static MatchSeams seams;
  return seams;
}

void MatchSeams::Reset() {
  Get() = MatchSeams{};
}

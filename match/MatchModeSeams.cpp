#include "match/MatchModeSeams.h"

MatchModeSeams& MatchModeSeams::Get() {
  static MatchModeSeams seams;
  return seams;
}

void MatchModeSeams::Reset() {
  Get() = MatchModeSeams{};
}

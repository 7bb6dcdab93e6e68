#include "match/BotMessage.h"

int BotMessage::GetDifficultyFromRatio(float ratio) {
  // Bands of the normal distribution (cumulative percent at -3, -2, -1, +1, +2, +3 sigma). The
  // first two limits compare in single precision, the other four in double precision.
  if (ratio <= 0.14f) return 1;
  if (ratio <= 2.28f) return 2;
  const double wide = ratio;
  if (wide <= 15.87) return 3;
  if (wide <= 84.13) return 4;
  if (wide <= 97.72) return 5;
  if (wide <= 99.86) return 6;
  return 7;
}

/*
 * Turns a duel's outcome and a player's pace into numbers. DeltaElo combines the other two rating
 * functions; the speed stands apart.
 */
#include "match/MatchRating.h"

#include <cmath>

#include "engine/core/Log.h"
#include "match/WholeNumber.h"

namespace MatchRating {

float KFactor(int matchCount, int difficultyIndex) {
  float k = matchCount < 30 ? 20.0f : (matchCount < 60 ? 10.0f : 5.0f);
  if (difficultyIndex == 2) {
    k *= 2.0f;
  } else if (difficultyIndex == 1) {
    k *= 1.5f;
  }
  return k;
}

float ExpectedScore(float ownElo, float opponentElo) {
  return 1.0f / (1.0f + std::pow(10.0f, (opponentElo - ownElo) / 400.0f));
}

int DeltaElo(int ownElo, int opponentElo, int matchCount, int difficultyIndex, bool isWin) {
  const float expected = ExpectedScore(static_cast<float>(ownElo), static_cast<float>(opponentElo));
  const float won = isWin ? 1.0f : 0.0f;
  // Rounding up favours the player both ways. With equal ratings and a factor of 5, a win gives
  // 2.5 and adds 3, while a defeat gives -2.5 and takes 2.
  const float delta = std::ceil((won - expected) * KFactor(matchCount, difficultyIndex));
  return WholeNumber::TruncateClamped(delta);
}

float AverageSpeedPerMinute(int correctAnswers, float secondsOfPlay) {
  const float speed = static_cast<float>(correctAnswers) / secondsOfPlay * 60.0f;
  engine::Log::Debugf("[QuestionController] Average Speed: {}", speed);
  // Zero seconds has already made the speed infinite or NaN above, so this turns it into 0.
  // Normally 7 correct in 90 seconds gives 4.67.
  if (correctAnswers < 1 || secondsOfPlay == 0.0f || !std::isfinite(speed)) return 0.0f;
  // Two decimals, ties to even, on the value widened to double (the default rounding mode of
  // nearbyint is to nearest, ties to even).
  return static_cast<float>(std::nearbyint(static_cast<double>(speed) * 100.0) / 100.0);
}

}  // namespace MatchRating

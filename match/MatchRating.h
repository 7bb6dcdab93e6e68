#pragma once

// The arithmetic of a match result, in single precision: the rating change of a duel and the
// average speed of the local player.
namespace MatchRating {

// The rating factor: 20 below 30 finished matches, 10 below 60, else 5; doubled at difficulty
// index 2 and times 1.5 at index 1.
float KFactor(int matchCount, int difficultyIndex);

// The expected score 1 / (1 + 10^((opponent - own) / 400)).
float ExpectedScore(float ownElo, float opponentElo);

// (W - E) x K rounded up toward positive infinity, W being 1 for a win and 0 for a defeat.
int DeltaElo(int ownElo, int opponentElo, int matchCount, int difficultyIndex, bool isWin);

// Correct answers per minute, rounded to two decimals with ties to even; 0 when no answer was
// correct or the clock did not run.
float AverageSpeedPerMinute(int correctAnswers, float secondsOfPlay);

}  // namespace MatchRating

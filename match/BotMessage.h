#pragma once

#include <vector>

// The bot's view of one question, posted locally for every question of a bot match. The
// class-level fields describe the current bot, kept across rematches until ResetBot.
struct BotMessage {
  int playerRank = 0;
  int currentQuestionIndex = 0;  // 1 for the first question
  int totalQuestion = 0;         // the points target
  int playerScore = 0;
  int botScore = 0;
  std::vector<float> wrongResults;
  float correctResult = 0;
  float number1 = 0;
  float number2 = 0;
  int operatorIndex = 0;
  float playerAverageCorrectAnswer = 0;  // percent
  float playerAverageResponseTime = 0;   // seconds
  int playerQuestionCount = 0;
  int playerMatchCount = 0;
  float playerWinRate = 0;  // percent
  int playerElo = 0;

  static inline thread_local int modeDifficultyIndex =
      0;  // the player's difficulty when the bot was chosen
  static inline thread_local int botDifficultyIndex = 0;  // the bot's level, 1 to 7
  static inline thread_local int botElo = 0;
  static inline thread_local bool isEmpty = true;  // no bot chosen yet

  // The level (band 1 to 7) of a percentage from 0 to 100; see the band limits in the .cpp.
  static int GetDifficultyFromRatio(float ratio);
  // The next bot match meets a new bot.
  static void ResetBot() { isEmpty = true; }
};

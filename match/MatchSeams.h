#pragma once

#include <functional>

#include "core/PerEngine.h"

// Calls of the match rules into parts of the game that are built beside the match engine: the
// bot's record of the player's answers, the bot's emotions and the rating upload. Each seam has
// a harmless default until its owner installs the real call on the engine.
struct MatchSeams : PerEngine<MatchSeams> {
  // The player's recorded answers for one operation and difficulty.
  struct PlayerRecord {
    float averageTime = 2.0f;   // seconds
    float shareCorrect = 0.5f;  // 0 to 1
    int count = 0;              // answers behind the two values
  };

  // BotData.GetBotInfo(operation, difficulty).
  std::function<PlayerRecord(int operation, int difficulty)> getBotInfo;
  // BotData.SavePlayerQuestionInfo(operation, difficulty, seconds, correct).
  std::function<void(int operation, int difficulty, float seconds, bool correct)>
      savePlayerQuestionInfo;
  // BotControllerExtension.GetPlayerRank.
  std::function<int()> getPlayerRank;
  // The bot's emotion to show: the opening one at match start (opening true), else the one it
  // chose while answering the previous question.
  std::function<void(bool opening)> showBotEmotion;
  // BackendController.UploadElo.
  std::function<void()> uploadElo;
};

#pragma once

#include <any>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "match/MatchMessages.h"

class RandomSource;
struct BotMessage;

// The computer opponent. For each question of a bot match it thinks for a modelled time, then
// answers as actor 999 on the local bus, exactly where a tap would have sent the answer. Its
// speed and accuracy follow the player's own record once the player has 10 or more recorded
// answers for the operation and difficulty, else the base tables; its level (1 weakest to 7
// strongest) and rating are those of the current bot in BotMessage.
class Bot : public engine::Component {
 public:
  static constexpr const char* COROUTINE_BRAIN_PROCESS_TAG = "COROUTINE_BRAIN_PROCESS_TAG";
  static constexpr int kActorNumber = 999;
  // The longest response the models may give, and what is added to it as reading time.
  static constexpr float kMaxResponse = 9.0f;
  static constexpr float kReadingTime = 0.2f;

  Bot();
  ~Bot() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Starts thinking about one question (a new question replaces any thought still running).
  void Execute(const BotMessage& message);

  // Meets a new bot when none is chosen yet: its level from a whole-number draw of 0 to 99 and
  // its rating around the player's. Done when a bot match starts, so a match that ends early
  // still has its opponent's rating. Does nothing while a bot is chosen (rematches keep it).
  static void ChooseBot(int modeDifficulty, float playerWinrate, int playerMatchCount,
                        int playerElo, RandomSource& random);

  // The response time in seconds, capped at kMaxResponse; chooses the bot's rating when no bot
  // is chosen yet.
  static float Response(int botDiff, int modeDiff, float avgResponse, int playerQCount,
                        float playerWinrate, int playerELO, int tempQuestIndex, int matchCount,
                        RandomSource& random);
  static float baseAIResponse(int botDiff, int modeDiff, RandomSource& random);
  static float DDAAlgorithm(float avgResponse, int botDiff, RandomSource& random);
  // The least time a person needs to read and answer the question, seconds.
  static float GetMinAnswerTime(int operatorIndex, float number1, float number2,
                                float correctAnswer);
  // Sets BotMessage::botElo around the player's rating and returns the offset (matchCount is
  // not used; the caller passes 50 as the win rate below 10 matches).
  static int GetDeltaElo(float playerWinrate, int playerElo, int botDiff, int matchCount,
                         RandomSource& random);

  // The decided answer and the thinking time of one question (the draws of Execute).
  struct Decision {
    float thinkingTime = 0;
    AnswerMessage answer;
  };
  static Decision Decide(const BotMessage& message, RandomSource& random);

  std::string botName = "Bot";

  // The alternative model, not used in matches: after `duration` seconds the bot answers with
  // the chance of its brain's three factors (BotBrain::Think), the correct result or one of the
  // wrong ones drawn at random.
  void EnumeratorThinking(double duration, float playerRank, float questionLeft,
                          float scoreDistance, float correctResult, std::vector<float> wrongResult);

 private:
  void HandleBotActivated(const std::any& payload);
  void HandleCompleteQuestion(const std::any& payload);
  void HandlePause(const std::any& payload);
  engine::Routine Thinking(double seconds, AnswerMessage answer);
  engine::Routine ThinkWithFactors(double duration, float playerRank, float questionLeft,
                                   float scoreDistance, float correctResult,
                                   std::vector<float> wrongResult);

  std::unique_ptr<RandomSource> random_;
};

#pragma once

#include <any>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/EventEnums.h"
#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "core/RealtimeCallbacks.h"
#include "engine/core/Routine.h"
#include "match/MatchMessages.h"
#include "match/QuestionEntity.h"
#include "match/RandomSource.h"

// The rules of one match: readiness, question creation by the master, the decision of each
// question (the first correct answer wins; two wrong answers end it for both), scoring, the
// next question, time-up, giving up and the end of the match with its statistics and rating.
// Training, two-player and bot matches run on an offline client where every raised event is
// posted locally and this client is the master; in a duel between two people each device runs
// its own controller and the master decides. One controller lives on each match screen.
class QuestionController : public RealtimeCallbacks {
 public:
  static constexpr float WATCHING_AFTER_RESULT_TIME = 1.0f;
  static constexpr const char* COROUTINE_WATCHING_TAG = "COROUTINE_TIME_WATCHING_TAG";
  static constexpr const char* COROUTINE_AVERAGE_SPEED_TAG = "COROUTINE_QUESTION_PER_MINUTE_TAG";

  QuestionController();
  ~QuestionController() override;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  virtual void HandlePause(const std::any& payload);
  virtual void HandleAbandon(const std::any& payload);
  virtual void HandleCountdownCompleted(const std::any& payload);
  virtual void HandleCreateQuestion(const std::any& payload);
  virtual void HandleDecideResult(const std::any& payload);
  virtual void HandlePlayerAnswered(const std::any& payload);
  virtual void HandleOnCompleteQuestion(const std::any& payload);
  virtual void HandleOnTimeUp(const std::any& payload);
  virtual void HandleOnEndGame(const std::any& payload);
  virtual void HandleOnEloValueCame(const std::any& payload);
  virtual void SaveStats(ModeEnums::Type mode, QuestionEnums::Type type);
  virtual void InitParameters();
  virtual void CreateQuestion();
  virtual void NextQuestion();
  virtual std::unique_ptr<QuestionEntity> ConvertIndexToQuestion(int operatorIndex);
  virtual float CalculateAverageSpeedPerMinute();
  virtual int CalculateNewDeltaElo(int difficultyModeIndex, bool isWin);

  // Editor switch: when on, ready signals are only counted.
  bool isSkipCountdown = false;
  // The match clock: seconds of play, pauses excluded. Runs from the first question on.
  float timeSinceEnterMatch = 0;
  float timeToStartLastQuestion = 0;
  bool isEndGame = false;
  int correctAnswers = 0;
  int wrongAnswers = 0;
  int rivalCorrectAnswers = 0;
  int rivalWrongAnswers = 0;
  std::vector<float> tempWrongResult;
  float tempCorrectResult = 0;
  float tempNumber1 = 0;
  float tempNumber2 = 0;
  int tempOperatorIndex = 0;
  float tempPlayerAvgCorrect = 0;
  float tempPlayerAvgResponse = 0;
  int playerQuestionCount = 0;
  int countForReady = 0;
  int countAnswerSignal = 0;
  bool isDecided = false;

  // Whether the current question still takes answers (created, neither decided nor completed).
  bool IsQuestionOpen() const { return isQuestionOpen_; }
  // Whether the scores or the last question have decided a match against an opponent: from
  // then on a give-up or a quit of either side changes neither result.
  bool IsMatchDecided() const { return matchDecided_; }
  bool IsMatchClockRunning() const;

 protected:
  // Draws one of `operations` and raises the question built from its profile (master only).
  // The online controller draws among every operation of the age category.
  void CreateQuestionFrom(const std::vector<int>& operations);
  // Whether the answer is right for the current question, computed here rather than taken
  // from the sender.
  bool IsAnswerCorrect(const AnswerMessage& answer) const;

  engine::Routine EnumeratorNextQuestion(float seconds);
  engine::Routine EnumeratorAverageSpeed();

  RandomSource& Random();

 private:
  void HandleChangedQuestionType(const std::any&) { InitParameters(); }
  void StartMatchClock();
  void DebugTrace(const std::string& text) const;

  std::unique_ptr<EngineRandomSource> random_;
  QuestionMessage currentQuestion_;
  // The actors who answered the current question: each counts once.
  std::set<int> answeredActors_;
  bool matchDecided_ = false;
  bool isQuestionOpen_ = false;
  bool isQuestionCompleted_ = true;
  bool clockStarted_ = false;
};

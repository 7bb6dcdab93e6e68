#pragma once

#include <any>
#include <cstdint>

#include "match/QuestionController.h"

// The match rules of an online duel (against a person or the bot): every operation of the age
// category can be drawn, the result screen follows the end of the match, quitting the app gives
// the match up, and "hang-in": while the app is in the background (its window minimised or
// hidden) the match is paused and the opponent told; coming back within the remote wait time
// resumes it, coming back later gives it up.
//
// The ends of a duel that the network brings: the opponent leaving the room ends the match at
// once as this side's win by abandonment; this side losing its own connection (or hearing
// nothing from the services for GameConfig::onlineSilenceTimeout seconds) ends it as this
// side's own abandonment under the network-error popup. Once the scores or the last question
// have decided the match, neither changes its result.
class OnlineQuestionController : public QuestionController {
 public:
  // Ticks of 100 ns.
  static constexpr double kTicksPerSecond = 1.0e7;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void CreateQuestion() override;
  void HandleOnEndGame(const std::any& payload) override;
  void HandleOnEloValueCame(const std::any& payload) override;
  int CalculateNewDeltaElo(int difficultyModeIndex, bool isWin) override;

  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;

  void OnPlayerLeftRoom(const hosted::realtime::Player& otherPlayer) override;
  void OnLeftRoom() override;
  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;

  // The moment the player left the app, in ticks of the monotonic clock.
  int64_t hangInCountdownTime = 0;

 private:
  void CallHangIn();
  void ReturnFromHangIn();
  bool opponentRatingReceived_ = false;
};

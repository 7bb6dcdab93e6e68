#pragma once

#include "core/RealtimeCallbacks.h"
#include "engine/core/Ref.h"

class Countdown;
struct GameMessage;

// The bookkeeping of bot matches that spans the screen's components: a bot match is counted
// once in PlayerData::_TempMatchWithBotCount, whichever component sees it first, and the bot is
// chosen when the match starts.
namespace BotMatch {

// A new online match screen begins (its components are being enabled).
void BeginMatch();
// In a bot match: counts the match unless it is counted already, and chooses the bot when none
// is chosen. Does nothing outside bot matches.
void OnBotMatchStart();
// Whether the current match has been counted.
bool IsCounted();
// The number of the current bot match in this run of bot matches (1 for the first), counted
// or not yet.
int MatchNumber();

}  // namespace BotMatch

// The mode controller of the online match screen: sets the online mode, plays the match
// against the bot when the real-time client is not connected, runs the countdown and turns its
// end into this player's ready signal.
class OnlineController : public RealtimeCallbacks {
 public:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;

  // Raises OnCountdownCompleted to the master client with the local actor number.
  void SendEvent();

  engine::Ref<Countdown> countdown;

 private:
  void OnCountDownEnd(const GameMessage& message);
  int countdownListener_ = 0;
};

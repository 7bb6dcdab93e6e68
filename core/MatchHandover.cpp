/*
 * Keeps one match and one session object per thread, created on first use, and resets them by
 * assigning default-built values.
 */
#include "core/MatchHandover.h"

#include "engine/core/Log.h"

MatchState& MatchHandover::Match() {
  thread_local MatchState state;
  return state;
}

SessionState& MatchHandover::Session() {
  thread_local SessionState state;
  return state;
}

void MatchHandover::ResetTemp() {
  engine::Log::Debug("ResetTemp");
  Match() = MatchState{};
}

void MatchHandover::ResetProcessFields() {
  ResetTemp();
  Session() = SessionState{};
}

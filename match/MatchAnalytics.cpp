#include "match/MatchAnalytics.h"

#include <utility>

#include "engine/core/Log.h"

namespace {
MatchAnalytics::Sink& CurrentSink() {
  static MatchAnalytics::Sink sink;
  return sink;
}
}  // namespace

void MatchAnalytics::LogEvent(std::string_view eventName) {
  engine::Log::Debugf("[MatchAnalytics] {}", eventName);
  if (CurrentSink()) CurrentSink()(eventName);
}

bool MatchAnalytics::HasSink() {
  return static_cast<bool>(CurrentSink());
}

MatchAnalytics::Sink MatchAnalytics::SetSink(Sink sink) {
  return std::exchange(CurrentSink(), std::move(sink));
}

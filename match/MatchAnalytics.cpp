#include "match/MatchAnalytics.h"

#include <utility>

#include "core/PerEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/Analytics.h"
#include "services/AnalyticsManager.h"

namespace {
// The sink lives on the engine it was installed on, so a new engine starts without one.
struct SinkSlot : PerEngine<SinkSlot> {
  MatchAnalytics::Sink sink;
};

MatchAnalytics::Sink& CurrentSink() {
  return SinkSlot::Current().sink;
}
}  // namespace

void MatchAnalytics::LogEvent(std::string_view eventName) {
  if (CurrentSink()) {
    CurrentSink()(eventName);
  } else {
    Analytics::LogEvent(eventName);
  }
}

bool MatchAnalytics::ServiceExists() {
  if (CurrentSink()) return true;
  engine::Engine* e = engine::Engine::Current();
  return e && e->FindObjectOfType<AnalyticsManager>(true) != nullptr;
}

MatchAnalytics::Sink MatchAnalytics::SetSink(Sink sink) {
  return std::exchange(CurrentSink(), std::move(sink));
}

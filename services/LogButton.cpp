/*
 * Turns a primary press into an analytics event named after the active scene and the object.
 */
#include "services/LogButton.h"

#include "engine/core/Engine.h"
#include "services/AnalyticsEvents.h"
#include "services/TavlinAnalytics.h"

void LogButton::OnPointerDown(engine::PointerEventData& event) {
  if (event.IsPrimary()) SendLog();
}

void LogButton::SendLog() {
  std::string name =
      AnalyticsEvents::ButtonPress(engine().Scenes().ActiveSceneName(), gameObject().name());
  // Without an analytics instance the event is dropped, but the name still goes to DebugLog.
  if (auto* analytics = TavlinAnalytics::GetInstance(engine())) analytics->LogEvent(name);
  AnalyticsManager::DebugLog(name);
}

/*
 * Logs an event from a constructor; without an analytics instance it does nothing.
 */
#include "services/LogEvent.h"

#include "services/TavlinAnalytics.h"

LogEvent::LogEvent(std::string_view name) {
  if (auto* analytics = TavlinAnalytics::GetInstance()) analytics->LogEvent(name);
}

/*
 * Forwards free-function logging calls to the analytics component, which applies the name and
 * queueing rules. Nothing is stored here, and a call made while there is no component is dropped
 * without a message.
 */
#include "services/Analytics.h"

#include "services/TavlinAnalytics.h"

namespace Analytics {
namespace {

// The component's own overloads are chosen by the argument types passed on, so an int32, an int64
// and a double each reach their matching LogEvent.
template <typename... Args>
void Log(const Args&... args) {
  if (auto* analytics = TavlinAnalytics::GetInstance()) analytics->LogEvent(args...);
}

}  // namespace

void LogEvent(std::string_view name) {
  Log(name);
}
void LogEvent(std::string_view name, std::string_view parameterName, std::int32_t value) {
  Log(name, parameterName, value);
}
void LogEvent(std::string_view name, std::string_view parameterName, std::int64_t value) {
  Log(name, parameterName, value);
}
void LogEvent(std::string_view name, std::string_view parameterName, double value) {
  Log(name, parameterName, value);
}
void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value) {
  Log(name, parameterName, value);
}
void LogEvent(std::string_view name, std::string_view parameterName, const char* value) {
  Log(name, parameterName, value);
}
void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) {
  Log(name, params);
}
void SetCurrentScreen(std::string_view screenName) {
  if (auto* analytics = TavlinAnalytics::GetInstance()) analytics->SetCurrentScreen(screenName);
}

}  // namespace Analytics

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "services/AnalyticsParam.h"

namespace engine {
class Engine;
}

// The short way for game code to log analytics: each call goes to TavlinAnalytics of the
// current engine (made on first use) and follows its rules (the name rule for events without
// parameters, queueing until analytics is ready). Main thread only.
namespace Analytics {

void LogEvent(std::string_view name);
void LogEvent(std::string_view name, std::string_view parameterName, std::int32_t value);
void LogEvent(std::string_view name, std::string_view parameterName, std::int64_t value);
void LogEvent(std::string_view name, std::string_view parameterName, double value);
void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value);
void LogEvent(std::string_view name, std::string_view parameterName, const char* value);
void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params);
void SetCurrentScreen(std::string_view screenName);

}  // namespace Analytics

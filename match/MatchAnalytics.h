#pragma once

#include <functional>
#include <string_view>

// The match engine's analytics events ("operator_add", "answer_multichoice", ...). They go to
// the game's analytics (services/Analytics); tests may install a sink on their engine that takes
// them instead.
class MatchAnalytics {
 public:
  using Sink = std::function<void(std::string_view eventName)>;

  static void LogEvent(std::string_view eventName);
  // Whether the analytics service is running (or a sink is installed).
  static bool ServiceExists();
  // Installs a sink (an empty one removes it); returns the previous sink.
  static Sink SetSink(Sink sink);
};

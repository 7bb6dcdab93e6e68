#pragma once

#include <functional>
#include <string_view>

// The match engine's analytics events ("operator_add", "answer_multichoice", ...) go through
// this seam. Until an analytics service installs a sink the events are only logged.
class MatchAnalytics {
 public:
  using Sink = std::function<void(std::string_view eventName)>;

  static void LogEvent(std::string_view eventName);
  // Whether a sink is installed (the analytics service exists).
  static bool HasSink();
  // Installs a sink (an empty one removes it); returns the previous sink.
  static Sink SetSink(Sink sink);
};

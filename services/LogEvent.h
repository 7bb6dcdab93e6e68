#pragma once

#include <string_view>

// Built with an event name, it logs that event (without parameters) at once.
class LogEvent {
 public:
  explicit LogEvent(std::string_view name);
};

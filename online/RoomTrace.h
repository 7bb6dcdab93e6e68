#pragma once

#include <string>

// Where the room traces of the private-room flow go beyond the local debug log: the friends
// service publishes them on its debug channel when a developer turns that on. It registers
// itself as an engine service while it lives.
class IRoomTrace {
 public:
  virtual ~IRoomTrace() = default;
  virtual void Publish(const std::string& line) = 0;
};

namespace RoomTrace {
// Writes `text` with the private room's name and creator to the debug log and hands the line to
// the current engine's IRoomTrace, if any. Never creates a service.
void ChatPublic(const std::string& text);
}  // namespace RoomTrace

#pragma once

#include <vector>

#include "hosted/service/JsonService.h"

namespace hosted {

// The client end of one connection to a service. Thread-safe: a transport may deliver from a
// worker thread while the game drains on the main thread.
class ServiceLink {
 public:
  virtual ~ServiceLink() = default;
  // Queues a message for the service; false when the link is closed.
  virtual bool Send(Message message) = 0;
  // Takes every message that has arrived so far, oldest first.
  virtual std::vector<Message> Receive() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
};

}  // namespace hosted

#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "hosted/service/JsonService.h"
#include "hosted/service/ServiceLink.h"

namespace hosted {

// The in-process binding: services live in the game process and clients reach them through
// queues. A client's message is handled at once, on the caller's thread; answers wait in the
// client's queue until the client drains it, so delivery is deterministic in tests.
class LocalServiceHub : public std::enable_shared_from_this<LocalServiceHub> {
 public:
  static std::shared_ptr<LocalServiceHub> Create();

  void Register(std::shared_ptr<JsonService> service);
  // Opens a new session with the named service; null when no such service is registered.
  std::shared_ptr<ServiceLink> Connect(std::string_view serviceName);
  // Closes every open session of every service (as if the service host went away).
  void DropAll();
  size_t OpenSessions() const;

 private:
  LocalServiceHub() = default;
  class Link;
  class Router;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<JsonService>, std::less<>> services_;
  std::shared_ptr<Router> router_;
  SessionId nextSession_ = 1;
};

}  // namespace hosted

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace base {
class Database;
}

namespace hosted {

class CloudService;
namespace http {
struct Request;
}

struct PushEndpointConfig {
  std::string bindAddress = "127.0.0.1";
  int port = 0;  // 0: any free port (see Port())
  // Secrets, given as settings: requests must carry "Authorization: key=<serverKey>", and
  // device-group requests "project_id: <senderId>". Neither is ever logged.
  std::string serverKey;
  std::string senderId;
  std::string databasePath = ":memory:";
  // Checks the sender of a send request: its chat user id ("sender_id") and the chat token the
  // back-end gave it at login ("sender_token"). A send whose sender does not check out is
  // refused; a delivered message names its sender as the chat service's do.
  std::function<bool(const std::string& userId, const std::string& token)> verifySender;
  // Limits that keep a slow or hostile client from holding the endpoint.
  std::size_t maxBodyBytes = 64 * 1024;  // with or without chunks
  std::size_t maxConnections = 64;
  std::int64_t requestTimeoutMs = 10000;  // a request must be whole this long after it began
  std::int64_t idleTimeoutMs = 5000;      // a kept connection waits this long for the next one
  std::size_t maxRequestsPerConnection = 100;
};

// The push service's HTTP interface: device groups (create, look up a key by name) and
// sending data to a registration token or to every token of a group. Delivery goes through
// the cloud service's messaging. Serves on a thread of its own until stopped.
//
// The server key (and for group calls the sender id) is checked as soon as a request's headers
// are in, before any of its body is read; bodies are capped as they arrive, chunked or not, and
// JSON nesting is measured before anything walks it.
class PushEndpoint {
 public:
  PushEndpoint(PushEndpointConfig config, std::shared_ptr<CloudService> cloud);
  ~PushEndpoint();
  PushEndpoint(const PushEndpoint&) = delete;
  PushEndpoint& operator=(const PushEndpoint&) = delete;

  // Binds and starts serving; false when the address cannot be bound or the store not opened.
  bool Start();
  void Stop();
  int Port() const { return port_; }
  // "http://<address>:<port>", the host part of the game's push addresses.
  std::string BaseUrl() const;

  struct Answer {
    int status;
    std::string body;
  };
  // The answer to a request whose headers alone decide it (refused, unknown), before its body
  // is read; nullopt when the body is wanted.
  std::optional<Answer> Screen(const http::Request& request) const;
  // The answer to a whole request that passed Screen.
  Answer Handle(const http::Request& request);

 private:
  struct Server;
  void Accept();
  bool Authorized(const std::string& authorization) const;
  Answer CreateGroup(const std::string& body);
  Answer FindGroup(const std::string& name);
  Answer Send(const std::string& body, const std::string& sender);

  PushEndpointConfig config_;
  std::shared_ptr<CloudService> cloud_;
  std::shared_ptr<Server> server_;
  std::mutex dbMutex_;
  std::unique_ptr<base::Database> db_;
  int port_ = 0;
};

}  // namespace hosted

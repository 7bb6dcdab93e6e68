#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace hosted {

class CloudService;
namespace store {
class Database;
}

struct PushEndpointConfig {
  std::string bindAddress = "127.0.0.1";
  int port = 0;  // 0: any free port (see Port())
  // Secrets, given as settings: requests must carry "Authorization: key=<serverKey>", and
  // device-group requests "project_id: <senderId>". Neither is ever logged.
  std::string serverKey;
  std::string senderId;
  std::string databasePath = ":memory:";
};

// The push service's HTTP interface: device groups (create, look up a key by name) and
// sending data to a registration token or to every token of a group. Delivery goes through
// the cloud service's messaging. Serves on its own threads until stopped.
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

 private:
  struct Answer {
    int status;
    std::string body;
  };
  bool Authorized(const std::string& authorization) const;
  Answer CreateGroup(const std::string& body);
  Answer FindGroup(const std::string& name);
  Answer Send(const std::string& body);

  PushEndpointConfig config_;
  std::shared_ptr<CloudService> cloud_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listenEnded_{false};
  std::mutex dbMutex_;
  std::unique_ptr<store::Database> db_;
  int port_ = 0;
};

}  // namespace hosted

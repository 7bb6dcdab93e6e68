#pragma once

#include <httplib.h>

#include <memory>
#include <thread>

// An HTTP server on 127.0.0.1 and a free port, serving from its own thread for the lifetime of
// the object. The port listens as soon as Start returns, so requests may be sent at once.
class LoopbackHttpServer {
 public:
  httplib::Server& Server() { return server_; }
  bool Start() {
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    return true;
  }
  ~LoopbackHttpServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

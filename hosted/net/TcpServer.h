#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hosted/net/ServiceHost.h"

namespace hosted::net {

// Serves a ServiceHost over TCP (standalone asio). Every connection is one host connection;
// the host and its services run on the server's one I/O thread, which also ticks the host
// every tickIntervalMs. Writes are queued per connection, so a slow reader never blocks others.
class TcpServer {
 public:
  explicit TcpServer(ServiceHost& host, std::int64_t tickIntervalMs = 20);
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // Binds and listens. Port 0 picks a free port (see Port()). False, with a log line, when
  // the address cannot be used.
  bool Listen(const std::string& address, std::uint16_t port);
  std::uint16_t Port() const;

  // Runs the I/O loop on a thread of its own.
  void Start();
  // Ends every connection and the I/O loop; safe from any thread, waits for the loop thread
  // started by Start(). graceful: the host first sends every client its closing notice;
  // otherwise the sockets are simply cut, as if the process had been killed.
  void Stop(bool graceful = true);
  // Runs fn on the I/O thread (the only thread that may touch the host while serving).
  void Post(std::function<void()> fn);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace hosted::net

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hosted/net/ServiceHost.h"

namespace hosted::net {

struct TcpServerSettings {
  // How often the host is ticked (its due time-outs, the services' timers).
  std::int64_t tickIntervalMs = 20;
  // Connections served at once; one more is closed as soon as it is accepted. The server also
  // keeps below the process's file-descriptor limit (see Listen).
  std::size_t maxConnections = 4096;
  // Bytes queued for one connection that the peer has not read yet; a peer that falls further
  // behind is disconnected (its services see it leave), so a reader that does not read cannot
  // make the server hold its traffic.
  std::size_t maxQueuedBytes = 256 * 1024;
  // Out of file descriptors, the server waits this long before it accepts again.
  std::int64_t acceptBackoffMs = 100;
};

// Serves a ServiceHost over TCP (standalone asio). Every connection is one host connection;
// the host and its services run on the server's one I/O thread, which also ticks the host
// every tickIntervalMs. Writes are queued per connection and leave together once the work of
// the current I/O event is done (one write for all the frames a connection got meanwhile), so
// a slow reader never blocks others.
class TcpServer {
 public:
  explicit TcpServer(ServiceHost& host, TcpServerSettings settings = {});
  TcpServer(ServiceHost& host, std::int64_t tickIntervalMs);
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // Binds and listens. Port 0 picks a free port (see Port()). False, with a log line, when
  // the address cannot be used. The connection limit is lowered (logged) when the process may
  // not open that many files.
  bool Listen(const std::string& address, std::uint16_t port);
  std::uint16_t Port() const;
  // The connection limit in force.
  std::size_t MaxConnections() const;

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

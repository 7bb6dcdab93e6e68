#pragma once

// A TCP proxy on this machine's loopback interface, between a client and a server, that can
// slow the traffic down, swallow it or cut it, the way a bad network would. Every connection
// made to Port() is carried to the target; the controls act on every connection at once.
//
//   TcpProxy proxy("127.0.0.1", serverPort);
//   proxy.SetDelay(150ms);   // each piece of data leaves 150 ms after it arrived
//   proxy.Blackhole();       // from now on nothing gets through, and nobody is told
//   proxy.Cut();             // every connection is reset at once; new ones are refused
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TcpProxy {
 public:
  using Clock = std::chrono::steady_clock;

  TcpProxy(std::string targetHost, std::uint16_t targetPort)
      : targetHost_(std::move(targetHost)), targetPort_(targetPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      close(listener_);
      listener_ = -1;
      return;
    }
    port_ = ntohs(address.sin_port);
    NonBlocking(listener_);
    thread_ = std::thread([this] { Loop(); });
  }
  ~TcpProxy() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (auto& link : links_) link->Close(false);
    if (listener_ >= 0) close(listener_);
  }
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  bool Listening() const { return listener_ >= 0; }
  std::uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Every piece of data, either way, leaves this long after it arrived.
  void SetDelay(std::chrono::milliseconds delay) { delayMs_ = delay.count(); }
  // Nothing gets through any more, either way, on the open connections and on new ones, and
  // nothing is read: not even a closing end is passed on. The sockets stay open, so neither end
  // hears of anything: only silence tells.
  void Blackhole() { blackhole_ = true; }
  // Every open connection is reset at once (both ends see the connection end) and new ones
  // are refused.
  void Cut() { cut_ = true; }
  // Connections carried so far (open or not).
  int Accepted() const { return accepted_; }

 private:
  struct Piece {
    Clock::time_point due;
    std::vector<char> bytes;
    std::size_t sent = 0;
  };
  struct Link {
    int client = -1;
    int server = -1;
    std::deque<Piece> toServer, toClient;
    bool ending = false;  // one end has gone: what is still queued goes out, then both close
    bool done = false;
    void Close(bool reset) {
      for (int* fd : {&client, &server}) {
        if (*fd < 0) continue;
        if (reset) {
          linger hard{1, 0};
          setsockopt(*fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        }
        close(*fd);
        *fd = -1;
      }
      done = true;
    }
  };

  static void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

  void Accept() {
    while (true) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      if (cut_) {
        Link refused;
        refused.client = client;
        refused.Close(true);
        continue;
      }
      const int server = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in target{};
      target.sin_family = AF_INET;
      target.sin_port = htons(targetPort_);
      inet_pton(AF_INET, targetHost_.c_str(), &target.sin_addr);
      if (connect(server, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
        close(server);
        close(client);
        continue;
      }
      NonBlocking(client);
      NonBlocking(server);
      auto link = std::make_unique<Link>();
      link->client = client;
      link->server = server;
      links_.push_back(std::move(link));
      ++accepted_;
    }
  }

  // Reads what `from` has; false when it ended.
  bool ReadInto(int from, std::deque<Piece>& queue) {
    char buffer[16384];
    while (true) {
      const ssize_t n = read(from, buffer, sizeof(buffer));
      if (n > 0) {
        Piece piece;
        piece.due = Clock::now() + std::chrono::milliseconds(delayMs_.load());
        piece.bytes.assign(buffer, buffer + n);
        queue.push_back(std::move(piece));
        continue;
      }
      if (n == 0) return false;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
  }

  // Writes what is due to `to`; false when it failed.
  bool WriteDue(int to, std::deque<Piece>& queue) {
    const auto now = Clock::now();
    while (!queue.empty() && queue.front().due <= now) {
      Piece& piece = queue.front();
      // send, not write: a peer that has gone must not raise SIGPIPE in the test process.
      const ssize_t n =
          send(to, piece.bytes.data() + piece.sent, piece.bytes.size() - piece.sent, MSG_NOSIGNAL);
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      piece.sent += static_cast<std::size_t>(n);
      if (piece.sent < piece.bytes.size()) return true;
      queue.pop_front();
    }
    return true;
  }

  void Loop() {
    while (!stop_) {
      if (blackhole_ && !cut_) {
        // Packets dropped on the way: new connections wait unanswered in the backlog, and the
        // open ones are left alone with whatever their ends send or close.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      std::vector<pollfd> fds;
      fds.push_back({listener_, POLLIN, 0});
      for (auto& link : links_) {
        if (link->done || link->ending) continue;
        fds.push_back({link->client, POLLIN, 0});
        fds.push_back({link->server, POLLIN, 0});
      }
      poll(fds.data(), fds.size(), 5);
      Accept();
      for (auto& link : links_) {
        if (link->done) continue;
        if (cut_) {
          link->Close(true);
          continue;
        }
        if (!link->ending &&
            (!ReadInto(link->client, link->toServer) || !ReadInto(link->server, link->toClient))) {
          link->ending = true;
        }
        const bool written =
            WriteDue(link->server, link->toServer) && WriteDue(link->client, link->toClient);
        if (!written || (link->ending && link->toServer.empty() && link->toClient.empty()))
          link->Close(false);
      }
    }
  }

  std::string targetHost_;
  std::uint16_t targetPort_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<long long> delayMs_{0};
  std::atomic<bool> blackhole_{false};
  std::atomic<bool> cut_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<std::unique_ptr<Link>> links_;  // the proxy's thread only
  std::thread thread_;
};

}  // namespace testsupport

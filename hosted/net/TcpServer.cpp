#include "hosted/net/TcpServer.h"

#include <asio.hpp>
#include <deque>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "hosted/net/SocketWriter.h"

namespace hosted::net {

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  friend class ::hosted::net::SocketWriter;  // reports drained and failed writes

  Session(asio::ip::tcp::socket socket, ServiceHost& host)
      : socket_(std::move(socket)), host_(host) {}

  void Start() {
    asio::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    std::weak_ptr<Session> weak = shared_from_this();
    ConnectionSink sink;
    sink.write = [weak](std::vector<std::uint8_t>&& bytes) {
      if (auto s = weak.lock()) s->Write(std::move(bytes));
    };
    sink.close = [weak] {
      if (auto s = weak.lock()) s->CloseAfterWrites();
    };
    id_ = host_.Open(std::move(sink));
    Read();
  }

  // Cuts the socket at once; the host is told the peer went away.
  void Cut() {
    if (!hostClosed_) {
      hostClosed_ = true;
      host_.PeerClosed(id_);
    }
    asio::error_code ec;
    socket_.close(ec);
  }

  ConnectionId Id() const { return id_; }

 private:
  void Read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(buffer_), [self](asio::error_code ec, std::size_t n) {
      if (ec) {
        if (!self->hostClosed_) {
          self->hostClosed_ = true;
          self->host_.PeerClosed(self->id_);
        }
        asio::error_code ignored;
        self->socket_.close(ignored);
        return;
      }
      if (self->hostClosed_) return;
      self->host_.Receive(self->id_, std::span(self->buffer_.data(), n));
      if (!self->hostClosed_) self->Read();
    });
  }

  void Write(std::vector<std::uint8_t>&& bytes) {
    if (closing_) return;
    writer_.Queue(bytes);
    if (!writer_.Writing()) writer_.WriteNext(socket_, shared_from_this());
  }

  void OnWritesDrained() {
    if (closing_) Shut();
  }
  void OnWriteFailed(asio::error_code) { Shut(); }

  void CloseAfterWrites() {
    hostClosed_ = true;  // the host already forgot this connection
    closing_ = true;
    if (!writer_.Writing()) Shut();
  }

  void Shut() {
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
  }

  asio::ip::tcp::socket socket_;
  ServiceHost& host_;
  ConnectionId id_ = 0;
  std::array<std::uint8_t, 16384> buffer_{};
  SocketWriter writer_;
  bool closing_ = false;
  bool hostClosed_ = false;
};

}  // namespace

struct TcpServer::Impl : std::enable_shared_from_this<TcpServer::Impl> {
  Impl(ServiceHost& h, std::int64_t tick) : host(h), tickMs(tick), acceptor(io), timer(io) {}

  ServiceHost& host;
  std::int64_t tickMs;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor;
  asio::steady_timer timer;
  std::unordered_map<ConnectionId, std::weak_ptr<Session>> sessions;
  std::thread thread;
  bool stopped = false;

  void Accept() {
    acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
      if (ec) {
        if (acceptor.is_open()) Accept();
        return;
      }
      auto s = std::make_shared<Session>(std::move(socket), host);
      s->Start();
      sessions[s->Id()] = s;
      Accept();
    });
  }

  void Tick() {
    timer.expires_after(std::chrono::milliseconds(tickMs));
    timer.async_wait([this](asio::error_code ec) {
      if (ec || stopped) return;
      host.Tick();
      std::erase_if(sessions, [](const auto& e) { return e.second.expired(); });
      Tick();
    });
  }

  void StopOnLoop(bool graceful) {
    if (stopped) return;
    stopped = true;
    asio::error_code ec;
    acceptor.close(ec);
    timer.cancel();
    if (graceful) {
      host.Shutdown();  // closing notices; sockets close once written
    } else {
      host.Mute();
      for (auto& [id, weak] : sessions) {
        if (auto s = weak.lock()) s->Cut();
      }
    }
    sessions.clear();
  }
};

TcpServer::TcpServer(ServiceHost& host, std::int64_t tickIntervalMs)
    : impl_(std::make_shared<Impl>(host, tickIntervalMs)) {}

TcpServer::~TcpServer() {
  Stop(true);
}

bool TcpServer::Listen(const std::string& address, std::uint16_t port) {
  asio::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) {
    engine::Log::Errorf("[TcpServer] '{}' is not an IP address", address);
    return false;
  }
  asio::ip::tcp::endpoint endpoint(ip, port);
  auto& a = impl_->acceptor;
  a.open(endpoint.protocol(), ec);
  if (!ec) a.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) a.bind(endpoint, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    engine::Log::Errorf("[TcpServer] cannot listen on {}:{}: {}", address, port, ec.message());
    a.close(ec);
    return false;
  }
  impl_->Accept();
  impl_->Tick();
  return true;
}

std::uint16_t TcpServer::Port() const {
  asio::error_code ec;
  const auto ep = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

void TcpServer::Start() {
  if (impl_->thread.joinable()) return;
  impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
}

void TcpServer::Stop(bool graceful) {
  auto impl = impl_;
  if (impl->thread.joinable()) {
    asio::post(impl->io, [impl, graceful] { impl->StopOnLoop(graceful); });
    impl->thread.join();  // returns once the closing writes are done and no work is left
  } else {
    // Never started: nothing else runs the loop, so stop here and let the handlers finish.
    impl->StopOnLoop(graceful);
    impl->io.restart();
    impl->io.poll();
  }
}

void TcpServer::Post(std::function<void()> fn) {
  asio::post(impl_->io, std::move(fn));
}

}  // namespace hosted::net

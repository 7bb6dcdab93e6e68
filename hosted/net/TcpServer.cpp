#include "hosted/net/TcpServer.h"

#include <sys/resource.h>

#include <asio.hpp>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/Log.h"
#include "hosted/net/SocketWriter.h"

namespace hosted::net {

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  friend class ::hosted::net::SocketWriter;  // reports drained and failed writes

  using Dirty = std::vector<std::weak_ptr<Session>>;

  Session(asio::ip::tcp::socket socket, ServiceHost& host, std::size_t maxQueuedBytes, Dirty& dirty,
          std::function<void(ConnectionId)> ended)
      : socket_(std::move(socket)),
        host_(host),
        maxQueuedBytes_(maxQueuedBytes),
        dirty_(dirty),
        ended_(std::move(ended)) {}

  // Writes what was queued meanwhile (the I/O thread calls this when it has handled an event).
  void Flush() {
    if (!writer_.Writing() && !shut_ && !overflowed_ && writer_.HasPending())
      writer_.WriteNext(socket_, shared_from_this());
  }
  static void FlushAll(Dirty& dirty) {
    auto now = std::move(dirty);
    dirty.clear();
    for (auto& weak : now)
      if (auto s = weak.lock()) s->Flush();
  }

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
    TellHostGone();
    Shut();
  }

  ConnectionId Id() const { return id_; }

 private:
  void TellHostGone() {
    if (hostClosed_) return;
    hostClosed_ = true;
    host_.PeerClosed(id_);
  }

  void Read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(buffer_), [self](asio::error_code ec, std::size_t n) {
      if (ec) {
        self->TellHostGone();
        self->Shut();
        FlushAll(self->dirty_);
        return;
      }
      if (self->hostClosed_) return;
      self->host_.Receive(self->id_, std::span(self->buffer_.data(), n));
      FlushAll(self->dirty_);
      if (!self->hostClosed_) self->Read();
    });
  }

  // Frames written while the I/O thread handles one event (a read, a tick) are gathered and
  // leave in one write when that event's work is done: the server flushes the connections it
  // wrote to, and a flush posted here catches any other way in.
  void Write(std::vector<std::uint8_t>&& bytes) {
    if (closing_ || overflowed_ || shut_) return;
    if (writer_.QueuedBytes() + bytes.size() > maxQueuedBytes_) {
      Overflow();
      return;
    }
    writer_.Queue(std::move(bytes));
    if (writer_.Writing() || flushPosted_) return;
    flushPosted_ = true;
    dirty_.push_back(weak_from_this());
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      self->flushPosted_ = false;
      self->Flush();
    });
  }

  // The peer has stopped reading: its queue is dropped and the connection ends, outside the
  // service call that was sending to it.
  void Overflow() {
    overflowed_ = true;
    writer_.DropPending();
    base::Log::Warningf("[TcpServer] connection {} does not read what it is sent; closing it", id_);
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      if (!self->hostClosed_) {
        self->hostClosed_ = true;
        self->host_.Close(self->id_, CloseReason::Kicked, "not reading");
        FlushAll(self->dirty_);
      }
      // Cut at once: a closing handshake would wait behind bytes the peer never reads, and
      // the system would hold them meanwhile.
      asio::error_code ec;
      self->socket_.set_option(asio::socket_base::linger(true, 0), ec);
      self->Abort();
    });
  }

  void OnWritesDrained() {
    if (closing_) Shut();
  }
  void OnWriteFailed(asio::error_code) { Shut(); }

  void CloseAfterWrites() {
    hostClosed_ = true;  // the host already forgot this connection
    closing_ = true;
    if (overflowed_) return;  // cut by Overflow's own step
    if (writer_.Writing()) return;
    if (writer_.HasPending())
      writer_.WriteNext(socket_, shared_from_this());
    else
      Shut();
  }

  void Shut() {
    if (shut_) return;
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    Abort();
  }

  // Closes without the orderly shutdown (with a zero linger the peer gets a reset).
  void Abort() {
    if (shut_) return;
    shut_ = true;
    asio::error_code ec;
    socket_.close(ec);
    if (ended_) std::exchange(ended_, nullptr)(id_);
  }

  asio::ip::tcp::socket socket_;
  ServiceHost& host_;
  std::size_t maxQueuedBytes_;
  Dirty& dirty_;
  std::function<void(ConnectionId)> ended_;
  ConnectionId id_ = 0;
  std::array<std::uint8_t, 16384> buffer_{};
  SocketWriter writer_;
  bool closing_ = false;
  bool hostClosed_ = false;
  bool flushPosted_ = false;
  bool overflowed_ = false;
  bool shut_ = false;
};

// The file descriptors this process may open.
std::size_t DescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

struct TcpServer::Impl : std::enable_shared_from_this<TcpServer::Impl> {
  Impl(ServiceHost& h, TcpServerSettings s)
      : host(h), settings(s), acceptor(io), timer(io), backoff(io) {}

  ServiceHost& host;
  TcpServerSettings settings;
  std::size_t maxConnections = 0;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor;
  asio::steady_timer timer;
  asio::steady_timer backoff;
  std::unordered_map<ConnectionId, std::weak_ptr<Session>> sessions;
  Session::Dirty dirty;  // connections written to during the event being handled
  std::thread thread;
  bool stopped = false;
  std::uint64_t refused = 0;  // connections closed at the limit since the last log line
  std::chrono::steady_clock::time_point lastRefusalLog{};

  void Accept() {
    acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket socket) {
      if (stopped || !acceptor.is_open()) return;
      if (ec) {
        if (ec == asio::error::no_descriptors || ec.value() == ENFILE || ec.value() == ENOMEM ||
            ec.value() == ENOBUFS) {
          // Accepting again at once would fail again at once: wait for descriptors to free.
          base::Log::Warningf("[TcpServer] cannot accept ({}); waiting {} ms", ec.message(),
                              settings.acceptBackoffMs);
          backoff.expires_after(std::chrono::milliseconds(settings.acceptBackoffMs));
          backoff.async_wait([this](asio::error_code wec) {
            if (!wec && !stopped) Accept();
          });
          return;
        }
        Accept();
        return;
      }
      if (sessions.size() >= maxConnections) {
        Refuse(socket);
      } else {
        auto s = std::make_shared<Session>(std::move(socket), host, settings.maxQueuedBytes, dirty,
                                           [this](ConnectionId id) { sessions.erase(id); });
        s->Start();
        sessions[s->Id()] = s;
      }
      Accept();
    });
  }

  void Refuse(asio::ip::tcp::socket& socket) {
    asio::error_code ec;
    socket.close(ec);
    ++refused;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRefusalLog >= std::chrono::seconds(10)) {
      base::Log::Warningf("[TcpServer] {} connection(s) refused: {} are open, the limit", refused,
                          sessions.size());
      refused = 0;
      lastRefusalLog = now;
    }
  }

  void Tick() {
    timer.expires_after(std::chrono::milliseconds(settings.tickIntervalMs));
    timer.async_wait([this](asio::error_code ec) {
      if (ec || stopped) return;
      host.Tick();
      Session::FlushAll(dirty);
      Tick();
    });
  }

  void StopOnLoop(bool graceful) {
    if (stopped) return;
    stopped = true;
    asio::error_code ec;
    acceptor.close(ec);
    timer.cancel();
    backoff.cancel();
    // Sessions end while the host closes them; they must not touch the map being walked.
    auto all = std::move(sessions);
    sessions.clear();
    if (graceful) {
      host.Shutdown();  // closing notices; sockets close once written
      Session::FlushAll(dirty);
    } else {
      host.Mute();
      for (auto& [id, weak] : all) {
        if (auto s = weak.lock()) s->Cut();
      }
    }
  }
};

TcpServer::TcpServer(ServiceHost& host, TcpServerSettings settings)
    : impl_(std::make_shared<Impl>(host, settings)) {}

TcpServer::TcpServer(ServiceHost& host, std::int64_t tickIntervalMs)
    : TcpServer(host, [tickIntervalMs] {
        TcpServerSettings s;
        s.tickIntervalMs = tickIntervalMs;
        return s;
      }()) {}

TcpServer::~TcpServer() {
  Stop(true);
}

bool TcpServer::Listen(const std::string& address, std::uint16_t port) {
  asio::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) {
    base::Log::Errorf("[TcpServer] '{}' is not an IP address", address);
    return false;
  }
  asio::ip::tcp::endpoint endpoint(ip, port);
  auto& a = impl_->acceptor;
  a.open(endpoint.protocol(), ec);
  if (!ec) a.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) a.bind(endpoint, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    base::Log::Errorf("[TcpServer] cannot listen on {}:{}: {}", address, port, ec.message());
    a.close(ec);
    return false;
  }
  // Descriptors are kept for the databases, the push endpoint and the loop itself.
  const std::size_t files = DescriptorLimit();
  const std::size_t usable = files > 256 ? files - 64 : files / 2;
  impl_->maxConnections = std::min(impl_->settings.maxConnections, usable);
  if (impl_->maxConnections < impl_->settings.maxConnections)
    base::Log::Warningf("[TcpServer] at most {} connections: the process may open {} files",
                        impl_->maxConnections, files);
  impl_->Accept();
  impl_->Tick();
  return true;
}

std::uint16_t TcpServer::Port() const {
  asio::error_code ec;
  const auto ep = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

std::size_t TcpServer::MaxConnections() const {
  return impl_->maxConnections;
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

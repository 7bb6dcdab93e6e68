/*
 * Connects a client to a host over TCP, one socket per channel, with a single I/O thread for all
 * channels of a transport. Frames are encoded on the owner's thread, gathered in the channel and
 * posted as one block to its link, which alone touches the socket. Incoming bytes are decoded on
 * the I/O thread into events that cross back through a locked inbox, emptied by Poll. A link
 * resolves, connects, reports Opened, then reads and sends pings until it finishes.
 */
#include "hosted/net/TcpTransport.h"

#include <asio.hpp>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "hosted/net/SocketWriter.h"
#include "hosted/net/Wire.h"

namespace hosted::net {

std::optional<HostPort> ParseHostPort(std::string_view text) {
  // The last colon starts the port: in "localhost:8080" it is at 9, so the host is nine characters
  // long. "::1:80" splits into "::1" and "80" and is refused below, because the host may not
  // contain a colon.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size())
    return std::nullopt;
  const std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // Parsing stops at the first non-digit, so "80x" yields 80 but leaves end short of the text's
  // end. The upper bound keeps the cast to 16 bits exact.
  if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
    return std::nullopt;
  }
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-';
    if (!ok) return std::nullopt;
  }
  return HostPort{std::string(host), static_cast<std::uint16_t>(value)};
}

namespace {
using Clock = std::chrono::steady_clock;
class TcpLink;
}  // namespace

// Shared by the transport and its channels; the last of them to go stops the I/O thread
// (never the I/O thread itself: links refer to this only by reference).
struct TcpTransport::Impl {
  Impl(std::string h, std::uint16_t p, ChannelSettings s)
      : host(std::move(h)), port(p), settings(s), work(asio::make_work_guard(io)) {}
  ~Impl();

  std::string host;
  std::uint16_t port;
  ChannelSettings settings;
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::thread thread;
  std::once_flag started;

  std::mutex activityMutex;
  std::condition_variable activity;
  // Events pushed by all links, and below it the count at the last wait. A difference means
  // something arrived between two waits.
  std::uint64_t activityCount = 0;
  std::uint64_t activitySeen = 0;
  std::vector<std::weak_ptr<TcpLink>> links;  // I/O thread only

  void Notify() {
    {
      std::lock_guard lock(activityMutex);
      ++activityCount;
    }
    activity.notify_all();
  }
};

namespace {

// The I/O-thread half of a channel, plus the inbox it shares with the owner's thread.
class TcpLink : public std::enable_shared_from_this<TcpLink> {
 public:
  friend class ::hosted::net::SocketWriter;  // reports drained and failed writes

  explicit TcpLink(TcpTransport::Impl& t)
      : transport_(t), socket_(t.io), resolver_(t.io), timer_(t.io) {}

  // I/O thread.
  void Start() {
    auto self = shared_from_this();
    resolver_.async_resolve(
        transport_.host, std::to_string(transport_.port),
        [self](asio::error_code ec, asio::ip::tcp::resolver::results_type results) {
          if (ec) {
            self->Finish(ChannelCloseCause::ConnectFailed, ec.message());
            return;
          }
          asio::async_connect(self->socket_, results,
                              [self](asio::error_code cec, const asio::ip::tcp::endpoint&) {
                                self->OnConnected(cec);
                              });
        });
  }

  // Before the connection is up the bytes only collect in the writer, and OnConnected sends them.
  // During a write they go out when it completes, so two writes never overlap on the socket.
  void QueueBytes(std::vector<std::uint8_t> bytes) {
    if (finished_ || closing_) return;
    writer_.Queue(bytes);
    lastSent_ = Clock::now();
    if (connected_ && !writer_.Writing()) WriteNext();
  }

  // The owner closed the channel: say goodbye, then shut the socket.
  void CloseFromOwner() {
    if (finished_ || closing_) return;
    // There is no connection to say goodbye on, so queued bytes are given up. finished_ is set
    // first so that the cancelled resolve or connect reports nothing to the owner.
    if (!connected_) {
      finished_ = true;
      Shut();
      return;
    }
    std::vector<std::uint8_t> bye = EncodeFrame(control::Goodbye());
    writer_.Queue(bye);
    // Makes OnWritesDrained shut the socket, but only once the goodbye and the bytes queued ahead
    // of it are written.
    closing_ = true;
    finished_ = true;  // the owner hears nothing more
    if (!writer_.Writing()) WriteNext();
  }

  void Cut() {
    if (!finished_) Finish(ChannelCloseCause::ConnectionLost, "transport closed");
  }

  void SetSilenceTimeout(std::int64_t ms) { silenceMs_ = ms; }

  // Owner thread.
  bool Pop(ChannelEvent& out) {
    std::lock_guard lock(mutex_);
    if (inbox_.empty()) return false;
    out = std::move(inbox_.front());
    inbox_.pop_front();
    return true;
  }

 private:
  void Push(ChannelEvent e) {
    {
      std::lock_guard lock(mutex_);
      inbox_.push_back(std::move(e));
    }
    transport_.Notify();
  }

  void OnConnected(asio::error_code ec) {
    if (finished_) return;
    if (ec) {
      Finish(ChannelCloseCause::ConnectFailed, ec.message());
      return;
    }
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    connected_ = true;
    lastHeard_ = lastSent_ = Clock::now();
    ChannelEvent opened;
    opened.kind = ChannelEvent::Kind::Opened;
    Push(std::move(opened));
    if (writer_.HasPending() && !writer_.Writing()) WriteNext();
    Read();
    KeepAlive();
  }

  void Read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(buffer_), [self](asio::error_code ec, std::size_t n) {
      // While the goodbye is still being written reading goes on, but its frames are dropped
      // below.
      if (self->finished_ && !self->closing_) return;
      if (ec) {
        // The closing notice makes no event of its own. It is remembered until the connection
        // ends, to tell a close by the host from a lost connection.
        if (self->hasNotice_) {
          self->Finish(ChannelCloseCause::ClosedByHost, self->noticeDetail_);
        } else {
          self->Finish(ChannelCloseCause::ConnectionLost, ec.message());
        }
        return;
      }
      self->lastHeard_ = Clock::now();
      self->decoder_.Feed(std::span(self->buffer_.data(), n));
      Frame f;
      while (true) {
        const auto r = self->decoder_.Next(f);
        if (r == FrameDecoder::Result::NeedMore) break;
        if (r == FrameDecoder::Result::Error) {
          base::Log::Warningf("[TcpTransport] malformed data from the host: {}",
                              self->decoder_.Error());
          self->Finish(ChannelCloseCause::ConnectionLost, "malformed data from the host");
          return;
        }
        // Control frames never reach the owner. A pong has already done its work by refreshing
        // lastHeard_, and a notice with an unreadable body or unknown reason is ignored, which
        // keeps the cast within the enum.
        if (f.service == control::kServiceId) {
          if (f.type == control::kClosing) {
            WireReader rd(f.payload);
            const std::uint8_t reason = rd.U8();
            std::string detail = rd.Text(200);
            if (rd.Ok() && reason <= kMaxCloseReason) {
              self->hasNotice_ = true;
              self->noticeReason_ = static_cast<CloseReason>(reason);
              self->noticeDetail_ = std::move(detail);
            }
          }
          continue;
        }
        if (self->finished_) continue;
        ChannelEvent e;
        e.kind = ChannelEvent::Kind::Frame;
        e.frame = std::move(f);
        self->Push(std::move(e));
      }
      self->Read();
    });
  }

  void WriteNext() { writer_.WriteNext(socket_, shared_from_this()); }
  void OnWritesDrained() {
    if (closing_) Shut();
  }
  void OnWriteFailed(asio::error_code ec) {
    if (!finished_)
      Finish(ChannelCloseCause::ConnectionLost, ec.message());
    else
      Shut();
  }

  // Silence is checked only on a tick, once per ping interval. With an interval of 10 s, a limit
  // of 25 s and nothing heard after time 0, the ticks at 10 and 20 send pings and the one at 30
  // finishes the link.
  void KeepAlive() {
    const auto interval = std::chrono::milliseconds(transport_.settings.pingIntervalMs);
    timer_.expires_after(interval);
    auto self = shared_from_this();
    timer_.async_wait([self, interval](asio::error_code ec) {
      if (ec || self->finished_) return;
      const auto now = Clock::now();
      const auto silence = std::chrono::milliseconds(
          self->silenceMs_ > 0 ? self->silenceMs_ : self->transport_.settings.silenceTimeoutMs);
      if (now - self->lastHeard_ > silence) {
        self->Finish(ChannelCloseCause::Silent, "nothing heard from the host");
        return;
      }
      // A ping whenever either way has been quiet for an interval: its pong keeps the host
      // heard even while this side sends and the host has nothing to say.
      if (now - self->lastSent_ >= interval || now - self->lastHeard_ >= interval)
        self->QueueBytes(EncodeFrame(control::Ping()));
      self->KeepAlive();
    });
  }

  // Only the first call pushes the Closed event. Later ones, such as those from handlers that Shut
  // has cancelled, just close the socket again, so the owner hears of one end.
  void Finish(ChannelCloseCause cause, std::string detail) {
    if (finished_) {
      Shut();
      return;
    }
    finished_ = true;
    ChannelEvent e;
    e.kind = ChannelEvent::Kind::Closed;
    e.cause = cause;
    // The reason from the host's notice if one came, whatever the cause; otherwise the PeerLeft
    // default, which tells nothing about the host.
    e.hostReason = noticeReason_;
    e.detail = std::move(detail);
    Push(std::move(e));
    Shut();
  }

  // Cancelling makes pending handlers complete and release their references to the link. Socket
  // errors are ignored, so repeated calls do no harm.
  void Shut() {
    asio::error_code ec;
    timer_.cancel();
    resolver_.cancel();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
  }

  TcpTransport::Impl& transport_;
  asio::ip::tcp::socket socket_;
  asio::ip::tcp::resolver resolver_;
  asio::steady_timer timer_;
  FrameDecoder decoder_;
  std::array<std::uint8_t, 16384> buffer_{};
  SocketWriter writer_;
  bool connected_ = false;
  bool closing_ = false;
  bool finished_ = false;
  Clock::time_point lastHeard_ = Clock::now();
  Clock::time_point lastSent_ = Clock::now();
  bool hasNotice_ = false;
  CloseReason noticeReason_ = CloseReason::PeerLeft;
  std::string noticeDetail_;
  std::int64_t silenceMs_ = 0;  // 0: the transport's setting

  std::mutex mutex_;
  std::deque<ChannelEvent> inbox_;
};

class TcpChannel : public Channel {
 public:
  TcpChannel(std::shared_ptr<TcpTransport::Impl> t, std::shared_ptr<TcpLink> link)
      : transport_(std::move(t)), link_(std::move(link)) {}
  ~TcpChannel() override { Close(); }

  void Send(Frame frame) override {
    if (closed_) return;
    if (!EncodeFrame(frame, outbox_)) {
      base::Log::Errorf("[TcpTransport] frame of service {} type {} too big; dropped",
                        frame.service, frame.type);
    }
  }

  void Flush() override {
    if (closed_ || outbox_.empty()) return;
    asio::post(transport_->io, [link = link_, bytes = std::move(outbox_)]() mutable {
      link->QueueBytes(std::move(bytes));
    });
    outbox_.clear();
  }

  bool Poll(ChannelEvent& out) override {
    if (closed_) return false;
    if (!link_->Pop(out)) return false;
    if (out.kind == ChannelEvent::Kind::Closed) closed_ = true;
    return true;
  }

  void SetSilenceTimeout(std::int64_t ms) override {
    // Posted because KeepAlive reads the value on the I/O thread; zero or less selects the
    // transport's setting.
    asio::post(transport_->io, [link = link_, ms] { link->SetSilenceTimeout(ms); });
  }

  void Close() override {
    // Poll also sets closed_ when it delivers the Closed event, so closeSent_ is needed to know
    // whether the link has been told.
    if (closed_ && closeSent_) return;
    closed_ = true;
    closeSent_ = true;
    // Frames not yet flushed are discarded; a caller that wants them sent must call Flush first.
    outbox_.clear();
    asio::post(transport_->io, [link = link_] { link->CloseFromOwner(); });
  }

 private:
  // Declared before link_ and so destroyed after it: the link's socket and timer need the
  // io_context in here.
  std::shared_ptr<TcpTransport::Impl> transport_;
  std::shared_ptr<TcpLink> link_;
  std::vector<std::uint8_t> outbox_;
  bool closed_ = false;
  bool closeSent_ = false;
};

}  // namespace

TcpTransport::TcpTransport(std::string host, std::uint16_t port, ChannelSettings settings)
    : impl_(std::make_shared<Impl>(std::move(host), port, settings)) {}

TcpTransport::Impl::~Impl() {
  if (!thread.joinable()) return;
  // Cut whatever is still open; the loop then runs out of work and the thread ends.
  asio::post(io, [this] {
    for (auto& weak : links) {
      if (auto link = weak.lock()) link->Cut();
    }
    links.clear();
  });
  // Released only after the cut is posted; otherwise the loop could run out of work and return
  // before that step was queued.
  work.reset();
  thread.join();
}

TcpTransport::~TcpTransport() = default;

std::unique_ptr<Channel> TcpTransport::Open() {
  // The thread gets a plain pointer: a shared one would keep Impl alive while the loop runs, and
  // the loop ends only in Impl's destructor.
  std::call_once(impl_->started,
                 [this] { impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); }); });
  auto link = std::make_shared<TcpLink>(*impl_);
  asio::post(impl_->io, [link, impl = impl_.get()] {
    // Drops links already gone, so the list does not grow with every channel opened.
    std::erase_if(impl->links, [](const auto& w) { return w.expired(); });
    impl->links.push_back(link);
    link->Start();
  });
  return std::make_unique<TcpChannel>(impl_, std::move(link));
}

std::string TcpTransport::Describe() const {
  return "tcp " + impl_->host + ":" + std::to_string(impl_->port);
}

bool TcpTransport::WaitForActivity(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->activityMutex);
  const bool woke = impl_->activity.wait_for(
      lock, timeout, [this] { return impl_->activityCount != impl_->activitySeen; });
  // Marks all pushes so far as seen. Three events before a wait move the count from 0 to 3 but end
  // one wait, not three, so the caller should drain every channel before waiting again.
  impl_->activitySeen = impl_->activityCount;
  return woke;
}

}  // namespace hosted::net

/*
 * Joins channels and a service host through one time-ordered queue, held in a State that the
 * transport and its channels share. Flush encodes a channel's outbox into the queue, Pump hands
 * due bytes to the host, and replies return through the connection sink into the same queue and
 * then the link's inbox, where Poll turns them into events. Each end closes on its own: hostOpen
 * and clientOpen record which ends are up, and a link leaves the table only once both are down.
 */
#include "hosted/net/InProcessTransport.h"

#include <deque>
#include <queue>
#include <unordered_map>
#include <vector>

#include "base/Log.h"
#include "hosted/net/Wire.h"

namespace hosted::net {

namespace {

// HostClosed follows a close made by the host, Lost a cut by DropAllLinks; both wait in the inbox
// behind bytes that arrived earlier.
enum class ItemKind { Bytes, HostClosed, Lost };

struct InboxItem {
  ItemKind kind = ItemKind::Bytes;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

struct InProcessTransport::State {
  struct Link {
    std::uint64_t id = 0;
    ConnectionId connection = 0;
    bool hostOpen = false;   // the host still has the connection
    bool clientOpen = true;  // the channel has not been closed
    bool refused = false;
    std::deque<InboxItem> inbox;
    std::vector<Frame> outbox;
    std::int64_t lastHeardMs = 0;
    std::int64_t lastPingMs = 0;
  };
  struct Message {
    std::int64_t due = 0;
    std::uint64_t seq = 0;
    Direction direction = Direction::ToService;
    std::uint64_t link = 0;
    bool closeNotice = false;  // host -> client: the host closed the connection
    std::vector<std::uint8_t> bytes;
    // With std::greater the smallest due comes out on top and seq settles ties: due 150 seq 7
    // leaves before due 150 seq 8.
    bool operator>(const Message& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };

  State(ServiceHost& h, MillisClock c, ChannelSettings s)
      : host(h), clock(std::move(c)), settings(s) {}
  ~State() {
    // The host outlives the transport: tell it about every connection that is still open.
    for (auto& [id, link] : links) {
      if (link->hostOpen) {
        link->hostOpen = false;
        host.PeerClosed(link->connection);
      }
    }
  }

  std::shared_ptr<ServiceHost> ownedHost;  // set when the transport owns its host
  ServiceHost& host;
  MillisClock clock;
  ChannelSettings settings;
  bool autoPump = true;
  bool refuse = false;
  bool pumping = false;
  std::int64_t latencyMs = 0;
  std::int64_t lastTickMs = -1;
  FaultHook hook;
  std::uint64_t nextSeq = 1;
  std::uint64_t nextLink = 1;
  std::priority_queue<Message, std::vector<Message>, std::greater<>> flight;
  std::unordered_map<std::uint64_t, std::shared_ptr<Link>> links;

  void Enqueue(Direction dir, std::uint64_t link, std::vector<std::uint8_t> bytes,
               bool closeNotice = false) {
    Fate fate;
    // Close notices skip the hook, so they are neither dropped nor repeated, though latency still
    // applies to them.
    if (hook && !closeNotice) {
      Frame f;
      if (DecodeFrame(bytes, f)) fate = hook(dir, link, f);
    }
    if (fate.drop || fate.copies < 1) return;
    // At clock 100 with latency 50 and a delay of 20, the copies are all due at 170. The loop
    // queues copies - 1 of them and the last one takes over the bytes.
    const std::int64_t due = clock() + latencyMs + fate.delayMs;
    for (int i = 1; i < fate.copies; ++i) {
      flight.push(Message{due, nextSeq++, dir, link, closeNotice, bytes});
    }
    flight.push(Message{due, nextSeq++, dir, link, closeNotice, std::move(bytes)});
  }

  void Deliver(Message& m) {
    auto it = links.find(m.link);
    if (it == links.end()) return;
    std::shared_ptr<Link> link = it->second;
    if (m.direction == Direction::ToService) {
      if (link->hostOpen) host.Receive(link->connection, m.bytes);
      return;
    }
    if (m.closeNotice) {
      // When the client left first, this notice is the last thing its link waits for, so the entry
      // can go.
      if (link->clientOpen)
        link->inbox.push_back(InboxItem{ItemKind::HostClosed, {}});
      else
        links.erase(link->id);
      return;
    }
    if (link->clientOpen) link->inbox.push_back(InboxItem{ItemKind::Bytes, std::move(m.bytes)});
  }

  void Pump() {
    // Code that pumps again from inside a delivery or a tick returns here, so deliveries do not
    // nest.
    if (pumping) return;
    pumping = true;
    // The first round delivers what is due and then ticks the host if the clock has moved since
    // the last tick; the second delivers what that tick made due at once. With a latency of 50,
    // replies queued at 150 wait for a pump at 200 or later.
    for (int round = 0; round < 2; ++round) {
      while (!flight.empty() && flight.top().due <= clock()) {
        // top() is const only to protect the heap order; the message leaves right after.
        Message m = std::move(const_cast<Message&>(flight.top()));
        flight.pop();
        Deliver(m);
      }
      const std::int64_t now = clock();
      if (round == 0 && now != lastTickMs) {
        lastTickMs = now;
        host.Tick();
      }
    }
    pumping = false;
  }

  std::shared_ptr<Link> OpenLink(const std::weak_ptr<State>& self) {
    auto link = std::make_shared<Link>();
    link->id = nextLink++;
    link->lastHeardMs = link->lastPingMs = clock();
    links.emplace(link->id, link);
    // A refused link never reaches the host; hostOpen stays false, so closing the channel erases
    // it directly.
    if (refuse) {
      link->refused = true;
      return link;
    }
    // The sinks hold weak pointers: the state can own the host, which stores the sinks, so shared
    // pointers here would form a cycle that is never freed.
    std::weak_ptr<Link> weak = link;
    const std::uint64_t id = link->id;
    ConnectionSink sink;
    sink.write = [self, id](std::vector<std::uint8_t>&& bytes) {
      if (auto s = self.lock()) s->Enqueue(Direction::ToClient, id, std::move(bytes));
    };
    sink.close = [self, weak, id] {
      auto s = self.lock();
      auto l = weak.lock();
      if (!s || !l || !l->hostOpen) return;
      l->hostOpen = false;
      s->Enqueue(Direction::ToClient, id, {}, true);
    };
    link->hostOpen = true;
    link->connection = host.Open(std::move(sink));
    return link;
  }
};

class InProcessTransport::InProcessChannel : public Channel {
 public:
  InProcessChannel(std::shared_ptr<State> state, std::shared_ptr<State::Link> link)
      : state_(std::move(state)), link_(std::move(link)) {}
  ~InProcessChannel() override { Close(); }

  void Send(Frame frame) override {
    if (link_->clientOpen && !link_->refused) link_->outbox.push_back(std::move(frame));
  }

  void Flush() override {
    if (!link_->clientOpen || link_->refused) return;
    for (auto& f : link_->outbox) {
      std::vector<std::uint8_t> bytes;
      if (!EncodeFrame(f, bytes)) {
        base::Log::Errorf("[InProcessTransport] frame of service {} type {} too big; dropped",
                          f.service, f.type);
        continue;
      }
      state_->Enqueue(Direction::ToService, link_->id, std::move(bytes));
    }
    link_->outbox.clear();
  }

  bool Poll(ChannelEvent& out) override {
    if (done_) return false;
    if (!openedReported_) {
      openedReported_ = true;
      if (link_->refused) {
        Finish(out, ChannelCloseCause::ConnectFailed, "connection refused");
        return true;
      }
      out = ChannelEvent{};
      out.kind = ChannelEvent::Kind::Opened;
      return true;
    }
    if (!link_->clientOpen) return false;
    const std::int64_t now = state_->clock();
    // The ping goes out before the host is pumped: a host pumped again only after a long
    // pause of this client's frames (a hidden window) hears the client before it looks for
    // silent connections.
    if (now - link_->lastPingMs >= state_->settings.pingIntervalMs) {
      link_->lastPingMs = now;
      state_->Enqueue(Direction::ToService, link_->id, EncodeFrame(control::Ping()));
    }
    // Events already delivered are read out before the host is pumped again.
    if (state_->autoPump && link_->inbox.empty()) state_->Pump();
    while (!link_->inbox.empty()) {
      InboxItem item = std::move(link_->inbox.front());
      link_->inbox.pop_front();
      if (item.kind == ItemKind::Lost) {
        Finish(out, ChannelCloseCause::ConnectionLost, "connection lost");
        return true;
      }
      if (item.kind == ItemKind::HostClosed) {
        // The notice was stored when the closing frame was read, ahead of this item. hostReason is
        // set after Finish because Finish resets the whole event.
        if (hasNotice_) {
          Finish(out, ChannelCloseCause::ClosedByHost, noticeDetail_);
          out.hostReason = noticeReason_;
        } else {
          Finish(out, ChannelCloseCause::ConnectionLost, "closed without notice");
        }
        return true;
      }
      // Counts from when the client reads, not from when the bytes arrived, and pongs count too.
      link_->lastHeardMs = now;
      Frame f;
      if (!DecodeFrame(item.bytes, f)) continue;  // the host only writes whole frames
      if (f.service == control::kServiceId) {
        if (f.type == control::kClosing) {
          WireReader r(f.payload);
          const std::uint8_t reason = r.U8();
          std::string detail = r.Text(200);
          // A reason beyond the known range is ignored, and the close that follows is then
          // reported as ConnectionLost.
          if (r.Ok() && reason <= kMaxCloseReason) {
            hasNotice_ = true;
            noticeReason_ = static_cast<CloseReason>(reason);
            noticeDetail_ = std::move(detail);
          }
        }
        continue;
      }
      out = ChannelEvent{};
      out.kind = ChannelEvent::Kind::Frame;
      out.frame = std::move(f);
      return true;
    }
    const std::int64_t silence = silenceMs_ > 0 ? silenceMs_ : state_->settings.silenceTimeoutMs;
    // Strictly more than the limit: last heard at 1000 with 30000 allowed, the channel lives at
    // 31000 and closes at 31001. Close then queues a goodbye if the host still holds the
    // connection.
    if (now - link_->lastHeardMs > silence) {
      Finish(out, ChannelCloseCause::Silent, "nothing heard from the host");
      Close();
      return true;
    }
    return false;
  }

  void SetSilenceTimeout(std::int64_t ms) override { silenceMs_ = ms; }

  void Close() override {
    done_ = true;
    if (!link_->clientOpen) return;
    link_->clientOpen = false;
    link_->inbox.clear();
    link_->outbox.clear();
    // The link must stay in the table for the goodbye to reach the host; the host's own close
    // later sends back the notice that erases it. With the host end already down, it can go now.
    if (link_->hostOpen) {
      state_->Enqueue(Direction::ToService, link_->id, EncodeFrame(control::Goodbye()));
    } else {
      state_->links.erase(link_->id);
    }
  }

 private:
  void Finish(ChannelEvent& out, ChannelCloseCause cause, std::string detail) {
    out = ChannelEvent{};
    out.kind = ChannelEvent::Kind::Closed;
    out.cause = cause;
    out.detail = std::move(detail);
    done_ = true;
  }

  std::shared_ptr<State> state_;
  std::shared_ptr<State::Link> link_;
  bool openedReported_ = false;
  bool done_ = false;
  std::int64_t silenceMs_ = 0;  // 0: the transport's setting
  bool hasNotice_ = false;
  CloseReason noticeReason_ = CloseReason::PeerLeft;
  std::string noticeDetail_;
};

InProcessTransport::InProcessTransport(ServiceHost& host, MillisClock clock,
                                       ChannelSettings settings)
    : state_(std::make_shared<State>(host, std::move(clock), settings)) {}

InProcessTransport::InProcessTransport(std::shared_ptr<ServiceHost> host, MillisClock clock,
                                       ChannelSettings settings)
    : state_(std::make_shared<State>(*host, std::move(clock), settings)) {
  state_->ownedHost = std::move(host);
}

InProcessTransport::~InProcessTransport() = default;

std::unique_ptr<Channel> InProcessTransport::Open() {
  return std::make_unique<InProcessChannel>(state_, state_->OpenLink(state_));
}

void InProcessTransport::Pump() {
  state_->Pump();
}
void InProcessTransport::SetAutoPump(bool on) {
  state_->autoPump = on;
}
void InProcessTransport::SetLatency(std::int64_t ms) {
  state_->latencyMs = ms;
}
void InProcessTransport::SetFaultHook(FaultHook hook) {
  state_->hook = std::move(hook);
}
void InProcessTransport::SetRefuseConnections(bool refuse) {
  state_->refuse = refuse;
}
std::size_t InProcessTransport::InFlight() const {
  return state_->flight.size();
}

void InProcessTransport::DropAllLinks() {
  // Collected first because PeerClosed runs service code and links are erased below, either of
  // which could upset a walk over the table.
  std::vector<std::shared_ptr<State::Link>> open;
  for (auto& [id, link] : state_->links) {
    if (link->hostOpen) open.push_back(link);
  }
  for (auto& link : open) {
    // Cleared before PeerClosed, so sink.close returns early and the client meets Lost instead of
    // HostClosed.
    link->hostOpen = false;
    state_->host.PeerClosed(link->connection);
    // Lost goes straight into the inbox without latency, behind bytes already delivered; bytes
    // still in flight land after it and are not read.
    if (link->clientOpen)
      link->inbox.push_back(InboxItem{ItemKind::Lost, {}});
    else
      state_->links.erase(link->id);
  }
}

}  // namespace hosted::net

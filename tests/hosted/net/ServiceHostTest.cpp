/*
 * Drives a ServiceHost on a hand-moved clock and checks how it routes frames, ends connections and
 * times them out. The fixture's tests go through an InProcessTransport: a frame sent and flushed
 * on a channel reaches EchoService, and the echo comes back by polling that channel. The
 * ServiceHostTimers tests hand encoded bytes straight to Receive, and a RawConnection gathers what
 * the host writes back. Those tests must call Tick after advancing the clock for a time-out to
 * take effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "hosted/net/Channel.h"
#include "hosted/net/Clock.h"
#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"

namespace hosted::net {
namespace {

// Echoes every frame back; a frame of type 99 is "malformed".
class EchoService : public HostedService {
 public:
  std::uint16_t ServiceId() const override { return 5; }
  std::string_view ServiceName() const override { return "echo"; }
  bool OnFrame(ConnectionId c, std::uint16_t type, std::span<const std::uint8_t> p) override {
    if (type == 99) return false;
    // The span is a view, so its bytes are copied into a vector that Send can take over.
    Send(c, type, std::vector<std::uint8_t>(p.begin(), p.end()));
    return true;
  }
  // Closes are appended, so closed.back() is the latest one.
  void OnConnectionClosed(ConnectionId c, CloseReason r) override { closed.push_back({c, r}); }
  std::vector<std::pair<ConnectionId, CloseReason>> closed;
};

class ServiceHostTest : public ::testing::Test {
 protected:
  ServiceHostTest() : host(clock.Fn(), HostSettings{1000}), transport(host, clock.Fn()) {
    auto s = std::make_unique<EchoService>();
    // The raw pointer is taken before the move, because the host owns the service afterwards.
    echo = s.get();
    host.Register(std::move(s));
  }
  // Everything the channel reports right now.
  static std::vector<ChannelEvent> Drain(Channel& ch) {
    std::vector<ChannelEvent> out;
    ChannelEvent e;
    while (ch.Poll(e)) out.push_back(e);
    return out;
  }

  // Declaration order matters: the host takes its time from clock, and transport is built from
  // both, so clock must be constructed first and destroyed last.
  ManualClock clock;
  ServiceHost host;
  InProcessTransport transport;
  EchoService* echo = nullptr;
};

TEST_F(ServiceHostTest, RegistersOneServicePerFreeId) {
  // The fixture has already registered a service with id 5, so this second one is refused and the
  // first stays in place.
  EXPECT_FALSE(host.Register(std::make_unique<EchoService>()));
  EXPECT_EQ(host.FindService(5), echo);
  EXPECT_EQ(host.FindService(6), nullptr);
}

TEST_F(ServiceHostTest, RoutesFramesToTheirServiceAndBack) {
  auto ch = transport.Open();
  ch->Send(Frame{5, 7, {1, 2}});
  ch->Flush();
  const auto events = Drain(*ch);
  // The Opened event was still waiting, so it comes out ahead of the echoed frame.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, ChannelEvent::Kind::Opened);
  EXPECT_EQ(events[1].kind, ChannelEvent::Kind::Frame);
  EXPECT_EQ(events[1].frame.type, 7);
  EXPECT_EQ(events[1].frame.payload, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(ServiceHostTest, BadFramesCloseOnlyTheirConnection) {
  base::LogCapture log;
  struct Case {
    const char* name;
    Frame frame;
  };
  // Each frame fails at a different place: no service has id 42, EchoService returns false for
  // type 99, and type 77 is not accepted on service 0.
  const Case cases[] = {{"unknown service", Frame{42, 1, {}}},
                        {"refused by the service", Frame{5, 99, {}}},
                        {"bad control frame", Frame{0, 77, {}}}};
  auto good = transport.Open();
  // Takes the Opened event off the channel, so that each later Drain of it yields exactly one
  // echo.
  Drain(*good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bad = transport.Open();
    bad->Send(c.frame);
    bad->Flush();
    const auto events = Drain(*bad);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, ChannelEvent::Kind::Closed);
    EXPECT_EQ(events.back().cause, ChannelCloseCause::ClosedByHost);
    EXPECT_EQ(events.back().hostReason, CloseReason::Malformed);
    // The service is told of the close even when the bad frame was addressed elsewhere, as with
    // service 42.
    ASSERT_FALSE(echo->closed.empty());
    EXPECT_EQ(echo->closed.back().second, CloseReason::Malformed);
    good->Send(Frame{5, 1, {}});
    good->Flush();
    const auto ok = Drain(*good);
    ASSERT_EQ(ok.size(), 1u) << "the other connection is still served";
    EXPECT_EQ(ok[0].kind, ChannelEvent::Kind::Frame);
  }
  EXPECT_EQ(host.ConnectionCount(), 1u);
  EXPECT_TRUE(log.Contains("closing it"));
}

TEST_F(ServiceHostTest, SilentConnectionsTimeOutWhilePingingOnesStay) {
  ChannelSettings pinging;
  pinging.pingIntervalMs = 200;
  // A second transport on the same host, since the ping interval belongs to a transport's channel
  // settings.
  InProcessTransport keepAlive(host, clock.Fn(), pinging);
  auto quiet = transport.Open();
  auto alive = keepAlive.Open();
  Drain(*quiet);
  Drain(*alive);
  // Fifteen steps of 100 ms make 1500 ms, past the fixture's limit of 1000. The pinging channel is
  // polled at each step, the quiet one not until the end.
  for (int i = 0; i < 15; ++i) {
    clock.Advance(100);
    Drain(*alive);
  }
  const auto events = Drain(*quiet);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].cause, ChannelCloseCause::ClosedByHost);
  EXPECT_EQ(events[0].hostReason, CloseReason::Timeout);
  EXPECT_EQ(host.ConnectionCount(), 1u);
}

TEST_F(ServiceHostTest, GoodbyeEndsTheConnectionQuietly) {
  auto ch = transport.Open();
  Drain(*ch);
  ch->Close();
  // The pump carries the goodbye to the host. The side that closed gets no Closed event of its
  // own, as the last check shows.
  transport.Pump();
  EXPECT_EQ(host.ConnectionCount(), 0u);
  ASSERT_EQ(echo->closed.size(), 1u);
  EXPECT_EQ(echo->closed[0].second, CloseReason::PeerLeft);
  ChannelEvent e;
  EXPECT_FALSE(ch->Poll(e));
}

TEST_F(ServiceHostTest, FaultHookDelaysReordersAndDrops) {
  // With automatic pumping off, frames move when the test pumps, so it decides what has arrived at
  // each check.
  transport.SetAutoPump(false);
  auto ch = transport.Open();
  ChannelEvent e;
  ASSERT_TRUE(ch->Poll(e));  // opened
  transport.SetFaultHook([](InProcessTransport::Direction dir, std::uint64_t, const Frame& f) {
    InProcessTransport::Fate fate;
    // Frames going back to the client keep the default fate, so each echo arrives once and
    // undelayed.
    if (dir == InProcessTransport::Direction::ToService) {
      if (f.type == 1) fate.delayMs = 50;  // overtaken by the next one
      if (f.type == 3) fate.drop = true;
      if (f.type == 4) fate.copies = 2;
    }
    return fate;
  });
  for (std::uint16_t t = 1; t <= 4; ++t) ch->Send(Frame{5, t, {}});
  ch->Flush();
  transport.Pump();
  std::vector<int> types;
  while (ch->Poll(e)) types.push_back(e.frame.type);
  // Frame 1 is held for 50 ms, 2 passes, 3 is dropped and 4 is doubled, which leaves 2, 4, 4.
  EXPECT_EQ(types, (std::vector<int>{2, 4, 4}));
  clock.Advance(50);
  transport.Pump();
  while (ch->Poll(e)) types.push_back(e.frame.type);
  EXPECT_EQ(types, (std::vector<int>{2, 4, 4, 1}));
}

// A connection fed byte by byte: what it was written, and whether it was closed.
struct RawConnection {
  std::vector<std::uint8_t> written;
  bool closed = false;
  ConnectionId id = 0;
  explicit RawConnection(ServiceHost& host) {
    // Both callbacks capture this, so a RawConnection must stay at one address while the host can
    // still call them.
    id = host.Open(ConnectionSink{[this](std::vector<std::uint8_t>&& bytes) {
                                    written.insert(written.end(), bytes.begin(), bytes.end());
                                  },
                                  [this] { closed = true; }});
  }
  CloseReason Reason() const {
    Frame notice;
    // Anything but a closing notice gives PeerLeft, so a Timeout result proves that the host wrote
    // a notice before closing.
    if (!DecodeFrame(written, notice) || notice.type != control::kClosing)
      return CloseReason::PeerLeft;
    return static_cast<CloseReason>(notice.payload.at(0));
  }
};

// Bytes of an unfinished frame are no sign of life, and the frame must be finished in time;
// only whole frames keep a connection open.
TEST(ServiceHostTimers, OnlyWholeFramesKeepAConnectionAndAFrameMustEndInTime) {
  ManualClock clock;
  HostSettings settings;
  settings.idleTimeoutMs = 1000;
  settings.frameDeadlineMs = 300;
  ServiceHost host(clock.Fn(), settings);
  const std::vector<std::uint8_t> ping = EncodeFrame(control::Ping());
  const std::vector<std::uint8_t> big = EncodeFrame(Frame{5, 1, std::vector<std::uint8_t>(1000)});
  RawConnection trickle(host), pinger(host), half(host);
  // Three bytes start a frame that is never continued, so the frame deadline applies to this
  // connection too.
  host.Receive(half.id, std::span(ping).first(3));
  for (int step = 0; step < 30; ++step) {
    clock.Advance(100);
    // One byte every 100 ms of a frame that would take 100 s to arrive.
    host.Receive(trickle.id, std::span(big).subspan(static_cast<std::size_t>(step), 1));
    // A whole ping every 400 ms stays well inside the idle limit of 1000.
    if (step % 4 == 0) host.Receive(pinger.id, ping);
    host.Tick();
  }
  EXPECT_TRUE(trickle.closed);
  EXPECT_EQ(trickle.Reason(), CloseReason::Timeout);
  EXPECT_TRUE(half.closed) << "three bytes of a frame, then nothing";
  EXPECT_FALSE(pinger.closed);
  EXPECT_EQ(host.ConnectionCount(), 1u);
}

// A service may give one connection a shorter idle time-out than the host's (and take it back);
// the others keep the host's.
TEST(ServiceHostTimers, AServiceSetsOneConnectionsIdleTimeout) {
  ManualClock clock;
  ServiceHost host(clock.Fn(), HostSettings{30000, 10000});
  RawConnection shortened(host), restored(host), other(host);
  host.SetIdleTimeout(shortened.id, 5000);
  host.SetIdleTimeout(restored.id, 5000);
  // Zero removes the connection's own limit and puts the host's 30000 ms back in force.
  host.SetIdleTimeout(restored.id, 0);
  // Six seconds pass the shortened limit of 5000 ms but not the host's.
  for (int i = 0; i < 6; ++i) {
    clock.Advance(1000);
    host.Tick();
  }
  EXPECT_TRUE(shortened.closed);
  EXPECT_EQ(shortened.Reason(), CloseReason::Timeout);
  EXPECT_FALSE(restored.closed);
  EXPECT_FALSE(other.closed);
  // The total is now 31000 ms, just past the host's limit.
  clock.Advance(25000);
  host.Tick();
  EXPECT_TRUE(restored.closed);
  EXPECT_TRUE(other.closed);
}

// Ticks cost only what is due: thousands of quiet connections leave one timer each, and a
// connection that keeps talking does not pile up entries.
TEST(ServiceHostTimers, ConnectionsKeepOneTimerEach) {
  ManualClock clock;
  ServiceHost host(clock.Fn());
  // Held by pointer because growing a vector of plain objects would move them away from the
  // address their callbacks captured.
  std::vector<std::unique_ptr<RawConnection>> connections;
  for (int i = 0; i < 2000; ++i) connections.push_back(std::make_unique<RawConnection>(host));
  const std::vector<std::uint8_t> ping = EncodeFrame(control::Ping());
  for (int i = 0; i < 1000; ++i) {
    clock.Advance(20);
    host.Receive(connections[0]->id, ping);
    host.Tick();
  }
  // One timer for each of the 2000 connections, with room for one more. An entry added per ping
  // would bring the count near 3000.
  EXPECT_LE(host.PendingTimers(), 2001u);
  EXPECT_EQ(host.ConnectionCount(), 2000u);
}

}  // namespace
}  // namespace hosted::net

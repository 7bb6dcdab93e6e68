#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hosted/net/Frame.h"
#include "hosted/net/TcpServer.h"
#include "hosted/net/TcpTransport.h"
#include "hosted/net/Wire.h"
#include "hosted/realtime/RoomProtocol.h"
#include "tests/hosted/realtime/TcpWorld.h"

namespace hosted::net {
namespace {

using realtime::testing::TcpWorld;

// A raw connection that sends bytes and reads until the server ends it (at most 5 s).
struct RawPeer {
  asio::io_context io;
  asio::ip::tcp::socket socket{io};

  explicit RawPeer(std::uint16_t port) {
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    timeval tv{5, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  void Send(const std::vector<std::uint8_t>& bytes) { asio::write(socket, asio::buffer(bytes)); }
  // Every byte until the server closes; closedByServer is false on a time-out.
  std::vector<std::uint8_t> ReadToEnd(bool& closedByServer) {
    std::vector<std::uint8_t> all;
    std::array<std::uint8_t, 4096> buf{};
    while (true) {
      asio::error_code ec;
      const std::size_t n = socket.read_some(asio::buffer(buf), ec);
      all.insert(all.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
      if (ec) {
        closedByServer = ec == asio::error::eof || ec == asio::error::connection_reset;
        return all;
      }
    }
  }
};

std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(TcpServerTest, MalformedInputClosesThatConnectionAndTheServerServesTheOthers) {
  TcpWorld w;
  ASSERT_TRUE(w.listening);
  auto& a = w.Add("Ann");
  auto& b = w.Add("Ben");
  a.client->ConnectUsingSettings();
  b.client->ConnectUsingSettings();
  ASSERT_TRUE(w.Until([&] { return a.client->IsConnected() && b.client->IsConnected(); }));
  a.client->CreateRoom("Room", {}, {});
  ASSERT_TRUE(w.Until([&] { return a.client->InRoom(); }));
  b.client->JoinRoom("Room");
  ASSERT_TRUE(w.Until([&] { return b.client->InRoom(); }));

  realtime::protocol::Hello hello;
  hello.appId = "app";
  std::vector<std::uint8_t> cut = realtime::protocol::Encode(hello);
  cut.erase(cut.end() - 3, cut.end());
  std::vector<std::uint8_t> huge = {0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01};
  huge.resize(108, 0xEE);  // claims 1 MiB; the header alone is enough to refuse it
  std::vector<std::uint8_t> extra = realtime::protocol::Encode(hello);
  extra.push_back(0);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"garbage", Bytes("GET / HTTP/1.1\r\nHost: x\r\n\r\n")},
      {"oversized", huge},
      {"length below the header", {0, 0, 0, 2, 1, 1}},
      {"truncated message",
       EncodeFrame(Frame{kRealtimeServiceId, realtime::protocol::kHello, cut})},
      {"trailing bytes", EncodeFrame(Frame{kRealtimeServiceId, realtime::protocol::kHello, extra})},
      {"unknown service", EncodeFrame(Frame{999, 1, {}})},
      {"request before hello",
       EncodeFrame(Frame{kRealtimeServiceId, realtime::protocol::kJoinRoom,
                         realtime::protocol::Encode(realtime::protocol::JoinRoom{"Room"})})},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawPeer raw(w.server.Port());
    raw.Send(c.bytes);
    bool closed = false;
    const auto reply = raw.ReadToEnd(closed);
    EXPECT_TRUE(closed) << "the server ends the connection";
    Frame notice;
    ASSERT_TRUE(DecodeFrame(reply, notice)) << "one closing notice, nothing else";
    EXPECT_EQ(notice.service, control::kServiceId);
    EXPECT_EQ(notice.type, control::kClosing);
    ASSERT_FALSE(notice.payload.empty());
    EXPECT_EQ(notice.payload[0], static_cast<std::uint8_t>(CloseReason::Malformed));

    const std::int32_t marker = ++round;
    a.client->RaiseEvent(1, std::any(marker), {}, {});
    ASSERT_TRUE(w.Until([&] {
      return !b.events.empty() && std::any_cast<std::int32_t>(b.events.back().customData) == marker;
    })) << "the room keeps working";
  }
  EXPECT_TRUE(a.client->InRoom());
  EXPECT_TRUE(b.client->InRoom());
}

TEST(TcpServerTest, HostPortParsing) {
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t port;
  };
  const Case cases[] = {{"127.0.0.1:7777", true, 7777}, {"localhost:1", true, 1},
                        {"127.0.0.1", false, 0},        {":7777", false, 0},
                        {"127.0.0.1:0", false, 0},      {"127.0.0.1:65536", false, 0},
                        {"127.0.0.1:77x", false, 0},    {"a b:1", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto hp = ParseHostPort(c.text);
    EXPECT_EQ(hp.has_value(), c.ok);
    if (hp) {
      EXPECT_EQ(hp->port, c.port);
    }
  }
}

using Steady = std::chrono::steady_clock;

// A raw connection for the limit tests: it sends frames and reads only when asked.
struct Peer {
  asio::io_context io;
  asio::ip::tcp::socket socket{io};

  // rcvbuf > 0 makes the kernel hold little for this peer, so what it does not read stays
  // with the server.
  explicit Peer(std::uint16_t port, int rcvbuf = 0, bool connect = true) : port_(port) {
    socket.open(asio::ip::tcp::v4());
    if (rcvbuf > 0) socket.set_option(asio::socket_base::receive_buffer_size(rcvbuf));
    if (connect) Connect();
  }
  void Connect() { socket.connect({asio::ip::make_address("127.0.0.1"), port_}); }
  void Send(const std::vector<std::uint8_t>& bytes) {
    asio::error_code ec;
    asio::write(socket, asio::buffer(bytes), ec);
  }
  void Send(std::uint16_t type, const std::vector<std::uint8_t>& payload) {
    Send(EncodeFrame(Frame{kRealtimeServiceId, type, payload}));
  }
  // What arrives within `ms` (or until `enough` holds); `ended` tells whether the server
  // closed the connection.
  std::vector<std::uint8_t> ReadFor(
      int ms, bool& ended,
      const std::function<bool(const std::vector<std::uint8_t>&)>& enough = nullptr) {
    std::vector<std::uint8_t> all;
    ended = false;
    const auto until = Steady::now() + std::chrono::milliseconds(ms);
    socket.non_blocking(true);
    std::array<std::uint8_t, 4096> buf{};
    while (Steady::now() < until && !(enough && enough(all))) {
      asio::error_code ec;
      const std::size_t n = socket.read_some(asio::buffer(buf), ec);
      all.insert(all.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
      if (ec == asio::error::would_block) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } else if (ec) {
        ended = true;
        break;
      }
    }
    return all;
  }

 private:
  std::uint16_t port_;
};

std::vector<Frame> Frames(const std::vector<std::uint8_t>& bytes) {
  FrameDecoder decoder;
  decoder.Feed(bytes);
  std::vector<Frame> out;
  Frame f;
  while (decoder.Next(f) == FrameDecoder::Result::Frame) out.push_back(f);
  return out;
}

bool HasPong(const std::vector<std::uint8_t>& bytes) {
  const auto frames = Frames(bytes);
  return std::any_of(frames.begin(), frames.end(), [](const Frame& f) {
    return f.service == control::kServiceId && f.type == control::kPong;
  });
}

bool Ponged(Peer& peer) {
  peer.Send(EncodeFrame(control::Ping()));
  bool ended = false;
  const auto bytes = peer.ReadFor(2000, ended, HasPong);
  return !ended && HasPong(bytes);
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

realtime::protocol::Hello GameHello() {
  realtime::protocol::Hello hello;
  hello.appId = "app";
  hello.gameVersion = "1.0";
  hello.region = "asia";
  return hello;
}

// Ten members of a room stop reading while another floods it. Each is cut once the server holds
// its cap of unread bytes, the room sees them leave, a member that reads gets everything, and
// the server's memory stays flat (it used to keep every byte for every non-reader).
TEST(TcpServerLimits, MembersThatDoNotReadAreCutAndMemoryStaysFlat) {
  TcpWorld w;
  ASSERT_TRUE(w.listening);
  auto& flooder = w.Add("Flood");
  auto& good = w.Add("Good");
  flooder.client->ConnectUsingSettings();
  good.client->ConnectUsingSettings();
  ASSERT_TRUE(w.Until([&] { return flooder.client->IsConnected() && good.client->IsConnected(); }));
  flooder.client->CreateRoom("Room", {}, {});
  ASSERT_TRUE(w.Until([&] { return flooder.client->InRoom(); }));
  good.client->JoinRoom("Room");
  ASSERT_TRUE(w.Until([&] { return good.client->InRoom(); }));

  std::vector<std::unique_ptr<Peer>> stuck;
  for (int i = 0; i < 10; ++i) {
    stuck.push_back(std::make_unique<Peer>(w.server.Port(), 4096));
    stuck.back()->Send(realtime::protocol::kHello, realtime::protocol::Encode(GameHello()));
    stuck.back()->Send(realtime::protocol::kJoinRoom,
                       realtime::protocol::Encode(realtime::protocol::JoinRoom{"Room"}));
  }
  ASSERT_TRUE(w.Until([&] { return good.client->CurrentRoom()->PlayerCount() == 12; }));
  good.recorder->calls.clear();

  const long peakBefore = StatusKb("VmHWM:");
  const std::string blob(20000, 'x');
  constexpr int kEvents = 1000;  // 20 MB for every member
  int sent = 0;
  auto left = [&] {
    return std::count_if(good.recorder->calls.begin(), good.recorder->calls.end(),
                         [](const std::string& c) { return c.rfind("PlayerLeft:", 0) == 0; });
  };
  ASSERT_TRUE(w.Until(
      [&] {
        // The reading member never falls far behind: only the others stop reading.
        const int behind = sent - static_cast<int>(good.events.size());
        for (int i = 0; i < 4 && sent < kEvents && behind < 8; ++i, ++sent)
          flooder.client->RaiseEvent(1, std::any(blob), {}, realtime::SendOptions::SendReliable());
        flooder.client->SendAllOutgoingCommands();
        return sent == kEvents && static_cast<int>(good.events.size()) == kEvents;
      },
      std::chrono::seconds(60)))
      << "the reading member got " << good.events.size() << " of " << sent;
  ASSERT_TRUE(w.Until([&] { return left() == 10; })) << left() << " left";
  EXPECT_EQ(good.client->CurrentRoom()->PlayerCount(), 2);
  EXPECT_TRUE(good.client->InRoom());
  // Sanitizers keep freed memory and shadows of their own: the process's size says nothing
  // there.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  const long grew = StatusKb("VmHWM:") - peakBefore;
  EXPECT_LT(grew, 64 * 1024) << "peak memory grew by " << grew << " kB";
#else
  (void)peakBefore;
#endif
}

TEST(TcpServerLimits, ConnectionsPastTheLimitAreClosedAtOnce) {
  TcpServerSettings settings;
  settings.maxConnections = 4;
  TcpWorld w({}, settings);
  ASSERT_TRUE(w.listening);
  std::vector<std::unique_ptr<Peer>> served;
  for (int i = 0; i < 4; ++i) {
    served.push_back(std::make_unique<Peer>(w.server.Port()));
    ASSERT_TRUE(Ponged(*served.back())) << i;
  }
  Peer extra(w.server.Port());
  bool ended = false;
  extra.Send(EncodeFrame(control::Ping()));
  EXPECT_TRUE(extra.ReadFor(2000, ended).empty());
  EXPECT_TRUE(ended) << "closed, not left waiting";
  for (auto& p : served) EXPECT_TRUE(Ponged(*p)) << "the connections in keep their service";

  served.front()->socket.close();
  served.erase(served.begin());
  // The place is free once the server has seen the close; until then a newcomer is closed at
  // once, so newcomers are tried until one is served.
  bool servedAgain = false;
  for (const auto until = Steady::now() + std::chrono::seconds(5);
       !servedAgain && Steady::now() < until;) {
    Peer next(w.server.Port());
    servedAgain = Ponged(next);
  }
  EXPECT_TRUE(servedAgain) << "a freed place is taken again";
}

// A peer that trickles one byte at a time of a frame it never finishes is closed when the frame
// deadline passes; a peer that pings stays, though it sends fewer bytes.
TEST(TcpServerLimits, AnUnfinishedFrameIsNoSignOfLife) {
  HostSettings hostSettings;
  hostSettings.idleTimeoutMs = 1000;
  hostSettings.frameDeadlineMs = 400;
  TcpWorld w(hostSettings);
  ASSERT_TRUE(w.listening);
  Peer trickle(w.server.Port()), pinger(w.server.Port());
  const auto big = EncodeFrame(Frame{kRealtimeServiceId, 1, std::vector<std::uint8_t>(2000)});
  for (int step = 0; step < 16; ++step) {
    trickle.Send(std::vector<std::uint8_t>{big[static_cast<std::size_t>(step)]});
    if (step % 4 == 0) pinger.Send(EncodeFrame(control::Ping()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  bool ended = false;
  const auto frames = Frames(trickle.ReadFor(1500, ended));
  EXPECT_TRUE(ended);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().type, control::kClosing);
  EXPECT_EQ(frames.back().payload.at(0), static_cast<std::uint8_t>(CloseReason::Timeout));
  EXPECT_TRUE(Ponged(pinger));
}

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Out of file descriptors, accepting fails at once again and again; the server waits between
// tries instead of spinning, and serves the waiting connection once descriptors are free.
TEST(TcpServerLimits, OutOfDescriptorsTheServerWaitsInsteadOfSpinning) {
#if defined(__SANITIZE_ADDRESS__)
  // The address and undefined-behaviour checkers need descriptors of their own to inspect
  // memory; without any they report faults of their own making.
  GTEST_SKIP() << "not with the address sanitizer";
#endif
  TcpWorld w;
  ASSERT_TRUE(w.listening);
  Peer client(w.server.Port(), 0, false);  // its socket made while descriptors are left
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 64);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> fill;
  for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) fill.push_back(fd);
  client.Connect();  // queued by the kernel; the server cannot take it

  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  getrusage(RUSAGE_SELF, &after);
  auto ms = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 +
           (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
  };
  for (int fd : fill) close(fd);
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_LT(ms(after) - ms(before), 150.0) << "CPU time while out of descriptors";
  EXPECT_TRUE(Ponged(client)) << "served once descriptors are free";
}

}  // namespace
}  // namespace hosted::net

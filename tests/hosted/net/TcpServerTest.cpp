#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <asio.hpp>
#include <string>
#include <vector>

#include "hosted/net/Frame.h"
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

}  // namespace
}  // namespace hosted::net

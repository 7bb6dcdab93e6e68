/*
 * Connects clients to services living in the same process. One test replaces the room service with
 * a scripted one, to see how the client takes answers it cannot decode; the other lets two clients
 * meet through the embedded services. Nothing but the clients' Service() calls drives the
 * exchange, so the tests call it in short loops.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "hosted/ServiceCatalog.h"
#include "hosted/net/Clock.h"
#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/realtime/RealtimeClient.h"
#include "hosted/realtime/RoomProtocol.h"
#include "tests/hosted/realtime/Recorder.h"

namespace hosted::realtime {
namespace {

using testing::Recorder;
using Calls = std::vector<std::string>;

// Stands in for the room service and answers a hello with the bytes it is given.
class ScriptedService : public net::HostedService {
 public:
  explicit ScriptedService(std::uint16_t type, std::vector<std::uint8_t> reply)
      : type_(type), reply_(std::move(reply)) {}
  std::uint16_t ServiceId() const override { return net::kRealtimeServiceId; }
  std::string_view ServiceName() const override { return "scripted"; }
  bool OnFrame(net::ConnectionId c, std::uint16_t type, std::span<const std::uint8_t>) override {
    // Frames of other types get no answer, so the scripted reply is the one thing the client hears
    // from this service.
    if (type == protocol::kHello) Send(c, type_, reply_);
    return true;
  }

 private:
  std::uint16_t type_;
  std::vector<std::uint8_t> reply_;
};

TEST(RealtimeClientOnlineTest, MalformedAnswerFromTheServiceEndsTheConnection) {
  struct Case {
    const char* name;
    std::uint16_t type;
    std::vector<std::uint8_t> reply;
  };
  // A valid welcome plus one byte: it decodes up to the end, so the leftover byte alone has to
  // make it malformed.
  std::vector<std::uint8_t> welcomeWithTail = protocol::Encode(protocol::Welcome{"asia"});
  welcomeWithTail.push_back(1);
  const Case cases[] = {{"unknown type", 4242, {}},
                        {"trailing bytes", protocol::kWelcome, welcomeWithTail},
                        {"cause out of range", protocol::kRefused, {200}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::LogCapture log;
    net::ManualClock clock;
    // Built before the transport and the client, so it is destroyed after both.
    net::ServiceHost host(clock.Fn());
    host.Register(std::make_unique<ScriptedService>(c.type, c.reply));
    auto transport = std::make_shared<net::InProcessTransport>(host, clock.Fn());
    RealtimeClient client(transport, clock.Fn());
    Recorder rec;
    client.AddCallbackTarget(&rec);
    client.ConnectUsingSettings();
    for (int i = 0; i < 4; ++i) client.Service();
    // There is no ConnectedToMaster before the disconnect, so the bad welcome was not accepted
    // halfway.
    EXPECT_EQ(rec.Take(), (Calls{"Disconnected:ServerClosed"}));
    EXPECT_TRUE(log.Contains("malformed message"));
  }
}

TEST(RealtimeClientOnlineTest, EmbeddedServicesLetTwoClientsMeet) {
  net::ManualClock clock;
  std::shared_ptr<net::Transport> transport = MakeEmbeddedServices({}, clock.Fn());
  RealtimeClient a(transport, clock.Fn());
  RealtimeClient b(transport, clock.Fn());
  transport.reset();  // the clients keep the embedded host alive
  a.ConnectUsingSettings();
  b.ConnectUsingSettings();
  for (int i = 0; i < 4; ++i) {
    a.Service();
    b.Service();
  }
  a.CreateRoom("Room", {}, {});
  // a is serviced alone until its room exists, because b's join by name fails if it arrives first.
  for (int i = 0; i < 4; ++i) a.Service();
  b.JoinRoom("Room");
  for (int i = 0; i < 4; ++i) {
    a.Service();
    b.Service();
  }
  ASSERT_TRUE(b.InRoom());
  EXPECT_EQ(a.CurrentRoom()->PlayerCount(), 2);
}

}  // namespace
}  // namespace hosted::realtime

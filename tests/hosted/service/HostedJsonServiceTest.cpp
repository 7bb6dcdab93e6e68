/*
 * Sends the backend service frames that it has to refuse and checks that each one closes the
 * connection it came on. ClosedAfter plays the misbehaving peer on a raw channel, while an
 * ordinary BackendClient logs in afterwards to show that the service still answers.
 */
#include <gtest/gtest.h>

#include "hosted/backend/BackendClient.h"
#include "hosted/backend/BackendService.h"
#include "hosted/service/HostedJsonService.h"
#include "tests/hosted/InProcessServices.h"

namespace hosted {
namespace {

// Sends one raw frame on a fresh channel and reports whether the host closed the channel.
bool ClosedAfter(InProcessServices& services, std::uint16_t type,
                 std::vector<std::uint8_t> payload) {
  auto channel = services.transport->Open();
  net::Frame frame;
  frame.service = ServiceIds::Backend;
  frame.type = type;
  frame.payload = std::move(payload);
  channel->Send(std::move(frame));
  channel->Flush();
  net::ChannelEvent event;
  // Each round empties the channel's events before the host gets another turn; a channel still
  // open after ten rounds counts as not closed.
  for (int i = 0; i < 10; ++i) {
    while (channel->Poll(event))
      if (event.kind == net::ChannelEvent::Kind::Closed) return true;
    services.AdvanceHost(1);
  }
  return false;
}

TEST(HostedJsonService, MalformedFramesCloseTheirConnectionAndTheServiceGoesOn) {
  InProcessServices services;
  services.Add(ServiceIds::Backend,
               std::make_shared<BackendService>(BackendServiceConfig{}, services.utc));
  BackendClientConfig config;
  config.openLink = [&] { return services.Connect(ServiceIds::Backend); };
  BackendClient good(config);

  // This well-formed login goes out under message type 7, so in that case only the type can be the
  // reason for the refusal.
  std::vector<std::uint8_t> valid;
  ASSERT_TRUE(EncodeMessage({{"op", "login"}, {"id", 1}, {"customId", "x"}}, valid));
  const struct {
    const char* name;
    std::uint16_t type;
    std::vector<std::uint8_t> payload;
  } cases[] = {
      {"garbage", kJsonMessageType, {0xff, 0x00, 0x13, 0x37}},
      {"empty", kJsonMessageType, {}},
      {"not an object", kJsonMessageType, {0x83, 0x01, 0x02, 0x03}},
      {"nested past any message", kJsonMessageType, std::vector<std::uint8_t>(60000, 0x81)},
      {"unknown message type", 7, valid},
  };
  // Every case opens its own channel, so one closure cannot be mistaken for another's.
  for (const auto& c : cases) EXPECT_TRUE(ClosedAfter(services, c.type, c.payload)) << c.name;

  bool loggedIn = false;
  good.LoginWithCustomId(
      "device", true, [&](const BackendLoginResult&) { loggedIn = true; }, nullptr);
  good.Service();
  EXPECT_TRUE(loggedIn) << "other connections are served as before";
}

}  // namespace
}  // namespace hosted

// Requests to the back-end, chat and cloud services as a client's frames to a service host:
// the first byte picks the service and whether the rest is JSON text or the wire's CBOR; every
// request must be answered or refused without crashing, however it is shaped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/Log.h"
#include "hosted/ServiceCatalog.h"
#include "hosted/net/Clock.h"
#include "hosted/net/Frame.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/service/BoundedJson.h"
#include "hosted/service/HostedJsonService.h"

namespace {

struct World {
  hosted::net::ManualClock clock;
  hosted::net::ServiceHost host{clock.Fn()};
  hosted::net::ConnectionId connection = 0;
  World() {
    // No data folder: in-memory stores, no files, no push endpoint.
    hosted::RegisterServices(host, hosted::ServiceOptions{});
    connection = host.Open(hosted::net::ConnectionSink{[](std::vector<std::uint8_t>&&) {}, [] {}});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    base::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  static std::unique_ptr<World> world;
  static int runs = 0;
  // The stores grow with every sign-in: a fresh world now and then keeps memory flat.
  if (!world || ++runs % 2000 == 0) world = std::make_unique<World>();
  if (size < 1) return 0;
  static constexpr std::uint16_t kServices[] = {
      hosted::ServiceIds::Backend, hosted::ServiceIds::Chat, hosted::ServiceIds::Cloud};
  const std::uint16_t service = kServices[data[0] % 3];
  const bool json = (data[0] & 0x80) != 0;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  std::vector<std::uint8_t> payload(rest.begin(), rest.end());
  if (json) {
    const auto message = hosted::ParseBoundedJson(
        std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
    if (!message) return 0;
    payload = hosted::Message::to_cbor(*message);
  }
  if (!world->host.IsOpen(world->connection)) {
    world->connection =
        world->host.Open(hosted::net::ConnectionSink{[](std::vector<std::uint8_t>&&) {}, [] {}});
  }
  std::vector<std::uint8_t> frame;
  if (!hosted::net::EncodeFrame(hosted::net::Frame{service, hosted::kJsonMessageType, payload},
                                frame))
    return 0;
  world->host.Receive(world->connection, frame);
  world->clock.Advance(10);
  world->host.Tick();
  return 0;
}

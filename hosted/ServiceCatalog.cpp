#include "hosted/ServiceCatalog.h"

#include <memory>

namespace hosted {

void RegisterServices(net::ServiceHost& host, const ServiceOptions& options) {
  host.Register(std::make_unique<realtime::RoomService>(options.realtime));
  RegisterMessageServices(host, options.dataDir, options.messaging);
}

std::shared_ptr<net::InProcessTransport> MakeEmbeddedServices(const ServiceOptions& options,
                                                              net::MillisClock clock) {
  auto host = std::make_shared<net::ServiceHost>(clock);
  RegisterServices(*host, options);
  return std::make_shared<net::InProcessTransport>(std::move(host), std::move(clock));
}

}  // namespace hosted

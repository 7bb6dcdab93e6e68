#include "hosted/ServiceCatalog.h"

#include <memory>

namespace hosted {

void RegisterServices(net::ServiceHost& host, const ServiceOptions& options) {
  host.Register(std::make_unique<realtime::RoomService>(options.realtime));
}

}  // namespace hosted

#pragma once

#include <filesystem>

#include "hosted/net/ServiceHost.h"
#include "hosted/realtime/RoomService.h"

namespace hosted {

struct ServiceOptions {
  std::filesystem::path dataDir;  // the services' SQLite database and files live here
  realtime::RoomServiceSettings realtime;
};

// Registers every hosted service stand-in on the host. The server `arena-services` and the
// game's embedded host both call this, so both host the same set.
void RegisterServices(net::ServiceHost& host, const ServiceOptions& options);

}  // namespace hosted

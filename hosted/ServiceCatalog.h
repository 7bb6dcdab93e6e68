#pragma once

#include <filesystem>

#include "hosted/net/Clock.h"
#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/net/TcpServer.h"
#include "hosted/realtime/RoomService.h"
#include "hosted/service/MessageServices.h"

namespace hosted {

struct ServiceOptions {
  std::filesystem::path dataDir;  // the services' SQLite database and files live here
  realtime::RoomServiceSettings realtime;
  // Back-end, chat, cloud and push (their secrets come from a settings file).
  MessageServiceSettings messaging;
};

// The standalone server's own limits, beside ServiceOptions.
struct ServerLimits {
  net::HostSettings host;
  net::TcpServerSettings tcp;
};

// Reads the server's limits from the settings file (the one LoadMessageServiceSettings reads):
// "maxConnections", "maxQueuedBytes", "idleTimeoutSeconds", "frameDeadlineSeconds",
// "maxRoomTtlSeconds", "maxRoomsPerConnection" and "maxRoomsPerNamespace". Members that are
// missing, of another type or out of range keep their defaults (logged when present).
void LoadServerLimits(const std::filesystem::path& file, ServerLimits& limits,
                      realtime::RoomServiceSettings& rooms);

// Registers every hosted service stand-in on the host. The server `arena-services` and the
// game's embedded host both call this, so both host the same set.
void RegisterServices(net::ServiceHost& host, const ServiceOptions& options);

// The game's embedded services: a host with every service on the given clock, reached
// through the returned in-process transport (which owns the host). Clients made on it pump
// the host from their own Service() calls.
std::shared_ptr<net::InProcessTransport> MakeEmbeddedServices(const ServiceOptions& options,
                                                              net::MillisClock clock);

}  // namespace hosted

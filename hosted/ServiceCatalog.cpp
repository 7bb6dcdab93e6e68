/*
 * Turns the settings file into server limits and puts the services on a host, either one the
 * caller passes in or one built here behind an in-process transport. LoadServerLimits writes only
 * values it has checked, so the caller's structs must already hold the defaults. RegisterServices
 * is the shared step of both ways of hosting.
 */
#include "hosted/ServiceCatalog.h"

#include <limits>
#include <memory>

#include "base/Log.h"
#include "hosted/cloud/LocalFiles.h"

namespace hosted {

void LoadServerLimits(const std::filesystem::path& file, ServerLimits& limits,
                      realtime::RoomServiceSettings& rooms) {
  std::error_code ec;
  // A missing file is a normal case and leaves every limit as it was.
  if (!std::filesystem::exists(file, ec)) return;
  const auto json = files::ReadJsonObject(file);
  if (!json) return;
  // A whole number in [low, high], read into `out`.
  auto read = [&](const char* key, auto& out, std::int64_t low, std::int64_t high,
                  std::int64_t scale = 1) {
    const auto it = json->find(key);
    if (it == json->end()) return;
    if (!it->is_number_integer() || it->get<std::int64_t>() < low ||
        it->get<std::int64_t>() > high) {
      base::Log::Warningf("[arena-services] {} must be a whole number from {} to {}; ignored", key,
                          low, high);
      return;
    }
    // The range is checked in the file's unit and the scaling is done in 64 bits: an
    // idleTimeoutSeconds of 30 is stored as 30000.
    out = static_cast<std::remove_reference_t<decltype(out)>>(it->get<std::int64_t>() * scale);
  };
  read("maxConnections", limits.tcp.maxConnections, 1, 1 << 20);
  read("maxQueuedBytes", limits.tcp.maxQueuedBytes, 64 * 1024, std::int64_t{1} << 30);
  read("idleTimeoutSeconds", limits.host.idleTimeoutMs, 1, 24 * 3600, 1000);
  read("frameDeadlineSeconds", limits.host.frameDeadlineMs, 1, 3600, 1000);
  // Dividing the cap by 1000 keeps the result within 32 bits: 2147483 seconds become 2147483000
  // ms.
  read("maxRoomTtlSeconds", rooms.maxRoomTtlMs, 0, std::numeric_limits<std::int32_t>::max() / 1000,
       1000);
  read("maxRoomsPerConnection", rooms.maxRoomsPerConnection, 1, 1 << 20);
  read("maxRoomsPerNamespace", rooms.maxRoomsPerNamespace, 1, 1 << 24);
}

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

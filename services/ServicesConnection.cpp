#include "services/ServicesConnection.h"

#include <filesystem>
#include <future>
#include <system_error>

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/ServiceCatalog.h"
#include "hosted/net/TcpTransport.h"
#include "hosted/realtime/RealtimeClient.h"

namespace ServicesConnection {
namespace {

// Held on the engine, so every engine (every test) has its own.
struct Box {
  std::shared_ptr<hosted::net::Transport> transport;
  // The embedded services being opened on a thread of their own (see Prepare).
  std::future<std::shared_ptr<hosted::net::InProcessTransport>> opening;
  // What the embedded services publish (null while a server is used).
  std::shared_ptr<hosted::MessageServicesInfo> info;
  bool handedToRealtime = false;
};

Box& TheBox() {
  engine::Engine& e = GameServices::Engine();
  if (Box* box = e.Service<Box>()) return *box;
  e.SetService<Box>(std::make_shared<Box>());
  return *e.Service<Box>();
}

// Starts opening the embedded services on a thread of their own: their databases (and, on a
// first start, their tables) take longer than a frame has. Only files and the services' own
// objects are touched there; the engine's clock is stored, not read, until the transport is
// used on the main thread.
void StartOpening(Box& box) {
  engine::Engine& e = GameServices::Engine();
  hosted::ServiceOptions options;
  options.dataDir = GameServices::PersistentDataPath() / "services";
  std::error_code error;
  std::filesystem::create_directories(options.dataDir, error);
  if (error) engine::Log::Warning("[ServicesConnection] No services folder: " + error.message());
  // The push endpoint checks the deployment's key and sender id, the ones the game sends.
  const hosted::MessageServiceSettings file =
      hosted::LoadMessageServiceSettings(options.dataDir / "services.json");
  options.messaging.pushServerKey = file.pushServerKey;
  options.messaging.pushSenderId = file.pushSenderId;
  box.info = options.messaging.info;
  hosted::net::MillisClock clock = [&e]() {
    return static_cast<std::int64_t>(e.Time().Monotonic() * 1000.0);
  };
  box.opening = std::async(std::launch::async, [options = std::move(options), clock] {
    return hosted::MakeEmbeddedServices(options, clock);
  });
}

// The embedded services once they are open (waits for them when they are still opening).
void FinishOpening(Box& box) {
  if (!box.opening.valid()) return;
  auto opened = box.opening.get();
  if (!box.transport) box.transport = std::move(opened);
}

}  // namespace

void Prepare() {
  Box& box = TheBox();
  if (!box.transport && !box.opening.valid()) StartOpening(box);
}

void UseServer(const std::string& host, std::uint16_t port) {
  engine::Log::Debugf("[ServicesConnection] Services at {}:{}", host, port);
  UseTransport(std::make_shared<hosted::net::TcpTransport>(host, port));
}

void UseTransport(std::shared_ptr<hosted::net::Transport> transport) {
  Box& box = TheBox();
  // Embedded services still opening are closed again, their files left whole.
  if (box.opening.valid()) box.opening.get();
  box.transport = std::move(transport);
  box.info.reset();
  box.handedToRealtime = false;
}

std::shared_ptr<hosted::net::Transport> Transport() {
  Box& box = TheBox();
  if (!box.transport) {
    if (!box.opening.valid()) StartOpening(box);
    FinishOpening(box);
  }
  return box.transport;
}

std::string PushBaseUrl() {
  Box& box = TheBox();
  FinishOpening(box);
  return box.info ? box.info->PushBaseUrl() : std::string();
}

void PrepareRealtime() {
  Box& box = TheBox();
  if (box.handedToRealtime) return;
  GameServices::Realtime().SetTransport(Transport());
  box.handedToRealtime = true;
}

}  // namespace ServicesConnection

// arena-services: one server process hosting every service stand-in over TCP.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/Log.h"
#include "hosted/ServiceCatalog.h"
#include "hosted/net/Clock.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/net/TcpServer.h"
#include "hosted/net/TcpTransport.h"

namespace {

// Uses the same order of sources as the game, one folder deeper: XDG_DATA_HOME=/data gives
// /data/arena/services. An empty variable counts as unset.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "arena" / "services";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "arena" / "services";
  }
  return std::filesystem::current_path() / "arena-services-data";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Hosts the game's online service stand-ins over TCP"};
  std::string listen = hosted::net::kDefaultServicesAddress;
  std::string dataDir;
  app.add_option("--listen", listen, "ADDR:PORT to listen on")->capture_default_str();
  app.add_option("--data-dir", dataDir, "Folder for the services' database and files");
  CLI11_PARSE(app, argc, argv);

  const auto address = hosted::net::ParseHostPort(listen);
  // A malformed address exits with 2 before any folder is made; later failures exit with 1.
  if (!address) {
    base::Log::Errorf("[arena-services] --listen wants ADDR:PORT, not '{}'", listen);
    return 2;
  }
  hosted::ServiceOptions options;
  options.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    base::Log::Errorf("[arena-services] cannot create {}: {}", options.dataDir.string(),
                      ec.message());
    return 1;
  }
  // Secrets and addresses of the back-end, chat, cloud and push stand-ins.
  hosted::MessageServiceSettings messagingDefaults;
  messagingDefaults.pushPort = 7778;
  options.messaging =
      hosted::LoadMessageServiceSettings(options.dataDir / "services.json", messagingDefaults);
  hosted::ServerLimits limits;
  // Reads the same services.json again, this time for the limits and the realtime options. It has
  // to run before the host, the registration and the server below receive those values.
  hosted::LoadServerLimits(options.dataDir / "services.json", limits, options.realtime);

  // Every connection is a descriptor: the process may use as many as the system lets it.
  rlimit files{};
  // Raises the soft limit to the hard one, which needs no privilege: 1024 of 4096 becomes 4096. If
  // either call fails, the server goes on with the limit it has.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Signals are taken by this thread alone (sigwait below), never by the I/O thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // A new thread inherits the mask of its creator, so this must stay ahead of server.Start().
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  hosted::net::ServiceHost host(hosted::net::SteadyMillisClock(), limits.host);
  // The services are registered before the server listens, so they are in place for the first
  // connection.
  hosted::RegisterServices(host, options);
  hosted::net::TcpServer server(host, limits.tcp);
  if (!server.Listen(address->host, address->port)) return 1;
  server.Start();
  base::Log::Debugf("[arena-services] listening on {}:{}, data in {}", address->host, server.Port(),
                    options.dataDir.string());
  int received = 0;
  // Holds the main thread until SIGINT or SIGTERM. A signal that came during start-up stayed
  // pending because of the mask, and makes this return at once.
  sigwait(&signals, &received);
  base::Log::Debugf("[arena-services] signal {}: shutting down", received);
  server.Stop(true);
  return 0;
}

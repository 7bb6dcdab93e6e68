#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace hosted::net {
class Transport;
}

// The road to the hosted services this run of the game uses: the services embedded in the
// process (the default; their data lives in the player's data folder under "services"), or a
// server named on the command line (`--services HOST:PORT`). One transport per engine, shared
// by every service client of the game.
namespace ServicesConnection {

// Starts opening the embedded services in the background, unless a server or transport is set:
// the first client then finds them open instead of opening them in its frame.
void Prepare();
// Uses the server at host:port from now on (before the first client connects).
void UseServer(const std::string& host, std::uint16_t port);
// Uses this transport (tests: a service host shared by several games in one process).
void UseTransport(std::shared_ptr<hosted::net::Transport> transport);
// The transport, made on first use.
std::shared_ptr<hosted::net::Transport> Transport();
// "http://HOST:PORT" of the embedded services' push endpoint; empty when a server is used or the
// endpoint is not running.
std::string PushBaseUrl();
// Hands the transport to the real-time client once per engine, before its first online
// connection (the embedded services are only started when a player goes online).
void PrepareRealtime();

}  // namespace ServicesConnection

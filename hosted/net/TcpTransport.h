#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosted/net/Channel.h"

namespace hosted::net {

struct HostPort {
  std::string host;
  std::uint16_t port = 0;
};
// "ADDR:PORT" (ADDR an IPv4 address or a host name, PORT 1..65535); nothing when malformed.
std::optional<HostPort> ParseHostPort(std::string_view text);

inline constexpr const char* kDefaultServicesAddress = "127.0.0.1:7777";

// Channels to a service host over TCP. All socket work, keep-alive pings and the liveness
// check run on the transport's own I/O thread, so a client that is not serviced for a while
// (a minimised window) keeps its connection. Poll, Send, Flush and Close are for the one
// thread that owns each channel. Channels may outlive the transport object.
class TcpTransport : public Transport {
 public:
  TcpTransport(std::string host, std::uint16_t port, ChannelSettings settings = {});
  ~TcpTransport() override;

  std::unique_ptr<Channel> Open() override;
  std::string Describe() const override;

  // Blocks until any channel of this transport has something to poll, or the timeout passes.
  // For tools and tests that drive clients in a loop without a frame clock.
  bool WaitForActivity(std::chrono::milliseconds timeout);

  struct Impl;  // internal: the I/O thread and what its channels share

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace hosted::net

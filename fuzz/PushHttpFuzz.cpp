// Bytes as a client's stream to the push endpoint: the request reader takes them in uneven
// pieces, and each request it completes is screened and handled as the endpoint would. Nothing
// may be held past the limits, and no request may crash the endpoint.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/Log.h"
#include "hosted/cloud/CloudService.h"
#include "hosted/push/HttpRequestParser.h"
#include "hosted/push/PushEndpoint.h"
#include "hosted/service/ServiceClock.h"

namespace {

hosted::PushEndpoint& Endpoint() {
  static std::shared_ptr<hosted::PushEndpoint> endpoint = [] {
    auto cloud = std::make_shared<hosted::CloudService>(
        hosted::CloudServiceConfig{}, std::make_shared<hosted::SystemServiceClock>());
    hosted::PushEndpointConfig config;
    config.serverKey = "k";
    config.senderId = "1";
    config.verifySender = [](const std::string& user, const std::string& token) {
      return user == "7" && token == "t";
    };
    auto e = std::make_shared<hosted::PushEndpoint>(config, cloud);
    e->Start();  // opens its store; requests are fed to it directly here
    return e;
  }();
  return *endpoint;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    base::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  using State = hosted::http::RequestParser::State;
  const hosted::http::ParserLimits limits;
  hosted::http::RequestParser parser(limits);
  int requests = 0;
  for (std::size_t at = 0; at < size && requests < 16;) {
    const std::size_t piece = std::min<std::size_t>(1 + data[at] % 97, size - at);
    State state = parser.Feed(std::span(data + at, piece));
    at += piece;
    while (state == State::HeadersDone || state == State::Complete) {
      if (state == State::HeadersDone) {
        if (Endpoint().Screen(parser.Get())) return 0;  // answered and closed
        state = parser.ReadBody();
        continue;
      }
      if (parser.Get().body.size() > limits.maxBodyBytes) __builtin_trap();
      Endpoint().Handle(parser.Get());
      ++requests;
      state = parser.Next();
    }
    if (state == State::Error) return 0;
    if (parser.Buffered() > limits.maxHeaderBytes + limits.maxBodyBytes + 256) __builtin_trap();
  }
  return 0;
}

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // http:// or https:// only
  HttpHeaders headers;
  std::string body;
  // When set, the answer body is written to this file instead of HttpResponse::body. The file
  // appears whole, and only for an answer below 400; otherwise it is left as it was.
  std::string downloadPath;
  double timeoutSeconds = 30.0;
  // Largest answer body accepted (0: no limit); a longer one fails the request.
  std::size_t maxBodyBytes = 0;
};

struct HttpResponse {
  long status = 0;  // 0 when no answer arrived
  std::string body;
  HttpHeaders headers;
  // Why no answer arrived (connection refused, time-out, body too long); empty otherwise.
  std::string error;

  bool IsNetworkError() const { return !error.empty(); }
  bool IsHttpError() const { return error.empty() && status >= 400; }
  // The value of a response header (case-insensitive name), empty when absent.
  std::string Header(std::string_view name) const;
};

// HTTP requests driven by the frame: Send starts a transfer, Poll (called once per frame on
// the main thread) moves every transfer along and runs the completions of those that ended,
// on the calling thread. Nothing blocks unless Poll is asked to wait.
class HttpClient {
 public:
  using Id = std::uint64_t;
  using Done = std::function<void(const HttpResponse&)>;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  Id Send(HttpRequest request, Done done);
  // Stops a transfer; its completion never runs. False when it is not under way.
  bool Cancel(Id id);
  // Moves transfers along and runs completions. With waitMs > 0 it first waits up to that
  // long for network activity (for tools and tests that have no frame loop).
  void Poll(int waitMs = 0);
  bool IsDone(Id id) const;
  std::size_t Active() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

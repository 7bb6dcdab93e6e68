#pragma once

#include <httplib.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // http://host:port/path?query
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpAnswer {
  int status = 0;  // 0: no answer
  std::string body;
};

// One HTTP call, waiting for its answer (at most `timeoutSeconds`); a fresh connection each
// time, closed when the answer is in.
inline HttpAnswer HttpCall(const HttpRequest& request, int timeoutSeconds = 5) {
  const auto scheme = request.url.find("://");
  const auto pathStart = request.url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  const std::string origin = request.url.substr(0, pathStart);
  httplib::Client client(origin);
  client.set_connection_timeout(timeoutSeconds);
  client.set_read_timeout(timeoutSeconds);
  client.set_keep_alive(false);
  httplib::Request call;
  call.method = request.method;
  call.path = pathStart == std::string::npos ? "/" : request.url.substr(pathStart);
  call.body = request.body;
  for (const auto& [name, value] : request.headers) call.headers.emplace(name, value);
  HttpAnswer answer;
  if (auto result = client.send(call)) {
    answer.status = result->status;
    answer.body = result->body;
  }
  return answer;
}

}  // namespace testsupport

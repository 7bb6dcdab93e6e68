/*
 * Checks HttpClient end to end over loopback sockets, with a fresh server and client for each
 * test. A test builds a request, hands it to Send and then keeps calling Poll until its callback
 * has stored a result, since completions run inside Poll. The tests cover what travels in a
 * request, how failures are told apart, downloads written to disk, and cancelling.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/net/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"

namespace engine {
namespace {

// Polls (waiting on the network, never sleeping) until `done` holds; bounded at 5 s.
template <typename Pred>
bool Drive(HttpClient& client, Pred done) {
  // A steady clock keeps the limit at five seconds even if the system time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < deadline) client.Poll(20);
  // Asked once more after the loop, so a completion delivered by the last Poll counts even when
  // the deadline has passed.
  return done();
}

// With maxBodyBytes left at 0 the 102400-byte download below goes through; a cap has to be asked
// for.
HttpRequest Req(std::string url, double timeoutSeconds = 30, std::string downloadPath = {},
                std::size_t maxBodyBytes = 0) {
  HttpRequest r;
  r.url = std::move(url);
  r.timeoutSeconds = timeoutSeconds;
  r.downloadPath = std::move(downloadPath);
  r.maxBodyBytes = maxBodyBytes;
  return r;
}

HttpResponse Fetch(HttpClient& client, HttpRequest request) {
  std::optional<HttpResponse> out;
  client.Send(std::move(request), [&](const HttpResponse& r) { out = r; });
  EXPECT_TRUE(Drive(client, [&] { return out.has_value(); }));
  // After a time-out the caller gets a default response, so its own checks still run and report.
  return out.value_or(HttpResponse{});
}

class HttpClientTest : public testing::Test {
 protected:
  // Routes are registered before the server starts. A failed start is fatal here, so the test body
  // is not run.
  void SetUp() override {
    auto& s = server_.Server();
    // Answers with what arrived, joined by bars: a POST from the first test comes back as
    // "POST|t-POST|payload".
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.status = 201;
      res.set_header("X-Reply", "yes");
      res.set_content(req.method + "|" + req.get_header_value("X-Test") + "|" + req.body,
                      "text/plain");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Put("/echo", echo);
    s.Delete("/echo", echo);
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("{\"error\":\"nope\"}", "application/json");
    });
    s.Get("/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100 * 1024, 'z'), "application/octet-stream");
    });
    ASSERT_TRUE(server_.Start());
  }

  // A file that cannot be opened reads as an empty string, so a missing download shows up as a
  // failed comparison.
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Declared before the client, so it is destroyed after it and outlives the client's connections.
  LoopbackHttpServer server_;
  HttpClient client_;
};

TEST_F(HttpClientTest, MethodsHeadersAndBodiesTravelAndCompletionsComeFromPoll) {
  for (const std::string method : {"GET", "POST", "PUT", "DELETE"}) {
    HttpRequest request;
    request.method = method;
    request.url = server_.Url("/echo");
    request.headers = {{"X-Test", "t-" + method}, {"Content-Type", "text/plain"}};
    request.body = method == "GET" ? "" : "payload";
    bool called = false;
    std::optional<HttpResponse> response;
    client_.Send(request, [&](const HttpResponse& r) {
      called = true;
      response = r;
    });
    EXPECT_FALSE(called) << "completions run only inside Poll";
    ASSERT_TRUE(Drive(client_, [&] { return called; })) << method;
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(response->body, method + "|t-" + method + "|" + request.body);
    // Sent as "X-Reply" and looked up in lower case: header names match regardless of case.
    EXPECT_EQ(response->Header("x-reply"), "yes");
    EXPECT_FALSE(response->IsNetworkError());
    EXPECT_FALSE(response->IsHttpError());
  }
}

TEST_F(HttpClientTest, HttpErrorsNetworkErrorsAndTimeoutsAreToldApart) {
  auto notFound = Fetch(client_, Req(server_.Url("/missing")));
  EXPECT_TRUE(notFound.IsHttpError());
  EXPECT_EQ(notFound.status, 404);
  EXPECT_EQ(notFound.body, "{\"error\":\"nope\"}");

  // A port that listens but never answers: the time-out ends the request.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind picks a free one; getsockname then reads it back for the URL.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The kernel completes connections to a listening socket without accept, so the client connects
  // and then waits in vain for a reply.
  ASSERT_EQ(listen(silent, 4), 0);
  getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string silentUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  auto timedOut = Fetch(client_, Req(silentUrl, 0.2));
  close(silent);
  EXPECT_TRUE(timedOut.IsNetworkError());
  EXPECT_EQ(timedOut.status, 0);

  // The same port, now closed: the connection is refused.
  auto refused = Fetch(client_, Req(silentUrl, 2));
  EXPECT_TRUE(refused.IsNetworkError());
  EXPECT_NE(refused.error, timedOut.error);

  // Unusable URLs must still reach the callback as network errors, because Fetch waits for a
  // completion.
  for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not a url"}) {
    auto bad = Fetch(client_, Req(url));
    EXPECT_TRUE(bad.IsNetworkError()) << url;
  }
  auto smuggling = Req(server_.Url("/echo"));
  // Sent as it stands, the line break would end X-Test and begin a second header, so the whole
  // request has to fail.
  smuggling.headers = {{"X-Test", "a\r\nX-Evil: 1"}};
  auto injected = Fetch(client_, smuggling);
  EXPECT_TRUE(injected.IsNetworkError()) << "header values cannot smuggle lines";
}

TEST_F(HttpClientTest, DownloadsAppearWholeOnlyForGoodAnswers) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("arena-http-" + std::to_string(::getpid()));
  // Nothing here creates "sub", so the download has to make the missing folders itself.
  const auto target = folder / "sub" / "moreGames.zip";
  auto ok = Fetch(client_, Req(server_.Url("/file"), 30, target.string()));
  EXPECT_EQ(ok.status, 200);
  EXPECT_TRUE(ok.body.empty()) << "the body went to the file";
  EXPECT_EQ(ReadFile(target), std::string(100 * 1024, 'z'));

  // Known old content reveals whether a failed download overwrote, emptied or removed the target.
  std::ofstream(target, std::ios::trunc) << "old";
  auto missing = Fetch(client_, Req(server_.Url("/missing"), 30, target.string()));
  EXPECT_TRUE(missing.IsHttpError());
  // 102400 bytes against a cap of 1024: reported as a network error although the server answered.
  auto tooLong = Fetch(client_, Req(server_.Url("/file"), 30, target.string(), 1024));
  EXPECT_TRUE(tooLong.IsNetworkError());
  EXPECT_EQ(ReadFile(target), "old") << "failed downloads leave the file alone";
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
  std::filesystem::remove_all(folder);
}

TEST_F(HttpClientTest, ACancelledRequestNeverCompletes) {
  bool called = false;
  const auto id =
      client_.Send(Req(server_.Url("/file")), [&](const HttpResponse&) { called = true; });
  EXPECT_FALSE(client_.IsDone(id));
  EXPECT_TRUE(client_.Cancel(id));
  EXPECT_TRUE(client_.IsDone(id));
  bool other = false;
  // A second request gives Poll real work, and with it the chance to run the cancelled callback by
  // mistake.
  client_.Send(Req(server_.Url("/echo")), [&](const HttpResponse&) { other = true; });
  ASSERT_TRUE(Drive(client_, [&] { return other; }));
  EXPECT_FALSE(called);
  EXPECT_FALSE(client_.Cancel(id));
}

}  // namespace
}  // namespace engine

/*
 * Answers HTTP push requests on one I/O thread: creating and finding device groups kept in a
 * database, and delivering messages through the cloud service. Start opens the database, binds the
 * port and starts the thread; Accept then gives each admitted connection an HttpSession. A session
 * loops through Read, Advance and Answer: Screen decides on the headers alone, Handle runs once
 * the body is in, and the answer must be written before the next request is parsed. Server holds
 * what the thread works on, so Stop posts its work there and joins the thread before letting go of
 * it.
 */
#include "hosted/push/PushEndpoint.h"

#include <asio.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_map>

#include "base/Database.h"
#include "base/Log.h"
#include "hosted/cloud/CloudService.h"
#include "hosted/push/HttpRequestParser.h"
#include "hosted/service/Args.h"
#include "hosted/service/BoundedJson.h"

namespace hosted {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxGroupName = 256;
// The error text in CreateGroup repeats this number; change both together.
constexpr std::size_t kMaxTokens = 1000;
constexpr std::int64_t kMaxTtlSeconds = 2419200;  // four weeks

std::string ErrorBody(const std::string& error) {
  return Json{{"error", error}}.dump();
}

// Compares without stopping at the first difference, so timing tells nothing of the key.
bool SameSecret(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 501:
      return "Not Implemented";
    default:
      return "Internal Server Error";
  }
}

std::string Response(const PushEndpoint::Answer& answer, bool keepAlive) {
  return "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
         "\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(answer.body.size()) +
         "\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n\r\n" + answer.body;
}

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS push_groups(name TEXT PRIMARY KEY, notification_key TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS push_group_tokens(
  notification_key TEXT NOT NULL, token TEXT NOT NULL, PRIMARY KEY(notification_key, token));
)sql";

// One client connection: requests read one at a time within the deadlines, each answered
// before the next is read.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // socket_ is declared before timer_, so it is already built when timer_ asks for its executor.
  // endpoint and config are kept by reference and must outlive the session's handlers; Stop joins
  // the I/O thread for that reason.
  HttpSession(asio::ip::tcp::socket socket, PushEndpoint& endpoint,
              const PushEndpointConfig& config, std::function<void(HttpSession*)> ended)
      : socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        endpoint_(endpoint),
        config_(config),
        parser_(http::ParserLimits{8 * 1024, 64, config.maxBodyBytes}),
        ended_(std::move(ended)) {}

  void Start() {
    asio::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    Arm(config_.idleTimeoutMs);
    Read();
  }

  // May be called from several handlers; only the first call acts. Cancelled operations still run
  // their handlers, which find closed_ set and do nothing more, and the shared pointer they hold
  // keeps the session alive until then. Taking ended_ out first means it runs once.
  void Close() {
    if (closed_) return;
    closed_ = true;
    asio::error_code ec;
    timer_.cancel();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    if (ended_) std::exchange(ended_, nullptr)(this);
  }

 private:
  // Setting a new expiry cancels the wait before it, whose handler then gets an error and returns,
  // so one deadline is in force at a time.
  void Arm(std::int64_t ms) {
    timer_.expires_after(std::chrono::milliseconds(ms));
    timer_.async_wait([self = shared_from_this()](asio::error_code ec) {
      if (ec || self->closed_) return;
      base::Log::Debug("[PushEndpoint] a connection ran out of time; closing it");
      self->Close();
    });
  }

  void Read() {
    if (closed_) return;
    socket_.async_read_some(
        asio::buffer(buffer_), [self = shared_from_this()](asio::error_code ec, std::size_t n) {
          if (self->closed_) return;
          if (ec) {
            self->Close();
            return;
          }
          // Taken before Feed, which sets Started: the deadline is armed on the first bytes of a
          // request and not pushed back by later ones.
          const bool began = self->parser_.Started();
          const auto state = self->parser_.Feed(std::span(self->buffer_.data(), n));
          // The whole request must be in before its deadline, however slowly it trickles.
          if (!began && self->parser_.Started()) self->Arm(self->config_.requestTimeoutMs);
          self->Advance(state);
        });
  }

  // Each path leaves at most one read or write pending, so the two never overlap within a session.
  // ReadBody can return NeedMore, Complete or Error, and its result is passed back in here.
  void Advance(http::RequestParser::State state) {
    using State = http::RequestParser::State;
    switch (state) {
      case State::NeedMore:
        Read();
        return;
      case State::Error:
        base::Log::Debugf("[PushEndpoint] refused a request: {}", parser_.ErrorText());
        Answer({parser_.ErrorStatus(), ErrorBody(parser_.ErrorText())}, false);
        return;
      case State::HeadersDone: {
        if (auto refused = endpoint_.Screen(parser_.Get())) {
          // Decided by the headers: the body, if any, is never read.
          Answer(*refused, false);
          return;
        }
        // A client that asked for 100-continue waits before sending its body. If body bytes are
        // already here it did not wait, so the interim answer is left out.
        if (parser_.Get().ExpectsContinue() && parser_.Buffered() == 0) {
          auto self = shared_from_this();
          asio::async_write(socket_, asio::buffer(kContinue),
                            [self](asio::error_code ec, std::size_t) {
                              if (ec || self->closed_) return self->Close();
                              self->Advance(self->parser_.ReadBody());
                            });
          return;
        }
        Advance(parser_.ReadBody());
        return;
      }
      case State::Complete: {
        // served_ counts up to the limit: with 3, the first two requests keep the connection (1 <
        // 3, 2 < 3) and the third closes it.
        const bool keep = parser_.Get().KeepAlive() && ++served_ < config_.maxRequestsPerConnection;
        Answer(endpoint_.Handle(parser_.Get()), keep);
        return;
      }
    }
  }

  void Answer(const PushEndpoint::Answer& answer, bool keepAlive) {
    // async_write returns before the bytes are sent, so the text lives in a member and not in a
    // local. No second answer can overwrite it, as the next request is parsed only in the handler.
    response_ = Response(answer, keepAlive);
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(response_),
                      [self, keepAlive](asio::error_code ec, std::size_t) {
                        if (ec || self->closed_ || !keepAlive) return self->Close();
                        const auto state = self->parser_.Next();
                        self->Arm(self->parser_.Started() ? self->config_.requestTimeoutMs
                                                          : self->config_.idleTimeoutMs);
                        self->Advance(state);
                      });
  }

  static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  PushEndpoint& endpoint_;
  const PushEndpointConfig& config_;
  http::RequestParser parser_;
  std::function<void(HttpSession*)> ended_;
  std::array<std::uint8_t, 8192> buffer_{};
  std::string response_;
  std::size_t served_ = 0;
  bool closed_ = false;
};

}  // namespace

// Once the thread runs, the members other than thread are touched on it alone; that is why stopped
// can be a plain bool and Stop posts its work.
struct PushEndpoint::Server {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor{io};
  std::unordered_map<HttpSession*, std::weak_ptr<HttpSession>> sessions;
  std::thread thread;
  bool stopped = false;
  std::chrono::steady_clock::time_point lastRefusalLog{};
};

PushEndpoint::PushEndpoint(PushEndpointConfig config, std::shared_ptr<CloudService> cloud)
    : config_(std::move(config)), cloud_(std::move(cloud)) {}

PushEndpoint::~PushEndpoint() {
  Stop();
}

std::string PushEndpoint::BaseUrl() const {
  return "http://" + config_.bindAddress + ":" + std::to_string(port_);
}

bool PushEndpoint::Authorized(const std::string& authorization) const {
  // Without this test an unset key would match the bare text "key=".
  if (config_.serverKey.empty()) return false;
  return SameSecret(authorization, "key=" + config_.serverKey);
}

// Returns true at once when already running. server_ is set only after listening works, so after a
// failure Start can be tried again.
bool PushEndpoint::Start() {
  if (server_) return true;
  db_ =
      base::Database::Open(config_.databasePath, base::DatabaseOptions::SharedFile("PushEndpoint"));
  if (!db_ || !db_->ExecTogether(kSchema)) {
    base::Log::Error("[PushEndpoint] the database is not usable");
    return false;
  }
  if (config_.serverKey.empty())
    base::Log::Warning("[PushEndpoint] no server key is set; every request will be refused");
  auto server = std::make_shared<Server>();
  asio::error_code ec;
  const auto ip = asio::ip::make_address(config_.bindAddress, ec);
  // The cast cuts a port out of range, 70000 to 4464, so the configured value is tested on the
  // next line before anything is bound. Later steps run only while ec is clear, so the first error
  // is the one logged.
  const asio::ip::tcp::endpoint where(ip, static_cast<std::uint16_t>(config_.port));
  if (!ec && (config_.port < 0 || config_.port > 65535)) ec = asio::error::invalid_argument;
  if (!ec) server->acceptor.open(where.protocol(), ec);
  if (!ec) server->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) server->acceptor.bind(where, ec);
  if (!ec) server->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    base::Log::Errorf("[PushEndpoint] cannot listen on {}:{}: {}", config_.bindAddress,
                      config_.port, ec.message());
    return false;
  }
  // Read back from the socket, because a configured port of 0 lets the system choose one.
  port_ = server->acceptor.local_endpoint(ec).port();
  server_ = server;
  // Must come before the thread: io.run() returns at once when it has no work.
  Accept();
  server_->thread = std::thread([server] { server->io.run(); });
  base::Log::Debugf("[PushEndpoint] listening on {}", BaseUrl());
  return true;
}

void PushEndpoint::Accept() {
  // A raw pointer, since a shared one held by a handler inside io would keep Server alive through
  // itself. The thread's lambda owns Server while handlers run.
  Server* server = server_.get();
  server->acceptor.async_accept([this, server](asio::error_code ec, asio::ip::tcp::socket socket) {
    if (server->stopped) return;
    if (ec) {
      // Out of descriptors: try again a little later rather than at once.
      auto wait = std::make_shared<asio::steady_timer>(server->io, std::chrono::milliseconds(100));
      wait->async_wait([this, server, wait](asio::error_code) {
        if (!server->stopped) Accept();
      });
      return;
    }
    // Over the limit the socket is closed without an answer, and the log gets at most one line in
    // ten seconds.
    if (server->sessions.size() >= config_.maxConnections) {
      asio::error_code ignored;
      socket.close(ignored);
      const auto now = std::chrono::steady_clock::now();
      if (now - server->lastRefusalLog >= std::chrono::seconds(10)) {
        base::Log::Warningf("[PushEndpoint] {} connections are open, the limit; refusing more",
                            server->sessions.size());
        server->lastRefusalLog = now;
      }
    } else {
      auto session = std::make_shared<HttpSession>(
          std::move(socket), *this, config_,
          [server](HttpSession* gone) { server->sessions.erase(gone); });
      server->sessions[session.get()] = session;
      session->Start();
    }
    Accept();
  });
}

// Blocks until the I/O thread has ended, so it must not be called from that thread, for example
// inside verifySender or DeliverPush.
void PushEndpoint::Stop() {
  if (!server_) return;
  auto server = server_;
  asio::post(server->io, [server] {
    server->stopped = true;
    asio::error_code ec;
    server->acceptor.close(ec);
    // Close erases from server->sessions through ended_, which would upset a loop over that same
    // map; the loop therefore runs over the map moved out of it.
    auto all = std::move(server->sessions);
    server->sessions.clear();
    for (auto& [raw, weak] : all)
      if (auto session = weak.lock()) session->Close();
  });
  // With the acceptor and sessions closed, io runs out of work and run() returns; a pending accept
  // retry can delay this by up to 100 ms.
  if (server->thread.joinable()) server->thread.join();
  server_.reset();
}

// nullopt means the request may go on. An unknown path gives 404 and a wrong method 405 before any
// key is looked at; a failed key or sender check gives 401, with the reason only in the log.
std::optional<PushEndpoint::Answer> PushEndpoint::Screen(const http::Request& request) const {
  const std::string path = request.Path();
  const bool group = path == "/fcm/notification";
  const bool send = path == "/fcm/send";
  if (!group && !send) return Answer{404, ErrorBody("NotFound")};
  if ((send && request.method != "POST") ||
      (group && request.method != "POST" && request.method != "GET"))
    return Answer{405, ErrorBody("MethodNotAllowed")};
  auto refuse = [](const char* why) {
    base::Log::Warningf("[PushEndpoint] refused a request: {}", why);
    return Answer{401, ErrorBody("Unauthorized")};
  };
  if (!Authorized(request.Header("Authorization").value_or("")))
    return refuse("missing or wrong server key");
  if (group) {
    // Device-group calls need the sender id as well.
    if (config_.senderId.empty() ||
        !SameSecret(request.Header("project_id").value_or(""), config_.senderId))
      return refuse("missing or wrong sender id");
    return std::nullopt;
  }
  const std::string sender = request.Header("sender_id").value_or("");
  const std::string token = request.Header("sender_token").value_or("");
  if (sender.empty() || token.empty() || !config_.verifySender ||
      !config_.verifySender(sender, token))
    return refuse("unknown sender");
  return std::nullopt;
}

// Relies on Screen having run: only two paths and their methods get here, so whatever is not a
// send is a group call, and whatever is not GET is POST.
PushEndpoint::Answer PushEndpoint::Handle(const http::Request& request) {
  const std::string path = request.Path();
  if (path == "/fcm/send") return Send(request.body, request.Header("sender_id").value_or(""));
  if (request.method == "GET") return FindGroup(request.QueryParameter("notification_key_name"));
  return CreateGroup(request.body);
}

PushEndpoint::Answer PushEndpoint::CreateGroup(const std::string& body) {
  const Json request = ParseBoundedJson(body).value_or(Json());
  if (!request.is_object()) return {400, ErrorBody("InvalidJson")};
  const auto operation = args::String(request, "operation").value_or("");
  const auto name = args::String(request, "notification_key_name").value_or("");
  auto ids = request.find("registration_ids");
  if (operation != "create") return {400, ErrorBody("unsupported operation")};
  if (name.empty() || name.size() > kMaxGroupName)
    return {400, ErrorBody("notification_key_name is required")};
  if (ids == request.end() || !ids->is_array() || ids->empty() || ids->size() > kMaxTokens)
    return {400, ErrorBody("registration_ids must list 1 to 1000 tokens")};
  for (const auto& id : *ids)
    if (!id.is_string() || id.get_ref<const std::string&>().empty())
      return {400, ErrorBody("registration_ids must hold tokens")};

  // Held from the existence check to the commit, so two creates of one name cannot both pass the
  // check.
  std::lock_guard lock(dbMutex_);
  auto exists = db_->Prepare("SELECT 1 FROM push_groups WHERE name = ?");
  exists.Bind(1, name);
  if (exists.Step()) return {400, ErrorBody("notification_key already exists")};
  const std::string key = "APA91b" + args::RandomText(134, args::kAlphaNumeric);
  base::Database::Transaction tx(*db_);
  db_->Prepare("INSERT INTO push_groups(name, notification_key) VALUES(?, ?)")
      .Bind(1, name)
      .Bind(2, key)
      .Run();
  // A repeated token is ignored: ["a", "b", "a"] stores two rows.
  for (const auto& id : *ids)
    db_->Prepare("INSERT OR IGNORE INTO push_group_tokens(notification_key, token) VALUES(?, ?)")
        .Bind(1, key)
        .Bind(2, id.get_ref<const std::string&>())
        .Run();
  if (!tx.Commit()) return {500, ErrorBody("InternalServerError")};
  return {200, Json{{"notification_key", key}}.dump()};
}

// A request without the parameter arrives as an empty name; CreateGroup stores no such name, so it
// ends as not found.
PushEndpoint::Answer PushEndpoint::FindGroup(const std::string& name) {
  std::lock_guard lock(dbMutex_);
  auto q = db_->Prepare("SELECT notification_key FROM push_groups WHERE name = ?");
  q.Bind(1, name);
  if (!q.Step()) return {400, ErrorBody("notification_key not found")};
  return {200, Json{{"notification_key", q.Text(0)}}.dump()};
}

// The value of "to" is first looked up as a group key and otherwise taken as a token itself. The
// answer is 200 even when deliveries fail; the counts tell the outcome.
PushEndpoint::Answer PushEndpoint::Send(const std::string& body, const std::string& sender) {
  // Measured before anything walks it: printing a value recurses per level.
  const Json request = ParseBoundedJson(body).value_or(Json());
  if (!request.is_object()) return {400, ErrorBody("InvalidJson")};
  const auto to = args::String(request, "to").value_or("");
  if (to.empty()) return {400, ErrorBody("MissingRegistration")};
  const auto ttl = args::Int(request, "time_to_live").value_or(kMaxTtlSeconds);
  if (ttl < 0 || ttl > kMaxTtlSeconds) return {400, ErrorBody("InvalidTtl")};
  std::map<std::string, std::string> data;
  if (auto it = request.find("data"); it != request.end()) {
    if (!it->is_object()) return {400, ErrorBody("InvalidDataKey")};
    // Strings go as they are, other values as their JSON text: 5 becomes "5" and true becomes
    // "true".
    for (const auto& [key, value] : it->items())
      data[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  std::vector<std::string> tokens;
  {
    std::lock_guard lock(dbMutex_);
    auto q = db_->Prepare("SELECT token FROM push_group_tokens WHERE notification_key = ?");
    q.Bind(1, to);
    while (q.Step()) tokens.push_back(q.Text(0));
  }
  if (tokens.empty()) tokens.push_back(to);  // not a group key: a single registration token
  int success = 0, failure = 0;
  for (const auto& token : tokens) {
    // Without a cloud service each token counts as failed. Three tokens with one undelivered give
    // success 2 and failure 1.
    if (cloud_ && cloud_->DeliverPush(token, data, ttl, sender))
      ++success;
    else
      ++failure;
  }
  return {200, Json{{"success", success}, {"failure", failure}}.dump()};
}

}  // namespace hosted

#include "hosted/push/PushEndpoint.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "hosted/cloud/CloudService.h"
#include "hosted/service/Args.h"
#include "hosted/store/Database.h"

namespace hosted {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxBodyBytes = 64 * 1024;
constexpr std::size_t kMaxGroupName = 256;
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

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS push_groups(name TEXT PRIMARY KEY, notification_key TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS push_group_tokens(
  notification_key TEXT NOT NULL, token TEXT NOT NULL, PRIMARY KEY(notification_key, token));
)sql";

}  // namespace

PushEndpoint::PushEndpoint(PushEndpointConfig config, std::shared_ptr<CloudService> cloud)
    : config_(std::move(config)), cloud_(std::move(cloud)) {}

PushEndpoint::~PushEndpoint() {
  Stop();
}

std::string PushEndpoint::BaseUrl() const {
  return "http://" + config_.bindAddress + ":" + std::to_string(port_);
}

bool PushEndpoint::Authorized(const std::string& authorization) const {
  if (config_.serverKey.empty()) return false;
  return SameSecret(authorization, "key=" + config_.serverKey);
}

bool PushEndpoint::Start() {
  if (server_) return true;
  db_ = store::Database::Open(config_.databasePath, "PushEndpoint");
  if (!db_ || !db_->Exec(kSchema)) {
    engine::Log::Error("[PushEndpoint] the database is not usable");
    return false;
  }
  if (config_.serverKey.empty())
    engine::Log::Warning("[PushEndpoint] no server key is set; every request will be refused");
  server_ = std::make_unique<httplib::Server>();
  server_->set_payload_max_length(kMaxBodyBytes);
  server_->set_tcp_nodelay(true);
  // The listening loop waits for a connection at most this long before it looks at the stop
  // request again. Without it the loop blocks in accept, and a stop that closes the socket
  // just before that call leaves the thread waiting forever when the socket's number has been
  // handed to another listener in the meantime.
  server_->set_idle_interval(0, 50000);

  auto reply = [](httplib::Response& res, const Answer& answer) {
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
  };
  auto unauthorized = [](httplib::Response& res, const char* why) {
    engine::Log::Warningf("[PushEndpoint] refused a request: {}", why);
    res.status = 401;
    res.set_content(ErrorBody("Unauthorized"), "application/json");
  };
  // Device-group calls need the server key and the sender id; sends need the key.
  auto groupCall = [this, unauthorized](const httplib::Request& req, httplib::Response& res) {
    if (!Authorized(req.get_header_value("Authorization"))) {
      unauthorized(res, "missing or wrong server key");
      return false;
    }
    if (config_.senderId.empty() ||
        !SameSecret(req.get_header_value("project_id"), config_.senderId)) {
      unauthorized(res, "missing or wrong sender id");
      return false;
    }
    return true;
  };
  server_->Post("/fcm/notification",
                [this, groupCall, reply](const httplib::Request& req, httplib::Response& res) {
                  if (groupCall(req, res)) reply(res, CreateGroup(req.body));
                });
  server_->Get("/fcm/notification",
               [this, groupCall, reply](const httplib::Request& req, httplib::Response& res) {
                 if (groupCall(req, res))
                   reply(res, FindGroup(req.get_param_value("notification_key_name")));
               });
  server_->Post("/fcm/send",
                [this, reply, unauthorized](const httplib::Request& req, httplib::Response& res) {
                  if (!Authorized(req.get_header_value("Authorization")))
                    return unauthorized(res, "missing or wrong server key");
                  reply(res, Send(req.body));
                });

  port_ = config_.port == 0
              ? server_->bind_to_any_port(config_.bindAddress)
              : (server_->bind_to_port(config_.bindAddress, config_.port) ? config_.port : -1);
  if (port_ <= 0) {
    engine::Log::Errorf("[PushEndpoint] cannot listen on {}:{}", config_.bindAddress, config_.port);
    server_.reset();
    port_ = 0;
    return false;
  }
  listenEnded_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listenEnded_ = true;
  });
  engine::Log::Debugf("[PushEndpoint] listening on {}", BaseUrl());
  return true;
}

void PushEndpoint::Stop() {
  if (!server_) return;
  // A stop that comes before the server thread has begun to listen does nothing, and the
  // listen would then never end: stop again until the listen has returned.
  while (thread_.joinable() && !listenEnded_) {
    server_->stop();
    std::this_thread::yield();
  }
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

PushEndpoint::Answer PushEndpoint::CreateGroup(const std::string& body) {
  const Json request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return {400, ErrorBody("InvalidJson")};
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

  std::lock_guard lock(dbMutex_);
  auto exists = db_->Prepare("SELECT 1 FROM push_groups WHERE name = ?");
  exists.Bind(1, name);
  if (exists.Step()) return {400, ErrorBody("notification_key already exists")};
  const std::string key = "APA91b" + args::RandomText(134, args::kAlphaNumeric);
  store::Database::Transaction tx(*db_);
  db_->Prepare("INSERT INTO push_groups(name, notification_key) VALUES(?, ?)")
      .Bind(1, name)
      .Bind(2, key)
      .Run();
  for (const auto& id : *ids)
    db_->Prepare("INSERT OR IGNORE INTO push_group_tokens(notification_key, token) VALUES(?, ?)")
        .Bind(1, key)
        .Bind(2, id.get_ref<const std::string&>())
        .Run();
  if (!tx.Commit()) return {500, ErrorBody("InternalServerError")};
  return {200, Json{{"notification_key", key}}.dump()};
}

PushEndpoint::Answer PushEndpoint::FindGroup(const std::string& name) {
  std::lock_guard lock(dbMutex_);
  auto q = db_->Prepare("SELECT notification_key FROM push_groups WHERE name = ?");
  q.Bind(1, name);
  if (!q.Step()) return {400, ErrorBody("notification_key not found")};
  return {200, Json{{"notification_key", q.Text(0)}}.dump()};
}

PushEndpoint::Answer PushEndpoint::Send(const std::string& body) {
  const Json request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return {400, ErrorBody("InvalidJson")};
  const auto to = args::String(request, "to").value_or("");
  if (to.empty()) return {400, ErrorBody("MissingRegistration")};
  const auto ttl = args::Int(request, "time_to_live").value_or(kMaxTtlSeconds);
  if (ttl < 0 || ttl > kMaxTtlSeconds) return {400, ErrorBody("InvalidTtl")};
  std::map<std::string, std::string> data;
  if (auto it = request.find("data"); it != request.end()) {
    if (!it->is_object()) return {400, ErrorBody("InvalidDataKey")};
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
    if (cloud_ && cloud_->DeliverPush(token, data, ttl, "push"))
      ++success;
    else
      ++failure;
  }
  return {200, Json{{"success", success}, {"failure", failure}}.dump()};
}

}  // namespace hosted

#include <gtest/gtest.h>

#include <chrono>

#include "../cloud/CloudTestFixture.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "hosted/cloud/CloudMessaging.h"
#include "hosted/push/PushEndpoint.h"

namespace hosted {
namespace {

const std::string kServerKey = "AAAAbbbbCCC:" + std::string(140, 'k');
const std::string kSenderId = "123456789012";

using Json = nlohmann::json;

class PushEndpointTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    PushEndpointConfig config;
    config.serverKey = kServerKey;
    config.senderId = kSenderId;
    config.databasePath = dir_.File("services.db");
    endpoint_ = std::make_unique<PushEndpoint>(config, service_);
    ASSERT_TRUE(endpoint_->Start());
  }
  void TearDown() override {
    http_.reset();  // closes kept-alive connections, so the server stops at once
    endpoint_->Stop();
  }

  engine::HttpResponse Request(const std::string& method, const std::string& path,
                               const std::string& body, bool key = true, bool project = true) {
    engine::HttpRequest request;
    request.method = method;
    request.url = endpoint_->BaseUrl() + path;
    request.body = body;
    request.headers = {{"Content-Type", "application/json"}};
    if (key) request.headers.emplace_back("Authorization", "key=" + kServerKey);
    if (project) request.headers.emplace_back("project_id", kSenderId);
    std::optional<engine::HttpResponse> out;
    http_->Send(request, [&](const engine::HttpResponse& r) { out = r; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!out && std::chrono::steady_clock::now() < deadline) http_->Poll(20);
    EXPECT_TRUE(out) << path;
    return out.value_or(engine::HttpResponse{});
  }

  struct Phone {
    std::unique_ptr<CloudClient> client;
    std::string uid, token;
    std::vector<PushMessage> received;
  };
  std::unique_ptr<Phone> NewPhone(const std::string& name) {
    auto phone = std::make_unique<Phone>();
    phone->client = Device(name);
    phone->uid = SignIn(*phone->client);
    phone->client->Messaging().SubscribeTokenReceived(
        [p = phone.get()](const std::string& t) { p->token = t; });
    phone->client->Messaging().SubscribeMessageReceived(
        [p = phone.get()](const PushMessage& m) { p->received.push_back(m); });
    phone->client->Messaging().RequestPermission(nullptr);
    for (int i = 0; i < 3; ++i) phone->client->Service();
    EXPECT_FALSE(phone->token.empty());
    return phone;
  }
  // Lets deliveries made on the endpoint's threads reach the devices.
  void Deliver(Phone& phone) {
    services_.AdvanceHost(1);
    phone.client->Service();
  }

  std::string CreateGroup(const std::string& name, const std::string& token) {
    auto r = Request(
        "POST", "/fcm/notification",
        Json{
            {"operation", "create"}, {"notification_key_name", name}, {"registration_ids", {token}}}
            .dump());
    EXPECT_EQ(r.status, 200) << r.body;
    return Json::parse(r.body, nullptr, false).value("notification_key", "");
  }

  std::unique_ptr<engine::HttpClient> http_ = std::make_unique<engine::HttpClient>();
  std::unique_ptr<PushEndpoint> endpoint_;
};

// A stop that follows the start at once, before the server thread has begun to listen, still
// ends the server (it used to leave the listen running and the stop waiting for it forever).
TEST_F(PushEndpointTest, AStopRightAfterTheStartEndsTheServer) {
  PushEndpointConfig config;
  config.serverKey = kServerKey;
  config.databasePath = dir_.File("services.db");
  for (int i = 0; i < 50; ++i) {
    PushEndpoint endpoint(config, service_);
    ASSERT_TRUE(endpoint.Start());
    endpoint.Stop();
  }
}

TEST_F(PushEndpointTest, EveryCallNeedsTheServerKeyAndGroupCallsTheSenderId) {
  engine::LogCapture log;
  auto phone = NewPhone("a");
  const std::string send = Json{{"to", phone->token}, {"data", {{"msgType", "0"}}}}.dump();
  const std::string create =
      Json{{"operation", "create"}, {"notification_key_name", "g"}, {"registration_ids", {"t"}}}
          .dump();
  struct Case {
    const char* name;
    std::string method, path, body;
    bool key, project;
  } cases[] = {
      {"send without key", "POST", "/fcm/send", send, false, true},
      {"create without key", "POST", "/fcm/notification", create, false, true},
      {"create without sender id", "POST", "/fcm/notification", create, true, false},
      {"lookup without sender id", "GET", "/fcm/notification?notification_key_name=g", "", true,
       false},
  };
  for (const auto& c : cases) {
    auto r = Request(c.method, c.path, c.body, c.key, c.project);
    EXPECT_EQ(r.status, 401) << c.name;
    EXPECT_NE(r.body.find("error"), std::string::npos) << c.name;
  }
  // A wrong key is no key.
  engine::HttpRequest wrong;
  wrong.method = "POST";
  wrong.url = endpoint_->BaseUrl() + "/fcm/send";
  wrong.body = send;
  wrong.headers = {{"Authorization", "key=" + kServerKey.substr(0, 151) + "x"}};
  std::optional<engine::HttpResponse> answer;
  http_->Send(wrong, [&](const engine::HttpResponse& r) { answer = r; });
  while (!answer) http_->Poll(20);
  EXPECT_EQ(answer->status, 401);

  Deliver(*phone);
  EXPECT_TRUE(phone->received.empty()) << "nothing refused was delivered";
  EXPECT_EQ(Request("GET", "/fcm/notification?notification_key_name=g", "").status, 400)
      << "nothing refused was created";
  for (const auto& line : log.Lines())
    EXPECT_EQ(line.text.find(kServerKey.substr(12)), std::string::npos) << "keys are never logged";
}

TEST_F(PushEndpointTest, DeviceGroupsAreCreatedOnceAndFoundByName) {
  const std::string key = CreateGroup("uidOfAnn", "token-1");
  EXPECT_FALSE(key.empty());
  auto again = Request("POST", "/fcm/notification",
                       Json{{"operation", "create"},
                            {"notification_key_name", "uidOfAnn"},
                            {"registration_ids", {"token-2"}}}
                           .dump());
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.body, R"({"error":"notification_key already exists"})");

  auto found = Request("GET", "/fcm/notification?notification_key_name=uidOfAnn", "");
  EXPECT_EQ(Json::parse(found.body).value("notification_key", ""), key);
  auto missing = Request("GET", "/fcm/notification?notification_key_name=nobody", "");
  EXPECT_EQ(missing.body, R"({"error":"notification_key not found"})");

  for (const std::string bad :
       {"not json", "[]", R"({"operation":"create"})",
        R"({"operation":"create","notification_key_name":"x","registration_ids":[]})",
        R"({"operation":"remove","notification_key_name":"x","registration_ids":["t"]})"}) {
    auto r = Request("POST", "/fcm/notification", bad);
    EXPECT_EQ(r.status, 400) << bad;
    EXPECT_NE(r.body.find("error"), std::string::npos) << bad;
  }
}

TEST_F(PushEndpointTest, APushFromOneDeviceReachesTheOtherThroughItsGroup) {
  auto ann = NewPhone("ann");
  auto bob = NewPhone("bob");
  CreateGroup(ann->uid, ann->token);

  // Bob reads Ann's group key by her uid and sends her a challenge.
  auto found = Request("GET", "/fcm/notification?notification_key_name=" + ann->uid, "");
  const std::string key = Json::parse(found.body).value("notification_key", "");
  const Json message = {{"to", key},
                        {"priority", "high"},
                        {"content_available", true},
                        {"time_to_live", 30},
                        {"data",
                         {{"msgType", "0"},
                          {"nickName", "Bob"},
                          {"userId", "42"},
                          {"room", "Room42"},
                          {"questionType", "1"},
                          {"difficulty", 2},
                          {"region", "asia"}}}};
  auto sent = Request("POST", "/fcm/send", message.dump(), true, false);
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body, R"({"failure":0,"success":1})");
  Deliver(*ann);
  Deliver(*bob);
  ASSERT_EQ(ann->received.size(), 1u);
  EXPECT_EQ(ann->received[0].data.at("nickName"), "Bob");
  EXPECT_EQ(ann->received[0].data.at("difficulty"), "2") << "data arrives as text";
  EXPECT_TRUE(bob->received.empty());

  auto direct =
      Request("POST", "/fcm/send", Json{{"to", bob->token}, {"data", {{"a", "b"}}}}.dump());
  EXPECT_EQ(direct.body, R"({"failure":0,"success":1})");
  auto unknown =
      Request("POST", "/fcm/send", Json{{"to", "no-such-token"}, {"data", Json::object()}}.dump());
  EXPECT_EQ(unknown.body, R"({"failure":1,"success":0})");
  Deliver(*bob);
  EXPECT_EQ(bob->received.size(), 1u);
}

TEST_F(PushEndpointTest, MessagesForAnAbsentDeviceAreDroppedAfterTheirTimeToLive) {
  std::string token;
  {
    auto ann = NewPhone("ann");
    token = ann->token;
  }
  services_.AdvanceHost(1);  // Ann's device is gone
  for (auto [ttl, text] : {std::pair{1, "late"}, std::pair{30, "in time"}}) {
    auto r = Request("POST", "/fcm/send",
                     Json{{"to", token}, {"time_to_live", ttl}, {"data", {{"n", text}}}}.dump());
    EXPECT_EQ(r.body, R"({"failure":0,"success":1})");
  }
  services_.utc->AdvanceMs(2000);
  auto back = NewPhone("ann");
  Deliver(*back);
  ASSERT_EQ(back->received.size(), 1u);
  EXPECT_EQ(back->received[0].data.at("n"), "in time");
}

}  // namespace
}  // namespace hosted

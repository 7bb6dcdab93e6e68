#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "boot/CloudBoot.h"
#include "cloud/Data.h"
#include "cloud/NetworkCloud.h"
#include "cloud/NetworkControllerChat.h"
#include "cloud/NetworkControllerPush.h"
#include "core/CoreHooks.h"
#include "core/PlayerData.h"
#include "engine/core/Signal.h"
#include "engine/net/HttpClient.h"
#include "hosted/cloud/CloudMessaging.h"
#include "hosted/push/PushEndpoint.h"
#include "match/MatchSeams.h"
#include "online/NetworkController.h"
#include "services/HostedServices.h"
#include "tests/cloud/CloudWorld.h"
#include "tests/support/LoopbackHttpServer.h"

namespace cloudtest {
namespace {

using CloudMsgEnums::Type;

// 11 characters, a colon and 140 characters, like the push service's keys.
const std::string kServerKey = "AAAAq7Zx0Pc:" + std::string(70, 'S') + std::string(70, 'k');
const std::string kSenderId = "418220653176";
// Another player's chat user id and the chat token the back-end gave it.
const std::string kPeerId = "482913";
const std::string kPeerToken = "peer-chat-token";
const std::string kDeviceToken = "device-chat-token";

// Counts the challenge events the push side raises and keeps the last record.
struct Received {
  int invitations = 0;
  int refusals = 0;
  Data last;
  engine::ScopedConnection invitationId;
  engine::ScopedConnection refusalId;
  Received() {
    invitationId = NetworkControllerChat::OnInvitationMessage.Connect([this](const std::any& a) {
      ++invitations;
      last = std::any_cast<Data>(a);
    });
    refusalId = NetworkControllerChat::OnRefuseChallengeMessage.Connect([this](const std::any& a) {
      ++refusals;
      last = std::any_cast<Data>(a);
    });
  }
  ~Received() {
    invitationId.Disconnect();
    refusalId.Disconnect();
  }
};

class PushTest : public CloudWorld {
 protected:
  void TearDown() override {
    Stop();
    if (endpoint_) endpoint_->Stop();
  }

  // The push service on loopback over the world's cloud service, with the deployment's key.
  void StartEndpoint() {
    hosted::PushEndpointConfig config;
    config.serverKey = kServerKey;
    config.senderId = kSenderId;
    config.databasePath = dir_.File("push.db");
    // Runs on the endpoint's thread: it reads the device's id as the device stored it.
    config.verifySender = [this](const std::string& user, const std::string& token) {
      std::lock_guard lock(deviceMutex_);
      return (user == kPeerId && token == kPeerToken) ||
             (user == deviceId_ && token == kDeviceToken);
    };
    endpoint_ = std::make_unique<hosted::PushEndpoint>(config, cloudService_);
    ASSERT_TRUE(endpoint_->Start());
  }

  // Starts the game on the device with the push settings pointing at `host`.
  void StartDevice(const std::string& device, const std::string& host,
                   const std::string& senderId = kSenderId) {
    Start(device);
    HostedServicesSettings settings = HostedServices::Settings();
    settings.pushHost = host;
    settings.pushServerKey = kServerKey;
    settings.pushSenderId = senderId;
    HostedServices::Configure(settings);
    CloudBoot::InstallHooks(Engine());
    // The chat token the back-end login would have stored.
    HostedServices::ChatCredentials()->Set(NetworkControllerChat::OwnChatUserId(), kDeviceToken);
    std::lock_guard lock(deviceMutex_);
    deviceId_ = NetworkControllerChat::OwnChatUserId();
  }

  NetworkControllerPush& Push() { return NetworkController::Instance().Push(); }

  // Frames, letting the loopback answers arrive between them and the service host send what
  // the push endpoint's thread queued, until `done` holds.
  template <typename Pred>
  bool PushFramesUntil(Pred done, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      if (engine::HttpClient* http = Push().Http()) http->Poll(5);
      services_.AdvanceHost(10);
      Engine().Step(kFrame);
    }
    return done();
  }
  void PushFrames(int count) {
    PushFramesUntil([] { return false; }, count);
  }

  // Signs the device in (its cloud set-up) and waits for the stored group key.
  void SignInAndRegister(engine::LogCapture& log) {
    Engine().Scheduler().Start(NetworkController::Instance().SetUpCloud(), "SetUpCloud",
                               &NetworkController::Instance());
    ASSERT_TRUE(PushFramesUntil([] { return !PlayerData::LoadNotificationKey().empty(); }));
    EXPECT_TRUE(log.Contains(" FSM RequestPermissionAsync  completed"));
  }

  // A push to `target` through the service's send endpoint, as another device's game sends it.
  std::string SendAsPeer(const std::string& target, const nlohmann::json& data) {
    engine::HttpClient client;
    engine::HttpRequest request;
    request.method = "POST";
    request.url = endpoint_->BaseUrl() + "/fcm/send";
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", "key=" + kServerKey},
                       {"sender_id", kPeerId},
                       {"sender_token", kPeerToken}};
    request.body = nlohmann::json{{"to", target}, {"time_to_live", 30}, {"data", data}}.dump();
    std::optional<engine::HttpResponse> answer;
    client.Send(request, [&](const engine::HttpResponse& r) { answer = r; });
    for (int i = 0; i < 400 && !answer; ++i) client.Poll(10);
    return answer ? answer->body : std::string();
  }

  std::unique_ptr<hosted::PushEndpoint> endpoint_;
  std::mutex deviceMutex_;
  std::string deviceId_;
};

TEST_F(PushTest, TheFirstTokenMakesTheDeviceGroupAndAChallengePushIsShown) {
  StartEndpoint();
  StartDevice("pc", endpoint_->BaseUrl());
  engine::LogCapture log;
  SignInAndRegister(log);
  const std::string uid = PlayerData::LoadUserId();
  const std::string token = PlayerData::LoadToken();
  ASSERT_FALSE(token.empty());

  // The token and the group key work like passwords: neither is in the log.
  const std::string key = PlayerData::LoadNotificationKey();
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
  }
  // The service knows the group under that name, with the key the device stored.
  std::optional<std::string> found;
  Push().RequestNotificationKey(uid, [&](const std::string& answer) { found = answer; });
  ASSERT_TRUE(PushFramesUntil([&] { return found.has_value(); }));
  ASSERT_TRUE(Notification::FromJson(*found)) << *found;
  EXPECT_EQ(Notification::FromJson(*found)->notification_key, PlayerData::LoadNotificationKey());

  // Another player's challenge to the group reaches this device and is handled as from chat.
  Received received;
  Frames(31);  // invitations keep three seconds apart, from the controller's start
  const nlohmann::json invitation = {{"msgType", "0"},      {"nickName", "Mira"},
                                     {"userId", kPeerId},   {"room", "RoomAbCdEfGhIjKlMnOpQrSt"},
                                     {"questionType", "1"}, {"difficulty", 2},
                                     {"region", "eu"}};
  EXPECT_NE(SendAsPeer(PlayerData::LoadNotificationKey(), invitation).find(R"("success":1)"),
            std::string::npos);
  ASSERT_TRUE(PushFramesUntil([&] { return received.invitations == 1; }));
  EXPECT_EQ(received.last.nickName, "Mira");
  EXPECT_EQ(received.last.room, "RoomAbCdEfGhIjKlMnOpQrSt");
  EXPECT_EQ(received.last.difficulty, 0);  // a push record carries no difficulty
  EXPECT_EQ(PlayerData::_TempPrivateRoomName, "RoomAbCdEfGhIjKlMnOpQrSt");
  EXPECT_EQ(NetworkControllerChat::_TempInviterID, kPeerId);

  // The server key went out in every request and never into the log.
  for (const auto& line : log.Lines())
    EXPECT_EQ(line.text.find(kServerKey.substr(12)), std::string::npos) << line.text;
  EXPECT_TRUE(log.Contains("HTTP Request Header: Authorization : "));
}

// A push the player sends carries the player's record and names the player as its sender;
// one that comes back to the player is dropped, as a chat message from oneself is. A refusal
// from another player is raised while an invitation popup is open; an invitation is not.
TEST_F(PushTest, ASentPushCarriesThePlayersRecordAndARefusalIsRaisedWhilePopupIsOpen) {
  StartEndpoint();
  StartDevice("pc", endpoint_->BaseUrl());
  engine::LogCapture log;
  SignInAndRegister(log);
  PlayerData::SaveNickName("Ola");
  PlayerData::_TempCreatedPrivateRoom = "RoomZyXwVuTsRqPoNmLkJiHg";
  std::vector<hosted::PushMessage> arrived;
  HostedServices::Cloud().Messaging().SubscribeMessageReceived(
      [&](const hosted::PushMessage& m) { arrived.push_back(m); });

  Received received;
  Push().SendMessage(PlayerData::LoadNotificationKey(), Type::RefuseChallenge);
  ASSERT_TRUE(PushFramesUntil([&] { return arrived.size() == 1; }));
  EXPECT_EQ(arrived[0].from, NetworkControllerChat::OwnChatUserId());
  EXPECT_EQ(arrived[0].data.at("msgType"), "2");
  EXPECT_EQ(arrived[0].data.at("nickName"), "Ola");
  EXPECT_EQ(arrived[0].data.at("userId"), NetworkControllerChat::OwnChatUserId());
  EXPECT_EQ(arrived[0].data.at("room"), "RoomZyXwVuTsRqPoNmLkJiHg");
  EXPECT_EQ(received.refusals, 0) << "one's own push is dropped";
  EXPECT_TRUE(PushFramesUntil([&] { return log.Contains("[NetworkController] Result:{"); }));

  // An incoming-challenge popup is open: invitations are not taken, refusals still are.
  NetworkController::Instance().SetInviteAvailable(false);
  Frames(31);
  nlohmann::json record = {{"msgType", "2"},  {"nickName", "Mira"},  {"userId", kPeerId},
                           {"room", "RoomA"}, {"questionType", "0"}, {"region", "eu"}};
  SendAsPeer(PlayerData::LoadNotificationKey(), record);
  ASSERT_TRUE(PushFramesUntil([&] { return received.refusals == 1; }));
  EXPECT_EQ(received.last.nickName, "Mira");
  record["msgType"] = "0";
  SendAsPeer(PlayerData::LoadNotificationKey(), record);
  ASSERT_TRUE(PushFramesUntil([&] { return arrived.size() == 3; }));
  EXPECT_EQ(received.invitations, 0);
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find(kServerKey.substr(12)), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(kDeviceToken), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(PlayerData::LoadNotificationKey()), std::string::npos) << line.text;
  }
}

TEST_F(PushTest, HostileOrMalformedPushRecordsAreDropped) {
  Start("pc");
  Received received;
  const std::map<std::string, std::string> good = {{"msgType", "0"},      {"nickName", "Mira"},
                                                   {"userId", kPeerId},   {"room", "RoomA"},
                                                   {"questionType", "0"}, {"region", "eu"}};
  struct Case {
    const char* name;
    std::map<std::string, std::string> change;
    bool raised;
    std::string from = kPeerId;
  };
  const std::vector<Case> cases = {
      {"a playable invitation", {}, true},
      {"a record naming another sender than the one who sent it", {}, false, "777"},
      {"an invitation from oneself",
       {{"userId", NetworkControllerChat::OwnChatUserId()}},
       false,
       NetworkControllerChat::OwnChatUserId()},
      {"no sender at all", {}, false, ""},
      {"a refusal", {{"msgType", "2"}}, true},
      {"a type given with trailing text", {{"msgType", "0x"}}, false},
      {"a friend message type", {{"msgType", "4"}}, false},
      {"a type out of range", {{"msgType", "99"}}, false},
      {"no chat user id", {{"userId", ""}}, false},
      {"an id that is not a number", {{"userId", "48291a"}}, false},
      {"an id longer than any unique id", {{"userId", "12345678901"}}, false},
      {"an over-long nickname", {{"nickName", std::string(129, 'n')}}, false},
      {"a control character in the room", {{"room", "Room\nA"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames(31);  // past the invitations' pacing
    hosted::PushMessage message{c.from, "m1", good};
    for (const auto& [key, value] : c.change) message.data[key] = value;
    const int before = received.invitations + received.refusals;
    Push().OnMessageReceived(message);
    EXPECT_EQ(received.invitations + received.refusals - before, c.raised ? 1 : 0);
  }
  // An empty member map is ignored at once.
  const int before = received.invitations + received.refusals;
  Push().OnMessageReceived(hosted::PushMessage{kPeerId, "m2", {}});
  EXPECT_EQ(received.invitations + received.refusals, before);
}

// Push invitations keep the same distance as private chat invitations: one 2.9 s after the last
// one taken is dropped, one 3.1 s after is taken; refusals are never held back.
TEST_F(PushTest, PushInvitationsArePacedLikeChatInvitations) {
  Start("pc");
  Received received;
  const std::map<std::string, std::string> invitation = {
      {"msgType", "0"},  {"nickName", "Mira"},  {"userId", kPeerId},
      {"room", "RoomA"}, {"questionType", "0"}, {"region", "eu"}};
  Push().OnMessageReceived(hosted::PushMessage{kPeerId, "m0", invitation});
  EXPECT_EQ(received.invitations, 0) << "the first three seconds after start";
  Frames(31);
  Push().OnMessageReceived(hosted::PushMessage{kPeerId, "m1", invitation});
  EXPECT_EQ(received.invitations, 1);
  NetworkController::Instance().SetInviteAvailable(true);
  Frames(29);
  Push().OnMessageReceived(hosted::PushMessage{kPeerId, "m2", invitation});
  EXPECT_EQ(received.invitations, 1) << "2.9 s after the last";
  auto refusal = invitation;
  refusal["msgType"] = "2";
  Push().OnMessageReceived(hosted::PushMessage{kPeerId, "m3", refusal});
  EXPECT_EQ(received.refusals, 1);
  Frames(2);
  Push().OnMessageReceived(hosted::PushMessage{kPeerId, "m4", invitation});
  EXPECT_EQ(received.invitations, 2) << "3.1 s after the last";
}

TEST_F(PushTest, ATokenAfterAStoredKeyIsNeitherSentNorStored) {
  Start("pc");
  PlayerData::SaveUserID("uid-1");
  PlayerData::SaveNotificationKey("APA91bKept");
  engine::LogCapture log;
  Push().OnTokenReceived("token-2");
  Frames(5);
  EXPECT_TRUE(log.Contains("[NetworkController] Received Registration Token"));
  EXPECT_FALSE(log.Contains("token-2")) << "the token is never logged";
  EXPECT_TRUE(log.Contains("Notification Key Registered Before"));
  EXPECT_FALSE(log.Contains("Create Group"));
  for (const auto& line : log.Lines()) {
    if (line.text.find("Registration Token") != std::string::npos) {
      EXPECT_EQ(line.level, engine::LogLevel::Debug) << "nothing went wrong: " << line.text;
    }
  }
  EXPECT_EQ(PlayerData::LoadToken(), "");
  EXPECT_EQ(Push().Http(), nullptr);
  EXPECT_EQ(PlayerData::LoadNotificationKey(), "APA91bKept");
}

// A stand-in push service that answers the device-group requests in turn.
class ScriptedPushService {
 public:
  explicit ScriptedPushService(std::vector<std::pair<int, std::string>> answers)
      : answers_(std::move(answers)) {
    server_.Server().Post("/fcm/notification",
                          [this](const httplib::Request& req, httplib::Response& res) {
                            const std::size_t n = requests_++;
                            std::lock_guard lock(mutex_);
                            lastBody_ = req.body;
                            const auto& [status, body] = answers_[std::min(n, answers_.size() - 1)];
                            res.status = status;
                            res.set_content(body, "application/json");
                          });
    started_ = server_.Start();
  }
  bool Started() const { return started_; }
  std::string Host() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }
  int Requests() const { return static_cast<int>(requests_.load()); }
  std::string LastBody() const {
    std::lock_guard lock(mutex_);
    return lastBody_;
  }

 private:
  std::vector<std::pair<int, std::string>> answers_;
  LoopbackHttpServer server_;
  std::atomic<std::size_t> requests_{0};
  mutable std::mutex mutex_;
  std::string lastBody_;
  bool started_ = false;
};

TEST_F(PushTest, ATokenBeforeTheFirstSignInWaitsForTheUserId) {
  ScriptedPushService service({{200, R"({"notification_key":"APA91bFirst"})"}});
  ASSERT_TRUE(service.Started());
  StartDevice("pc", service.Host());
  PlayerData::SaveUserID("");
  Push().OnTokenReceived("token-1");
  EXPECT_EQ(PlayerData::LoadToken(), "token-1");
  Frames(20);
  EXPECT_EQ(Push().Http(), nullptr) << "nothing may go out before the user id";

  PlayerData::SaveUserID("uid-7");
  Frames(1);
  ASSERT_NE(Push().Http(), nullptr);
  EXPECT_EQ(Push().Http()->Active(), 1u) << "the request goes out in the first frame after";
  ASSERT_TRUE(PushFramesUntil([] { return !PlayerData::LoadNotificationKey().empty(); }));
  EXPECT_EQ(PlayerData::LoadNotificationKey(), "APA91bFirst");
  EXPECT_EQ(service.Requests(), 1);
  // The request named the group after the user and listed the one token, in this order.
  EXPECT_EQ(
      service.LastBody(),
      R"({"operation":"create","notification_key_name":"uid-7","registration_ids":["token-1"]})");
  Stop();  // the game's connections close before the service stops
}

TEST_F(PushTest, AFailedGroupAnswerStoresNothingAndTriesOnceMoreKeepingThatKey) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> answers;
    std::string key;
    int requests;
  };
  const std::vector<Case> cases = {
      {"an error, then a key: the second group's key is kept",
       {{500, R"({"error":"InternalServerError"})"}, {200, R"({"notification_key":"APA91bTwo"})"}},
       "APA91bTwo",
       2},
      {"errors only: no third attempt", {{401, R"({"error":"Unauthorized"})"}}, "", 2},
      {"an answer that is no JSON object", {{200, "<html>busy</html>"}}, "", 2},
      {"a key that is empty", {{200, R"({"notification_key":""})"}}, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPushService service(c.answers);
    ASSERT_TRUE(service.Started());
    StartDevice(std::string("pc-") + std::to_string(&c - cases.data()), service.Host());
    PlayerData::SaveUserID("uid-3");
    Push().OnTokenReceived("token-3");
    // Time for every answer and any further attempt.
    PushFrames(120);
    EXPECT_EQ(PlayerData::LoadNotificationKey(), c.key);
    EXPECT_EQ(service.Requests(), c.requests);
    EXPECT_EQ(PlayerData::LoadToken(), "token-3");
    Stop();
  }
}

}  // namespace
}  // namespace cloudtest

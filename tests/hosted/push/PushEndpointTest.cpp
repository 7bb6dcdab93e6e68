/*
 * Calls a running PushEndpoint over HTTP and checks its credentials, device groups, message
 * delivery and limits on size, nesting, time and connections. Each fixture test gets its own
 * endpoint on top of the cloud services set up by CloudTest. Request makes well-formed calls whose
 * credentials can be left out one by one, while RawHttp writes hand-made bytes for broken or slow
 * requests. An accepted send is not yet visible on a device: a test must call Deliver, which
 * advances the host and then the client, before it looks at what a Phone received.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <thread>

#include "../cloud/CloudTestFixture.h"
#include "base/Log.h"
#include "hosted/cloud/CloudMessaging.h"
#include "hosted/push/PushEndpoint.h"
#include "tests/support/HttpCall.h"

namespace hosted {
namespace {

// The key is 152 characters long: a 12-character prefix and 140 times k. Tests below cut it at 12
// and at 151, so those numbers must change with it.
const std::string kServerKey = "AAAAbbbbCCC:" + std::string(140, 'k');
// Travels in the project_id header. The header named sender_id carries the chat user instead.
const std::string kSenderId = "123456789012";
// The chat user whose back-end token vouches for the sends of these tests.
const std::string kChatUser = "42";
const std::string kChatToken = "chat-token-of-42";

using Json = nlohmann::json;

class PushEndpointTest : public CloudTest {
 protected:
  void SetUp() override {
    // The base class goes first, because dir_ and service_ are used to build the endpoint.
    CloudTest::SetUp();
    PushEndpointConfig config;
    config.serverKey = kServerKey;
    config.senderId = kSenderId;
    config.databasePath = dir_.File("services.db");
    // A send passes when this returns true, and the user it accepted becomes the from field of the
    // delivered message.
    config.verifySender = [](const std::string& user, const std::string& token) {
      return user == kChatUser && token == kChatToken;
    };
    // Kept short so the slow-client test ends soon: its 1200 ms of trickling is twice this
    // deadline.
    config.requestTimeoutMs = 600;
    config.idleTimeoutMs = 600;
    // Leaves room for the forty slow clients plus one ordinary request, and is the exact number of
    // idle connections that the same test later opens to fill the endpoint.
    config.maxConnections = 50;
    endpoint_ = std::make_unique<PushEndpoint>(config, service_);
    ASSERT_TRUE(endpoint_->Start());
  }
  void TearDown() override { endpoint_->Stop(); }

  // The defaults give full credentials, and a test switches off the one it is about. An empty
  // senderToken leaves out both sender headers, not just the token.
  testsupport::HttpAnswer Request(const std::string& method, const std::string& path,
                                  const std::string& body, bool key = true, bool project = true,
                                  std::string senderToken = kChatToken) {
    testsupport::HttpRequest request;
    request.method = method;
    request.url = endpoint_->BaseUrl() + path;
    request.body = body;
    request.headers = {{"Content-Type", "application/json"}};
    if (key) request.headers.emplace_back("Authorization", "key=" + kServerKey);
    if (project) request.headers.emplace_back("project_id", kSenderId);
    if (!senderToken.empty()) {
      request.headers.emplace_back("sender_id", kChatUser);
      request.headers.emplace_back("sender_token", senderToken);
    }
    const auto out = testsupport::HttpCall(request);
    // A status of 0 is treated as no answer at all. The check is an EXPECT because a function that
    // returns a value cannot use ASSERT.
    EXPECT_NE(out.status, 0) << path;
    return out;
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
    // The callbacks keep the Phone's raw address, which is why it lives behind a unique_ptr. They
    // are attached before permission is requested, so the token cannot arrive unnoticed.
    phone->client->Messaging().SubscribeTokenReceived(
        [p = phone.get()](const std::string& t) { p->token = t; });
    phone->client->Messaging().SubscribeMessageReceived(
        [p = phone.get()](const PushMessage& m) { p->received.push_back(m); });
    phone->client->Messaging().RequestPermission(nullptr);
    // Three rounds of service give the token time to arrive, and the check below fails if it has
    // not.
    for (int i = 0; i < 3; ++i) phone->client->Service();
    EXPECT_FALSE(phone->token.empty());
    return phone;
  }
  // Lets deliveries made on the endpoint's threads reach the devices.
  void Deliver(Phone& phone) {
    // The host has to move first, so that the client's service call finds the message waiting.
    services_.AdvanceHost(1);
    phone.client->Service();
  }

  // Makes a group holding one token and returns its key, or an empty string when the answer is an
  // object without one.
  std::string CreateGroup(const std::string& name, const std::string& token) {
    auto r = Request(
        "POST", "/fcm/notification",
        Json{
            {"operation", "create"}, {"notification_key_name", name}, {"registration_ids", {token}}}
            .dump());
    EXPECT_EQ(r.status, 200) << r.body;
    return Json::parse(r.body, nullptr, false).value("notification_key", "");
  }

  std::unique_ptr<PushEndpoint> endpoint_;
};

// A stop that follows the start at once, before the server thread has begun to listen, still
// ends the server (it used to leave the listen running and the stop waiting for it forever).
TEST_F(PushEndpointTest, AStopRightAfterTheStartEndsTheServer) {
  PushEndpointConfig config;
  config.serverKey = kServerKey;
  config.databasePath = dir_.File("services.db");
  // The outcome depends on how far the server thread has got when Stop is called, so fifty tries
  // cover more timings than one. These endpoints run beside the fixture's own, on the same
  // database file.
  for (int i = 0; i < 50; ++i) {
    PushEndpoint endpoint(config, service_);
    ASSERT_TRUE(endpoint.Start());
    endpoint.Stop();
  }
}

TEST_F(PushEndpointTest, EveryCallNeedsTheServerKeyAndGroupCallsTheSenderId) {
  base::LogCapture log;
  auto phone = NewPhone("a");
  const std::string send = Json{{"to", phone->token}, {"data", {{"msgType", "0"}}}}.dump();
  const std::string create =
      Json{{"operation", "create"}, {"notification_key_name", "g"}, {"registration_ids", {"t"}}}
          .dump();
  // Each row takes away one credential and keeps the other, so a 401 can be traced to the one that
  // is absent.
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
  testsupport::HttpRequest wrong;
  wrong.method = "POST";
  wrong.url = endpoint_->BaseUrl() + "/fcm/send";
  wrong.body = send;
  // Keeps 151 characters and changes the last, so the key has the right length and a comparison
  // that stops early would accept it.
  wrong.headers = {{"Authorization", "key=" + kServerKey.substr(0, 151) + "x"}};
  EXPECT_EQ(testsupport::HttpCall(wrong).status, 401);

  Deliver(*phone);
  EXPECT_TRUE(phone->received.empty()) << "nothing refused was delivered";
  // With full credentials, 400 is the answer for an unknown group name, so the refused creates
  // left no group g behind.
  EXPECT_EQ(Request("GET", "/fcm/notification?notification_key_name=g", "").status, 400)
      << "nothing refused was created";
  // The search uses the key from its 13th character on, so a log line showing just the short
  // prefix would not fail this.
  for (const auto& line : log.Lines())
    EXPECT_EQ(line.text.find(kServerKey.substr(12)), std::string::npos) << "keys are never logged";
}

TEST_F(PushEndpointTest, DeviceGroupsAreCreatedOnceAndFoundByName) {
  // The token is plain text that belongs to no device: a group can be created without its tokens
  // being known.
  const std::string key = CreateGroup("uidOfAnn", "token-1");
  EXPECT_FALSE(key.empty());
  auto again = Request("POST", "/fcm/notification",
                       Json{{"operation", "create"},
                            {"notification_key_name", "uidOfAnn"},
                            {"registration_ids", {"token-2"}}}
                           .dump());
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.body, R"({"error":"notification_key already exists"})");

  // Still the first key, so the refused second create did not replace the group.
  auto found = Request("GET", "/fcm/notification?notification_key_name=uidOfAnn", "");
  EXPECT_EQ(Json::parse(found.body).value("notification_key", ""), key);
  auto missing = Request("GET", "/fcm/notification?notification_key_name=nobody", "");
  EXPECT_EQ(missing.body, R"({"error":"notification_key not found"})");

  // In order: no JSON, JSON that is not an object, absent fields, an empty token list, and a
  // complete body whose operation is not supported.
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
  // Bob gets no group. He is reached by his own token further down, which covers both kinds of
  // target.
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
  // The project_id header is left out on purpose: a send does not need it, unlike the group calls.
  auto sent = Request("POST", "/fcm/send", message.dump(), true, false);
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body, R"({"failure":0,"success":1})");
  Deliver(*ann);
  Deliver(*bob);
  ASSERT_EQ(ann->received.size(), 1u);
  EXPECT_EQ(ann->received[0].from, kChatUser) << "the sender the back-end vouched for";
  EXPECT_EQ(ann->received[0].data.at("nickName"), "Bob");
  EXPECT_EQ(ann->received[0].data.at("difficulty"), "2") << "data arrives as text";
  EXPECT_TRUE(bob->received.empty());

  auto direct =
      Request("POST", "/fcm/send", Json{{"to", bob->token}, {"data", {{"a", "b"}}}}.dump());
  EXPECT_EQ(direct.body, R"({"failure":0,"success":1})");
  // An unknown target shows up in the counts of the answer's body.
  auto unknown =
      Request("POST", "/fcm/send", Json{{"to", "no-such-token"}, {"data", Json::object()}}.dump());
  EXPECT_EQ(unknown.body, R"({"failure":1,"success":0})");
  Deliver(*bob);
  // Of the three sends, one went to Ann's group and one to nobody, so Bob has the direct one
  // alone.
  EXPECT_EQ(bob->received.size(), 1u);
}

TEST_F(PushEndpointTest, MessagesForAnAbsentDeviceAreDroppedAfterTheirTimeToLive) {
  std::string token;
  {
    auto ann = NewPhone("ann");
    token = ann->token;
  }
  services_.AdvanceHost(1);  // Ann's device is gone
  // The time to live is in seconds: after the 2000 ms below, the message with 1 has expired and
  // the one with 30 has not.
  for (auto [ttl, text] : {std::pair{1, "late"}, std::pair{30, "in time"}}) {
    auto r = Request("POST", "/fcm/send",
                     Json{{"to", token}, {"time_to_live", ttl}, {"data", {{"n", text}}}}.dump());
    // Both count as a success although the device is away, so success means accepted, not
    // delivered.
    EXPECT_EQ(r.body, R"({"failure":0,"success":1})");
  }
  services_.utc->AdvanceMs(2000);
  // Signing in again under the same device name collects what was kept for the earlier token.
  auto back = NewPhone("ann");
  Deliver(*back);
  ASSERT_EQ(back->received.size(), 1u);
  EXPECT_EQ(back->received[0].data.at("n"), "in time");
}

// A send names its sender, and only a sender whose chat token checks out may send: the stamp
// on a delivered message is what the receiving game trusts.
TEST_F(PushEndpointTest, SendsCarryTheirCheckedSender) {
  auto ann = NewPhone("ann");
  const std::string body = Json{{"to", ann->token}, {"data", {{"msgType", "0"}}}}.dump();
  // The empty token sends no sender headers at all, while the forged one names the right user with
  // a wrong token.
  for (const std::string& token : {std::string(), std::string("forged")}) {
    auto r = Request("POST", "/fcm/send", body, true, false, token);
    EXPECT_EQ(r.status, 401) << token;
  }
  Deliver(*ann);
  EXPECT_TRUE(ann->received.empty());
  // The same body passes with the right token, so the two refusals came from the sender check.
  EXPECT_EQ(Request("POST", "/fcm/send", body, true, false).status, 200);
  Deliver(*ann);
  ASSERT_EQ(ann->received.size(), 1u);
  EXPECT_EQ(ann->received[0].from, kChatUser);
}

// A raw connection to the endpoint, for what a well-behaved client never sends.
struct RawHttp {
  asio::io_context io;
  asio::ip::tcp::socket socket{io};
  explicit RawHttp(int port) {
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)});
    // Set after connecting, so the connect itself still blocks until it is done.
    socket.non_blocking(true);
  }
  // Returns false when the server ends the connection or when five seconds pass before all the
  // text is out.
  bool Write(std::string_view text) {
    asio::error_code ec;
    std::size_t done = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (done < text.size() && std::chrono::steady_clock::now() < until) {
      // A non-blocking write may take just part of the text, so done tracks how far it got and the
      // next round goes on from there.
      done += socket.write_some(asio::buffer(text.substr(done)), ec);
      if (ec == asio::error::would_block) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else if (ec) {
        return false;
      }
    }
    return done == text.size();
  }
  // What the server sends within `ms`, until it closes (closed) or the time is up.
  std::string Read(int ms, bool* closed = nullptr) {
    std::string all;
    std::array<char, 4096> buf{};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (closed) *closed = false;
    while (std::chrono::steady_clock::now() < until) {
      asio::error_code ec;
      const std::size_t n = socket.read_some(asio::buffer(buf), ec);
      all.append(buf.data(), n);
      if (ec == asio::error::would_block) {
        // Without a closed pointer, reading stops once the blank line after the headers has
        // arrived, and the body may be incomplete. With one, it goes on until the connection ends
        // or the time is up.
        if (!closed && all.find("\r\n\r\n") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      } else if (ec) {
        // Any error but would_block counts as closed, so a reset is treated like an orderly end.
        if (closed) *closed = true;
        break;
      }
    }
    return all;
  }
  static int Status(const std::string& response) {
    // Nine is the length of the prefix, so "HTTP/1.1 413 ..." gives 413. An empty or different
    // answer gives 0.
    return response.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(response.c_str() + 9) : 0;
  }
};

// Splits a body into chunks with hexadecimal sizes and ends with the zero-length chunk. With the
// default piece, 5000 bytes become chunks of 1000 and 388 in hexadecimal (4096 and 904). The piece
// must not be 0, or the loop would never advance.
std::string Chunked(const std::string& body, std::size_t piece = 4096) {
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += piece) {
    const std::string part = body.substr(at, piece);
    out += fmt::format("{:x}\r\n", part.size()) + part + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Bodies are capped whether or not they declare a length, nesting is measured before anything
// walks the body, and nothing is read of a request without the key. The endpoint answers every
// case and keeps serving.
TEST_F(PushEndpointTest, HostileBodiesAreRefusedAndTheEndpointKeepsServing) {
  base::LogCapture log;
  auto ann = NewPhone("ann");
  // Complete credentials, so the cases that include them are refused for their body or framing and
  // not for a bad key or sender.
  const std::string auth = "Authorization: key=" + kServerKey + "\r\nsender_id: " + kChatUser +
                           "\r\nsender_token: " + kChatToken + "\r\n";
  // The brackets balance, so the JSON is well formed and the 400 comes from its depth. At about
  // 40000 characters it stays under the size cap.
  const std::string deep = R"({"to":")" + ann->token + R"(","data":{"a":)" +
                           std::string(20000, '[') + std::string(20000, ']') + "}}";
  // Ten times as many brackets, about 400000 characters, so the size cap stops this body and the
  // answer is 413 instead of 400.
  const std::string nestedChunks = R"({"to":")" + ann->token + R"(","data":{"a":)" +
                                   std::string(200000, '[') + std::string(200000, ']') + "}}";
  struct Case {
    const char* name;
    // Some requests announce a body that never follows, such as the one declaring 400000000 bytes.
    // Those must be answered from the headers alone.
    std::string request;
    int status;
  } cases[] = {
      {"a chunked body past the cap",
       "POST /fcm/send HTTP/1.1\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\n" +
           Chunked(nestedChunks),
       413},
      {"a declared length past the cap",
       "POST /fcm/send HTTP/1.1\r\n" + auth + "Content-Length: 400000000\r\n\r\n", 413},
      {"nesting past the limit",
       "POST /fcm/send HTTP/1.1\r\n" + auth + "Content-Length: " + std::to_string(deep.size()) +
           "\r\n\r\n" + deep,
       400},
      {"nesting past the limit in a chunked body under the cap",
       "POST /fcm/send HTTP/1.1\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(deep),
       400},
      {"no key, and the body never sent",
       "POST /fcm/send HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 401},
      {"both framings",
       "POST /fcm/send HTTP/1.1\r\n" + auth +
           "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
       400},
      {"an unknown coding",
       "POST /fcm/send HTTP/1.1\r\n" + auth + "Transfer-Encoding: gzip\r\n\r\n", 501},
      {"headers past the cap",
       "GET /fcm/notification HTTP/1.1\r\nX-Pad: " + std::string(20000, 'p') + "\r\n\r\n", 431},
      {"a folded header", "GET /fcm/notification HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400},
      {"another path", "GET /admin HTTP/1.1\r\n\r\n", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttp raw(endpoint_->Port());
    raw.Write(c.request);  // may be cut short when the server answers and closes first
    bool closed = false;
    // Passing closed makes Read wait for the server to end the connection instead of returning at
    // the end of the headers.
    const std::string answer = raw.Read(3000, &closed);
    EXPECT_EQ(RawHttp::Status(answer), c.status) << answer.substr(0, 200);
    EXPECT_TRUE(closed) << "a refused request ends its connection";
    // An ordinary lookup of an unknown name after each case: its usual 400 shows that the endpoint
    // still works.
    EXPECT_EQ(Request("GET", "/fcm/notification?notification_key_name=x", "").status, 400)
        << "still serving";
  }
  Deliver(*ann);
  EXPECT_TRUE(ann->received.empty());
  for (const auto& line : log.Lines())
    EXPECT_EQ(line.text.find(kChatToken), std::string::npos)
        << "the sender's token is never logged";
}

// Forty clients that send a header line every few hundred milliseconds neither hold the
// endpoint nor stay for ever: others are answered at once, and the slow ones are closed when
// their request's deadline passes.
TEST_F(PushEndpointTest, SlowClientsDoNotHoldTheEndpoint) {
  std::vector<std::unique_ptr<RawHttp>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<RawHttp>(endpoint_->Port()));
    // Just the request line is sent, and no blank line ever follows, so the headers stay
    // unfinished.
    slow.back()->Write("POST /fcm/send HTTP/1.1\r\n");
  }
  const auto start = std::chrono::steady_clock::now();
  auto answer = Request("GET", "/fcm/notification?notification_key_name=nobody", "");
  EXPECT_EQ(answer.status, 400);
  // 500 ms is less than the 600 ms deadline of the slow requests, so the answer cannot have waited
  // for them to be cut off.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  int closed = 0;
  // Eight rounds of 150 ms add up to 1200 ms. A line every 150 ms keeps each connection from being
  // idle for 600 ms, so it is the deadline of the whole request that ends it. Writes to a
  // connection already closed fail, and that result is ignored.
  for (int round = 0; round < 8; ++round) {
    for (auto& s : slow) s->Write("X-Slow: 1\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  for (auto& s : slow) {
    bool ended = false;
    s->Read(500, &ended);
    closed += ended ? 1 : 0;
  }
  EXPECT_EQ(closed, 40) << "each slow request ran out of time";
  // Past the connection limit, a new connection is closed at once instead of waiting.
  std::vector<std::unique_ptr<RawHttp>> idle;
  // These fifty fill the endpoint, which works because the forty slow ones are gone by now. The
  // extra connection must follow before they reach their own 600 ms idle limit and free a place.
  for (int i = 0; i < 50; ++i) idle.push_back(std::make_unique<RawHttp>(endpoint_->Port()));
  RawHttp extra(endpoint_->Port());
  bool ended = false;
  // The endpoint sends nothing before closing, not even an error status.
  EXPECT_TRUE(extra.Read(1000, &ended).empty());
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace hosted

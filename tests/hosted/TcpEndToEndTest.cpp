// Each message service over real TCP, with two clients.
#include <gtest/gtest.h>

#include <fstream>

#include "hosted/backend/BackendClient.h"
#include "hosted/chat/ChatClient.h"
#include "hosted/cloud/CloudClient.h"
#include "hosted/cloud/CloudMessaging.h"
#include "hosted/cloud/CloudStorage.h"
#include "hosted/service/HostedJsonService.h"
#include "tests/hosted/TcpServicesWorld.h"
#include "tests/support/HttpCall.h"

namespace hosted {
namespace {

// GoogleTest builds a new fixture object for each test, so a test gets a server, port and folder
// of its own. The helpers hand the clients to the test body, whose locals are destroyed before
// `world_`; a client therefore does not outlive the transport its links came from.
class TcpEndToEnd : public testing::Test {
 protected:
  // Makes a back-end client. With a chat user id and a shared `ChatCredentials`, the login also
  // fills in that user's chat token, which a `ChatClient` or a push request then reads from the
  // same object. Tests that need no chat leave both empty.
  std::unique_ptr<BackendClient> Backend(const std::string& chatUserId = {},
                                         std::shared_ptr<ChatCredentials> credentials = {}) {
    BackendClientConfig config;
    config.openLink = world_.Opener(ServiceIds::Backend);
    config.titleId = "TITLE";
    config.chatUserId = chatUserId;
    config.chatCredentials = std::move(credentials);
    return std::make_unique<BackendClient>(config);
  }
  std::unique_ptr<CloudClient> Cloud(const std::string& device) {
    CloudClientConfig config;
    config.openLink = world_.Opener(ServiceIds::Cloud);
    // Two devices in one process must not share stored state, so each works in a folder named
    // after it. The name must differ from "server", the folder where the world keeps the services'
    // data.
    config.dataDir = world_.dir.Path() / device;
    return std::make_unique<CloudClient>(config);
  }

  TcpServicesWorld world_;
};

TEST_F(TcpEndToEnd, BackendLeaderboardSeenByTwoPlayers) {
  ASSERT_TRUE(world_.listening);
  auto a = Backend(), b = Backend();
  int logins = 0;
  // The table borrows the clients through raw pointers, which is fine because `a` and `b` live
  // until the end of the test. It lets the same three loops drive both players.
  struct P {
    BackendClient* client;
    const char* id;
    const char* name;
    int elo;
  } players[] = {{a.get(), "device-a", "Ann#1", 1100}, {b.get(), "device-b", "Bob#2", 1200}};
  for (auto& p : players) {
    // No failure callback is given, so a failed login is simply not counted and shows up as
    // `Until` giving up after its 5 seconds.
    p.client->LoginWithCustomId(
        p.id, true, [&](const BackendLoginResult&) { ++logins; }, nullptr);
  }
  // Both clients are serviced in one step, so neither waits for the other to finish.
  auto step = [&] {
    a->Service();
    b->Service();
  };
  ASSERT_TRUE(world_.Until(step, [&] { return logins == 2; }));
  int writes = 0;
  for (auto& p : players) {
    p.client->UpdateUserTitleDisplayName(
        p.name, [&](const std::string&) { ++writes; }, nullptr);
    p.client->UpdatePlayerStatistics(
        {{"Elo", p.elo}}, [&] { ++writes; }, nullptr);
  }
  // Two players with two writes each make 4. The boards are asked for after that, since an earlier
  // read could miss a score or a name.
  ASSERT_TRUE(world_.Until(step, [&] { return writes == 4; }));
  std::vector<LeaderboardResult> boards;
  for (auto& p : players)
    p.client->GetLeaderboard(
        "Elo", 0, 100, std::nullopt, [&](const LeaderboardResult& r) { boards.push_back(r); },
        nullptr);
  ASSERT_TRUE(world_.Until(step, [&] { return boards.size() == 2; }));
  for (const auto& board : boards) {
    ASSERT_EQ(board.leaderboard.size(), 2u);
    // The board runs from the highest value down: Bob's 1200 comes first and Ann's 1100 second.
    // Both clients must get this same order, including the row of the other player.
    EXPECT_EQ(board.leaderboard[0].displayName, "Bob#2");
    EXPECT_EQ(board.leaderboard[1].statValue, 1100);
  }
}

// Keeps the parts of the notifications that the test compares and drops the rest. The chat client
// holds the listener by reference, so a recorder must be declared before its client.
struct ChatRecorder : ChatListener {
  std::vector<std::pair<std::string, std::string>> privates;
  std::vector<std::pair<std::string, int>> statuses;
  void OnPrivateMessage(const std::string& s, const std::string& m, const std::string&) override {
    privates.emplace_back(s, m);
  }
  void OnStatusUpdate(const std::string& u, int s, bool, const std::string&) override {
    statuses.emplace_back(u, s);
  }
};

// The chat clients start connecting while the back-end logins are still under way. Both use the
// credentials object that the login fills, so `step` has to service the back-end clients too, or
// the chat side would have no token to sign in with.
TEST_F(TcpEndToEnd, ChatPrivateMessageAndPresenceBetweenTwoUsers) {
  auto credsA = std::make_shared<ChatCredentials>(), credsB = std::make_shared<ChatCredentials>();
  auto backendA = Backend("100", credsA), backendB = Backend("200", credsB);
  backendA->LoginWithCustomId("secret-a", true, nullptr, nullptr);
  backendB->LoginWithCustomId("secret-b", true, nullptr, nullptr);
  ChatRecorder ra, rb;
  auto chat = [&](ChatRecorder& r, std::shared_ptr<ChatCredentials> creds) {
    ChatClientConfig config;
    config.openLink = world_.Opener(ServiceIds::Chat);
    config.credentials = std::move(creds);
    auto c = std::make_unique<ChatClient>(r, config);
    c->chatRegion = "asia";
    return c;
  };
  auto chatA = chat(ra, credsA), chatB = chat(rb, credsB);
  chatA->Connect("CHAT", "1.0", "100");
  chatB->Connect("CHAT", "1.0", "200");
  auto step = [&] {
    backendA->Service();
    backendB->Service();
    chatA->Service();
    // `chatB` is destroyed near the end while this step is still in use; the check lets the last
    // wait go on with the other three clients.
    if (chatB) chatB->Service();
  };
  ASSERT_TRUE(world_.Until(step, [&] { return chatA->CanChat() && chatB->CanChat(); }));
  // User 200 is already connected when the friend is added, so the first status must come without
  // any change on that side. It is 2 although the test has set none.
  chatA->AddFriends({"200"});
  ASSERT_TRUE(world_.Until(step, [&] { return !ra.statuses.empty(); }));
  EXPECT_EQ(ra.statuses.back().second, 2);
  chatB->SetOnlineStatus(5);
  chatB->SendPrivateMessage("100", R"({"msgType":"4"})");
  // The message and the status change travel as separate notifications. Waiting for both avoids
  // relying on which one arrives first.
  ASSERT_TRUE(
      world_.Until(step, [&] { return !ra.privates.empty() && ra.statuses.back().second == 5; }));
  EXPECT_EQ(ra.privates[0], (std::pair<std::string, std::string>{"200", R"({"msgType":"4"})"}));
  // Destroying the client without a disconnect call is the point here: the server has to notice
  // that the connection is gone and report status 0 to the friend.
  chatB.reset();
  ASSERT_TRUE(world_.Until(step, [&] { return ra.statuses.back().second == 0; }));
}

TEST_F(TcpEndToEnd, CloudDocumentLookupAndAvatarBetweenTwoDevices) {
  auto a = Cloud("a"), b = Cloud("b");
  std::string aUid, bUid;
  // A missing user gives "?" rather than an empty string, so the wait below ends at once and the
  // length check fails with a clear value instead of a time-out.
  a->SignInAnonymously(
      [&](TaskStatus, const CloudUser* u, const CloudErrorInfo*) { aUid = u ? u->uid : "?"; });
  b->SignInAnonymously(
      [&](TaskStatus, const CloudUser* u, const CloudErrorInfo*) { bUid = u ? u->uid : "?"; });
  auto step = [&] {
    a->Service();
    b->Service();
  };
  ASSERT_TRUE(world_.Until(step, [&] { return !aUid.empty() && !bUid.empty(); }));
  ASSERT_EQ(aUid.size(), 28u);

  const auto picture = world_.dir.Path() / "avatar_new.png";
  // The stream is a temporary, closed at the end of this statement, so all 122880 bytes are in the
  // file before the upload reads it.
  std::ofstream(picture, std::ios::binary) << std::string(120 * 1024, 'p');
  int done = 0;
  // The document is stored under the user's own id with three fields, one of them meant for the
  // owner's eyes. The second device must get back two of them.
  a->Documents().Set(
      "users", aUid,
      {{"NickName_", std::string("Ann")},
       {"UniqueID", std::string("55")},
       {"Token_", std::string("private")}},
      [&](TaskStatus s, const CloudErrorInfo*) { done += s == TaskStatus::Completed; });
  a->Storage().PutFile(
      picture.string(), aUid + "/avatar.png", nullptr,
      [&](TaskStatus s, const CloudErrorInfo*) { done += s == TaskStatus::Completed; });
  ASSERT_TRUE(world_.Until(step, [&] { return done == 2; }));

  std::vector<CloudDocument> found;
  bool queried = false;
  // The second device starts after both writes have been confirmed, and finds the document by a
  // field value rather than by its id. The callback copies the result because it receives a
  // reference.
  b->Documents().WhereEqualTo("users", "UniqueID", std::string("55"),
                              [&](TaskStatus, const std::vector<CloudDocument>& d, auto*) {
                                found = d;
                                queried = true;
                              });
  const auto opponent = world_.dir.Path() / "b" / "opponent.png";
  bool downloaded = false;
  b->Storage().GetFile(
      aUid + "/avatar.png", opponent.string(), nullptr,
      [&](TaskStatus s, const CloudErrorInfo*) { downloaded = s == TaskStatus::Completed; });
  ASSERT_TRUE(world_.Until(step, [&] { return queried && downloaded; }));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].fields.size(), 2u) << "only the nickname and the id of another user";
  EXPECT_EQ(std::filesystem::file_size(opponent), 120u * 1024);
}

TEST_F(TcpEndToEnd, APushSentOverHttpReachesTheOtherDeviceOverTcp) {
  auto ann = Cloud("ann");
  std::string token;
  std::vector<PushMessage> received;
  // Both subscriptions come before the permission request, so the token it brings cannot arrive
  // without a listener.
  ann->Messaging().SubscribeTokenReceived([&](const std::string& t) { token = t; });
  ann->Messaging().SubscribeMessageReceived([&](const PushMessage& m) { received.push_back(m); });
  ann->Messaging().RequestPermission(nullptr);
  ASSERT_TRUE(world_.Until([&] { ann->Service(); }, [&] { return !token.empty(); }));
  // The sender logs in to the back-end: its chat token vouches for its sends.
  auto creds = std::make_shared<ChatCredentials>();
  auto bob = Backend("300", creds);
  bob->LoginWithCustomId("secret-bob", true, nullptr, nullptr);
  // The login has no callbacks; the token turning up in the shared credentials is the sign that it
  // is done.
  ASSERT_TRUE(world_.Until([&] { bob->Service(); }, [&] { return !creds->Get("300").empty(); }));

  const std::string base = world_.info->PushBaseUrl();
  ASSERT_FALSE(base.empty());
  // Posts and waits for the reply on the test's thread. No client is serviced meanwhile, which
  // works because the server runs on its own thread. Managing a group is identified by the project
  // id, while sending a message needs the sender's id and chat token.
  auto post = [&](const std::string& path, const std::string& body, bool group) {
    testsupport::HttpRequest r;
    r.method = "POST";
    r.url = base + path;
    r.body = body;
    r.headers = {{"Content-Type", "application/json"},
                 {"Authorization", std::string("key=") + TcpServicesWorld::kServerKey}};
    if (group) r.headers.emplace_back("project_id", TcpServicesWorld::kSenderId);
    if (!group) {
      r.headers.emplace_back("sender_id", "300");
      r.headers.emplace_back("sender_token", creds->Get("300"));
    }
    return testsupport::HttpCall(r);
  };
  // The group has one member, Ann's device token. The reply carries the key that stands for the
  // group, and a reply without one becomes an empty string, caught by the assert that prints the
  // body.
  auto created = post("/fcm/notification",
                      nlohmann::json{{"operation", "create"},
                                     {"notification_key_name", "ann-uid"},
                                     {"registration_ids", {token}}}
                          .dump(),
                      true);
  const std::string key = nlohmann::json::parse(created.body).value("notification_key", "");
  ASSERT_FALSE(key.empty()) << created.body;
  auto sent =
      post("/fcm/send",
           nlohmann::json{{"to", key}, {"time_to_live", 30}, {"data", {{"msgType", "2"}}}}.dump(),
           false);
  // The text is compared exactly, so the order of the two counts matters. One success stands for
  // the single device in the group.
  EXPECT_EQ(sent.body, R"({"failure":0,"success":1})");
  ASSERT_TRUE(world_.Until([&] { ann->Service(); }, [&] { return !received.empty(); }));
  EXPECT_EQ(received[0].data.at("msgType"), "2");
  // The JSON body names no sender. The 300 seen here was sent in the request headers, next to the
  // token from Bob's login.
  EXPECT_EQ(received[0].from, "300") << "the sender the back-end vouched for";
}

}  // namespace
}  // namespace hosted

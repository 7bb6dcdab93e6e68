/*
 * Tests the chat service and its client together with the back-end service, because a chat
 * connection needs the token that a back-end login issued for the same user id. The usual path is
 * Login(), which leaves the token in a device's credentials, then Online(), which connects a chat
 * client with them. A Recorder keeps what its client reports, and reports arrive when Service()
 * runs on that client, so tests act on one client and service the receivers before looking. Time
 * stands still unless a test advances the shared clock.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../InProcessServices.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/backend/BackendService.h"
#include "hosted/chat/ChatClient.h"
#include "hosted/chat/ChatService.h"

namespace hosted {
namespace {

// Keeps the callbacks in order of arrival. channelBatches and channelSenders grow by one entry per
// OnGetMessages call, so equal indexes belong to the same batch.
struct Recorder : ChatListener {
  std::vector<ChatState> states;
  int connected = 0, disconnected = 0;
  struct Private {
    std::string sender, message;
  };
  std::vector<Private> privates;
  std::vector<std::pair<std::string, std::vector<std::string>>> channelBatches;
  std::vector<std::vector<std::string>> channelSenders;
  std::vector<std::pair<std::string, int>> statuses;
  // Lets a test act from inside the callback, for example to reconnect there; left empty, it does
  // nothing.
  std::function<void()> onDisconnected;

  void OnChatStateChange(ChatState s) override { states.push_back(s); }
  void OnConnected() override { ++connected; }
  void OnDisconnected() override {
    ++disconnected;
    if (onDisconnected) onDisconnected();
  }
  void OnPrivateMessage(const std::string& sender, const std::string& message,
                        const std::string&) override {
    privates.push_back({sender, message});
  }
  void OnGetMessages(const std::string& channel, const std::vector<std::string>& senders,
                     const std::vector<std::string>& messages) override {
    channelBatches.push_back({channel, messages});
    channelSenders.push_back(senders);
  }
  void OnStatusUpdate(const std::string& user, int status, bool, const std::string&) override {
    statuses.push_back({user, status});
  }
};

class ChatTest : public testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_shared<BackendService>(BackendServiceConfig{}, clock_);
    ChatServiceConfig config;
    config.appId = "chat-app";
    // Ties chat to the back end: the chat service hands over user id and token, and the back end
    // decides whether they belong together.
    config.verifyToken = [this](const std::string& user, const std::string& token) {
      return backend_->VerifyChatToken(user, token);
    };
    chat_ = std::make_shared<ChatService>(config);
    services_.Add(ServiceIds::Backend, backend_);
    services_.Add(ServiceIds::Chat, chat_);
  }

  // One player's device: the back-end login that issues the chat token, then chat clients.
  struct Device {
    std::shared_ptr<ChatCredentials> credentials = std::make_shared<ChatCredentials>();
    std::unique_ptr<BackendClient> backend;
  };
  // The custom id is derived from the chat user id, so each user gets an account of its own. The
  // credentials are shared by pointer, so chat clients made from the device see the token this
  // login stores.
  Device Login(const std::string& chatUserId) {
    Device d;
    BackendClientConfig config;
    config.chatUserId = chatUserId;
    config.chatCredentials = d.credentials;
    config.openLink = [this] { return services_.Connect(ServiceIds::Backend); };
    d.backend = std::make_unique<BackendClient>(config);
    d.backend->LoginWithCustomId("secret-" + chatUserId, true, nullptr, nullptr);
    d.backend->Service();
    return d;
  }

  std::unique_ptr<ChatClient> Chat(Recorder& listener,
                                   std::shared_ptr<ChatCredentials> credentials) {
    ChatClientConfig config;
    config.openLink = [this] { return services_.Connect(ServiceIds::Chat); };
    config.credentials = std::move(credentials);
    config.nowMs = [this] { return clock_->NowMs(); };
    // Measured on the manual clock, so a wait runs out only when a test advances it.
    config.tokenWaitMs = 1000;
    auto client = std::make_unique<ChatClient>(listener, config);
    // Status lookups name the region too, so the StatusOf calls below have to use the same one.
    client->chatRegion = "asia";
    return client;
  }

  std::unique_ptr<ChatClient> Online(Recorder& listener, const Device& device,
                                     const std::string& userId) {
    auto client = Chat(listener, device.credentials);
    EXPECT_TRUE(client->Connect("chat-app", "1.0", userId));
    // One Service() is enough to finish connecting because the token is already in the device's
    // credentials.
    client->Service();
    EXPECT_TRUE(client->CanChat()) << userId;
    return client;
  }

  InProcessServices services_;
  std::shared_ptr<ManualServiceClock> clock_ = services_.utc;
  std::shared_ptr<BackendService> backend_;
  std::shared_ptr<ChatService> chat_;
};

TEST_F(ChatTest, ConnectingNeedsTheTokenTheBackendIssuedToThatUser) {
  Device a = Login("100");
  Recorder listener;
  auto client = Chat(listener, a.credentials);
  ASSERT_TRUE(client->Connect("chat-app", "1.0", "100"));
  EXPECT_FALSE(client->CanChat());
  EXPECT_TRUE(listener.states.empty()) << "notifications wait for Service()";
  client->Service();
  EXPECT_EQ(listener.states, (std::vector{ChatState::Connecting, ChatState::Connected}));
  EXPECT_EQ(listener.connected, 1);
  EXPECT_TRUE(client->CanChat());

  struct Case {
    const char* name;
    std::string appId, userId;
    std::shared_ptr<ChatCredentials> credentials;
    ChatDisconnectCause cause;
  };
  auto forged = std::make_shared<ChatCredentials>();
  forged->Set("100", "not-the-token");
  auto stolen = std::make_shared<ChatCredentials>();
  stolen->Set("200", a.credentials->Get("100"));  // user 100's token, claimed for user 200
  // The last row carries a valid token, so the application id alone decides its cause.
  Case cases[] = {
      {"forged token", "chat-app", "100", forged, ChatDisconnectCause::InvalidAuthentication},
      {"another user's token", "chat-app", "200", stolen,
       ChatDisconnectCause::InvalidAuthentication},
      {"wrong application", "other-app", "100", a.credentials,
       ChatDisconnectCause::InvalidApplication},
  };
  for (const auto& c : cases) {
    Recorder r;
    auto bad = Chat(r, c.credentials);
    bad->Connect(c.appId, "1.0", c.userId);
    bad->Service();
    EXPECT_EQ(bad->State(), ChatState::Disconnected) << c.name;
    EXPECT_EQ(bad->DisconnectedCause(), c.cause) << c.name;
    EXPECT_EQ(r.disconnected, 1) << c.name;
    EXPECT_FALSE(bad->SendPrivateMessage("100", "hi")) << c.name;
  }
  // The refused attempt to connect as user 200 must not make that user appear online.
  EXPECT_EQ(chat_->StatusOf("chat-app", "asia", "200"), 0);
}

TEST_F(ChatTest, WaitsForTheTokenThenGivesUp) {
  Recorder early, late;
  auto credentials = std::make_shared<ChatCredentials>();
  auto waiting = Chat(early, credentials);
  waiting->Connect("chat-app", "1.0", "100");
  waiting->Service();
  // A missing token is not an error yet; the client stays in Connecting until the token arrives or
  // tokenWaitMs has passed.
  EXPECT_EQ(waiting->State(), ChatState::Connecting);

  // The back-end login lands while the client waits: it connects in the next Service().
  BackendClientConfig config;
  config.chatUserId = "100";
  // The same object the chat client is waiting on, which is how the token reaches it.
  config.chatCredentials = credentials;
  config.openLink = [this] { return services_.Connect(ServiceIds::Backend); };
  BackendClient backend(config);
  backend.LoginWithCustomId("secret", true, nullptr, nullptr);
  backend.Service();
  waiting->Service();
  EXPECT_TRUE(waiting->CanChat());

  auto never = Chat(late, std::make_shared<ChatCredentials>());
  never->Connect("chat-app", "1.0", "300");
  never->Service();
  // Exactly tokenWaitMs, so the client gives up when the limit is reached and not only after it.
  clock_->AdvanceMs(1000);
  never->Service();
  EXPECT_EQ(never->State(), ChatState::Disconnected);
  EXPECT_EQ(never->DisconnectedCause(), ChatDisconnectCause::InvalidAuthentication);
}

TEST_F(ChatTest, PrivateMessagesReachEveryConnectionOfTargetAndSender) {
  Device a = Login("100"), b = Login("200");
  Recorder a1, a2, b1;
  auto ca1 = Online(a1, a, "100");
  auto ca2 = Online(a2, a, "100");  // a second connection under the same user id
  auto cb1 = Online(b1, b, "200");

  // Sent once, yet three recorders get one copy each: both connections of user 100 and the
  // sender's own.
  ASSERT_TRUE(cb1->SendPrivateMessage("100", R"({"msgType":"0"})"));
  for (auto* c : {ca1.get(), ca2.get(), cb1.get()}) c->Service();
  for (Recorder* r : {&a1, &a2, &b1}) {
    ASSERT_EQ(r->privates.size(), 1u);
    EXPECT_EQ(r->privates[0].sender, "200") << "the sender is the authenticated id";
    EXPECT_EQ(r->privates[0].message, R"({"msgType":"0"})");
  }

  // No store-and-forward: a message to a user who is offline is gone.
  ASSERT_TRUE(cb1->SendPrivateMessage("300", "lost"));
  cb1->Service();
  Device c = Login("300");
  Recorder c1;
  auto cc1 = Online(c1, c, "300");
  cc1->Service();
  EXPECT_TRUE(c1.privates.empty());
}

TEST_F(ChatTest, ChannelsReachEverySubscriberBatchedPerServiceWithoutHistory) {
  Device a = Login("100"), b = Login("200"), c = Login("300");
  Recorder ra, rb, rc;
  auto ca = Online(ra, a, "100");
  auto cb = Online(rb, b, "200");
  ca->Subscribe({"PublicRoom1"});
  cb->Subscribe({"PublicRoom1", "Public"});
  ca->PublishMessage("PublicRoom1", "one");
  cb->PublishMessage("PublicRoom1", "two");
  cb->PublishMessage("Public", "elsewhere");
  // Both clients published before any servicing, so the two PublicRoom1 messages arrive as one
  // batch, in the order they were published.
  ca->Service();
  cb->Service();
  ASSERT_EQ(ra.channelBatches.size(), 1u) << "the sender receives its own message too";
  EXPECT_EQ(ra.channelBatches[0].first, "PublicRoom1");
  EXPECT_EQ(ra.channelBatches[0].second, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ra.channelSenders[0], (std::vector<std::string>{"100", "200"}));
  // Batches are split by channel: one for PublicRoom1 and one for Public.
  ASSERT_EQ(rb.channelBatches.size(), 2u);

  auto cc = Online(rc, c, "300");
  cc->Subscribe({"PublicRoom1"});
  cc->Service();
  EXPECT_TRUE(rc.channelBatches.empty()) << "channels keep no history";
}

TEST_F(ChatTest, PresenceFollowsConnectionsAndIsReportedToWatchers) {
  Device a = Login("100"), b = Login("200");
  Recorder ra, rb1, rb2;
  auto ca = Online(ra, a, "100");
  ca->AddFriends({"200"});
  ca->Service();
  ASSERT_EQ(ra.statuses.size(), 1u) << "the current status comes at once";
  EXPECT_EQ(ra.statuses.back(), (std::pair<std::string, int>{"200", 0}));

  auto cb1 = Online(rb1, b, "200");
  ca->Service();
  // Connecting alone gives status 2; SetOnlineStatus has not been called yet.
  EXPECT_EQ(ra.statuses.back().second, 2);
  cb1->SetOnlineStatus(5);
  ca->Service();
  EXPECT_EQ(ra.statuses.back().second, 5);

  // Connects after the status became 5, and the first connection then leaves. The status stays 5
  // instead of returning to 2, so it belongs to the user and not to a single connection.
  auto cb2 = Online(rb2, b, "200");
  cb1->Disconnect();
  cb1->Service();
  ca->Service();
  EXPECT_EQ(ra.statuses.back().second, 5) << "online while any connection is up";
  EXPECT_EQ(chat_->StatusOf("chat-app", "asia", "200"), 5);
  // Destroying a client closes its connection without a call to Disconnect(), and as this was the
  // user's last one, the status drops to 0.
  cb2.reset();
  ca->Service();
  EXPECT_EQ(ra.statuses.back().second, 0);
  // The reports are 0, 2, 5 and 0. The second connection's arrival and the first one's departure
  // left the status at 5, so neither was reported.
  EXPECT_EQ(ra.statuses.size(), 4u);
}

TEST_F(ChatTest, PayloadsOver4KiBAreRefusedByClientAndService) {
  Device a = Login("100");
  Recorder ra;
  auto ca = Online(ra, a, "100");
  // The longest accepted payload and one byte more.
  const std::string limit(4096, 'x'), over(4097, 'x');
  EXPECT_TRUE(ca->SendPrivateMessage("100", limit));
  EXPECT_FALSE(ca->SendPrivateMessage("100", over));
  EXPECT_FALSE(ca->PublishMessage("Public", over));

  // A client that skips the check is refused by the service.
  RpcClient raw(services_.Connect(ServiceIds::Chat));
  // Connects with a valid token, so the refusal below is about size and not authentication.
  raw.Call("connect",
           {{"appId", "chat-app"},
            {"region", "asia"},
            {"userId", "100"},
            {"token", a.credentials->Get("100")}},
           nullptr);
  std::optional<ServiceError> refused;
  raw.Call("private", {{"to", "100"}, {"message", over}},
           [&](const Message&, const ServiceError* e) {
             if (e) refused = *e;
           });
  raw.Pump();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, ErrorCode::PayloadTooLarge);
  // This client is user 100 as well, so an oversized message passed on by the service would show
  // up here as a second entry.
  ca->Service();
  ASSERT_EQ(ra.privates.size(), 1u);
  EXPECT_EQ(ra.privates[0].message.size(), 4096u);
}

TEST_F(ChatTest, DisconnectAndLostConnectionEndInDisconnectedAndMayReconnect) {
  Device a = Login("100");
  Recorder ra;
  auto ca = Online(ra, a, "100");
  // Drops the states recorded while Online() connected, so the comparison below covers only what
  // follows the disconnect.
  ra.states.clear();
  ChatDisconnectCause seen = ChatDisconnectCause::None;
  // Runs inside Service(). The cause is read before Connect() starts a new attempt, and the call
  // itself checks that the client can be used again from its own callback.
  ra.onDisconnected = [&] {
    seen = ca->DisconnectedCause();
    EXPECT_TRUE(ca->Connect("chat-app", "1.0", "100"));
  };
  ca->Disconnect();
  EXPECT_FALSE(ca->CanChat());
  ca->Service();
  // Connecting already appears because the callback reconnected during this Service(); being
  // connected takes the next one.
  EXPECT_EQ(ra.states, (std::vector{ChatState::Disconnecting, ChatState::Disconnected,
                                    ChatState::Connecting}));
  EXPECT_EQ(seen, ChatDisconnectCause::DisconnectByClientLogic);
  ca->Service();
  EXPECT_TRUE(ca->CanChat()) << "reconnecting from inside OnDisconnected works";

  // With the hook still set, the client would reconnect at once and not stay in Disconnected for
  // the checks below.
  ra.onDisconnected = nullptr;
  services_.transport->DropAllLinks();
  ca->Service();
  EXPECT_EQ(ca->State(), ChatState::Disconnected);
  EXPECT_EQ(ca->DisconnectedCause(), ChatDisconnectCause::ConnectionLost);
}

}  // namespace
}  // namespace hosted

// The chat connection both chat owners of the game share: reconnection, what is lost while the
// connection is down, what a new connection restores, and what reaches the owner once it quits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cloud/ChatConnection.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/backend/BackendService.h"
#include "hosted/chat/ChatClient.h"
#include "hosted/chat/ChatService.h"
#include "tests/cloud/ChatPeers.h"
#include "tests/core/CoreFixture.h"
#include "tests/hosted/InProcessServices.h"

namespace {

constexpr const char* kApp = "chat-app";
constexpr const char* kTag = "[Owner]";

// What the owner of a connection was told, in order.
struct Owner : hosted::ChatListener {
  int connected = 0;
  int disconnected = 0;
  std::vector<std::pair<std::string, std::string>> privates;  // sender, text
  std::vector<std::pair<std::string, std::string>> channel;   // channel, text
  std::vector<std::pair<std::string, int>> statuses;          // user, status
  std::vector<std::string> subscribed;
  std::vector<std::string> unsubscribed;

  void OnConnected() override { ++connected; }
  void OnDisconnected() override { ++disconnected; }
  void OnPrivateMessage(const std::string& sender, const std::string& text,
                        const std::string&) override {
    privates.emplace_back(sender, text);
  }
  void OnGetMessages(const std::string& name, const std::vector<std::string>&,
                     const std::vector<std::string>& texts) override {
    // Stores one pair per text, so messages that arrive in one batch compare equal to the same
    // messages arriving singly.
    for (const std::string& text : texts) channel.emplace_back(name, text);
  }
  void OnStatusUpdate(const std::string& user, int status, bool, const std::string&) override {
    statuses.emplace_back(user, status);
  }
  void OnSubscribed(const std::vector<std::string>& names, const std::vector<bool>&) override {
    subscribed.insert(subscribed.end(), names.begin(), names.end());
  }
  void OnUnsubscribed(const std::vector<std::string>& names) override {
    unsubscribed.insert(unsubscribed.end(), names.begin(), names.end());
  }
};

// Another player on the same services, with a plain client of its own.
using Peer = chattest::ChatPeer;

// Sets up one ChatConnection for the local player, already connected to in-process back-end and
// chat services, with an Owner that records its callbacks. Each test then breaks, changes or ends
// that connection and compares the record.
class ChatConnectionTest : public coretest::CoreTest {
 protected:
  // The order matters: both services are registered before the login that uses them, the login
  // fills the credentials, and the settings are put on the engine before Connect is called with
  // it.
  void SetUp() override {
    backend_ =
        std::make_shared<hosted::BackendService>(hosted::BackendServiceConfig{}, services_.utc);
    hosted::ChatServiceConfig config;
    config.appId = kApp;
    // The chat service asks the back-end about each token, so a made-up token is refused. The test
    // of the waits relies on this to make its attempts fail.
    config.verifyToken = [this](const std::string& user, const std::string& token) {
      return backend_->VerifyChatToken(user, token);
    };
    chatService_ = std::make_shared<hosted::ChatService>(config);
    services_.Add(hosted::ServiceIds::Backend, backend_);
    services_.Add(hosted::ServiceIds::Chat, chatService_);

    me_ = std::to_string(PlayerData::UniqueId());
    myBackend_ = Login(me_, myCredentials_);
    auto settings = std::make_shared<ChatConnectionSettings>();
    settings->openLink = [this] { return services_.Connect(hosted::ServiceIds::Chat); };
    // The settings share the credentials object instead of copying its contents, so a test can
    // spoil or renew the token later without setting new settings.
    settings->credentials = myCredentials_;
    settings->appId = kApp;
    settings->appVersion = "1.0";
    settings->tokenWaitMs = 1000;
    Engine().SetService<ChatConnectionSettings>(settings);

    connection_ = std::make_unique<ChatConnection>(
        owner_, ChatConnection::Options{kTag, {2, 5}, {"First", "Second"}});
    ASSERT_NE(connection_->Connect(Engine()), nullptr);
    Step(2);
    ASSERT_TRUE(connection_->CanChat());
  }

  void TearDown() override {
    // The clients go before the services they are linked to.
    connection_.reset();
    peers_.clear();
    myBackend_.reset();
  }

  std::unique_ptr<hosted::BackendClient> Login(const std::string& id,
                                               std::shared_ptr<hosted::ChatCredentials> creds) {
    return chattest::LoginForChat(services_, id, std::move(creds));
  }

  // The vector holds pointers, so the returned reference stays valid when more peers are added.
  // The peer's address must not change either, because its chat client was given the peer as
  // listener.
  Peer& AddPeer(const std::string& id) {
    auto peer = std::make_unique<Peer>();
    peer->Join(services_, id, kApp);
    peers_.push_back(std::move(peer));
    return *peers_.back();
  }

  // Frames of the owner: the engine steps, the connection services its client, the peers
  // theirs.
  void Step(int frames = 1, double dt = 0.1) {
    for (int i = 0; i < frames; ++i) {
      // With the default step of 0.1 seconds, Step(15) is 1.5 seconds of engine time, enough for
      // the first reconnection wait of one second and the connecting itself.
      Frame(dt);
      if (connection_) connection_->Update(Engine());
      for (auto& peer : peers_) peer->chat->Service();
    }
  }

  // The connection drops as a lost link would, and the drop is seen.
  void LoseConnection() {
    // Only the owner's client is cut off. The service and the peers stay up, so a peer can still
    // send while the owner is away.
    connection_->client()->Disconnect(hosted::ChatDisconnectCause::ConnectionLost);
    Step(1);
    ASSERT_FALSE(connection_->CanChat());
  }

  // Asks the service and not the client, so the result is the status the service holds for the
  // player. The region is the one the peers connect with.
  int MyStatus() { return chatService_->StatusOf(kApp, "asia", me_); }

  hosted::InProcessServices services_;
  std::shared_ptr<hosted::BackendService> backend_;
  std::shared_ptr<hosted::ChatService> chatService_;
  std::string me_;
  std::shared_ptr<hosted::ChatCredentials> myCredentials_ =
      std::make_shared<hosted::ChatCredentials>();
  std::unique_ptr<hosted::BackendClient> myBackend_;
  std::vector<std::unique_ptr<Peer>> peers_;
  // Declared before the connection that reports to it, so that on destruction the connection goes
  // first.
  Owner owner_;
  std::unique_ptr<ChatConnection> connection_;
};

TEST_F(ChatConnectionTest, EveryConnectionRestoresTheStatusTheChannelsAndTheWatchedUsers) {
  Peer& ann = AddPeer("41");
  // The same user is named twice on purpose: the watched list must hold the id once.
  connection_->Watch({"41", "41"});
  Step(2);
  EXPECT_EQ(connection_->watched(), (std::vector<std::string>{"41"}));
  EXPECT_EQ(owner_.connected, 1);
  EXPECT_EQ(MyStatus(), 5) << "the last of the statuses, set in order";
  EXPECT_EQ(owner_.subscribed, (std::vector<std::string>{"First", "Second"}));

  hosted::ChatClient* client = connection_->client();
  LoseConnection();
  EXPECT_EQ(owner_.disconnected, 1);
  Step(15);  // the first wait is one second
  ASSERT_TRUE(connection_->CanChat());
  EXPECT_EQ(connection_->client(), client) << "the one client is reused";
  EXPECT_EQ(owner_.connected, 2);
  EXPECT_EQ(MyStatus(), 5);

  // The new connection hears both channels and the watched user's status again.
  owner_.statuses.clear();
  // The peer's own connection was not touched, so whatever the owner hears now depends on what its
  // new connection subscribed and watched again.
  ann.chat->PublishMessage("First", "one");
  ann.chat->PublishMessage("Second", "two");
  ann.chat->SetOnlineStatus(3);
  Step(2);
  EXPECT_EQ(owner_.channel, (std::vector<std::pair<std::string, std::string>>{{"First", "one"},
                                                                              {"Second", "two"}}));
  EXPECT_EQ(owner_.statuses, (std::vector<std::pair<std::string, int>>{{"41", 3}}));
}

// The peer sends one private and one channel message while the owner is offline, and neither may
// turn up after the reconnection. The last message proves that delivery works again, so the empty
// lists are not the result of a dead connection.
TEST_F(ChatConnectionTest, WhatIsSentWhileTheConnectionIsDownIsLostNotDeliveredLater) {
  Peer& ann = AddPeer("41");
  LoseConnection();
  EXPECT_FALSE(connection_->CanChat());
  ann.chat->SendPrivateMessage(me_, "while away");
  ann.chat->PublishMessage("First", "while away");
  Step(15);
  ASSERT_TRUE(connection_->CanChat());
  EXPECT_TRUE(owner_.privates.empty());
  EXPECT_TRUE(owner_.channel.empty());

  ann.chat->SendPrivateMessage(me_, "back");
  Step(2);
  EXPECT_EQ(owner_.privates, (std::vector<std::pair<std::string, std::string>>{{"41", "back"}}));
}

TEST_F(ChatConnectionTest, AttemptsAskedForDuringTheWaitStartOnceWhenItIsOver) {
  myCredentials_->Set(me_, "expired");  // every attempt now fails
  engine::LogCapture log;
  LoseConnection();
  // Asked for again and again while the connection is down: one attempt per wait, waits of 1,
  // 2 and 4 seconds from each failure.
  std::vector<double> attempts;
  const double start = Engine().Time().unscaledTime();
  for (int i = 0; i < 100; ++i) {
    // The count is taken before both Connect and the frame, since the connection's Update can
    // start an attempt as well.
    const size_t before = log.Count("[Owner] Connect Chat...");
    EXPECT_EQ(connection_->Connect(Engine()) != nullptr,
              log.Count("[Owner] Connect Chat...") > before);
    Step(1);
    // Compared again after the frame, so an attempt is noted whichever call began it. The time
    // noted is that at the end of the frame, counted from the loss.
    if (log.Count("[Owner] Connect Chat...") > before)
      attempts.push_back(Engine().Time().unscaledTime() - start);
  }
  // The hundred frames last ten seconds. Attempts fall at about 1, 3 and 7 seconds, and a further
  // wait of four seconds or more would end after the loop.
  ASSERT_EQ(attempts.size(), 3u);
  // Each wait runs from the failure of the attempt before (a frame or two after it started).
  const double waits[] = {1, 2, 4};
  double previous = 0;
  for (size_t i = 0; i < attempts.size(); ++i) {
    // The margins allow for whole frames and for the time until a failure is noticed. For the
    // second attempt, with a wait of 2, the gap may be 1.95 to 2.35 seconds.
    EXPECT_GE(attempts[i] - previous, waits[i] - 0.05) << "attempt " << i;
    EXPECT_LE(attempts[i] - previous, waits[i] + 0.35) << "attempt " << i;
    previous = attempts[i];
  }

  // Connected again, the next loss waits the first wait only.
  myCredentials_->Set(me_, "");
  // The new login puts a valid token into the shared credentials. The ten seconds of frames that
  // follow outlast what is left of the wait after the third failure, even if that wait is eight
  // seconds.
  myBackend_ = Login(me_, myCredentials_);
  Step(100);
  ASSERT_TRUE(connection_->CanChat());
  LoseConnection();
  const double lost = Engine().Time().unscaledTime();
  for (int i = 0; i < 30 && !connection_->CanChat(); ++i) Step(1);
  EXPECT_TRUE(connection_->CanChat());
  // About one second shows that the successful connection started the waits over; carrying on from
  // the earlier failures would take more than four.
  EXPECT_GE(Engine().Time().unscaledTime() - lost, 0.95);
  EXPECT_LE(Engine().Time().unscaledTime() - lost, 1.45);
}

// Unsubscribing on the client affects the present connection, while SetChannels decides what the
// next one subscribes. Second is heard before the loss and silent after it, because the new list
// holds Third alone.
TEST_F(ChatConnectionTest, AnUnsubscribedChannelIsSilentUntilTheNextConnection) {
  Peer& ann = AddPeer("41");
  connection_->client()->Unsubscribe({"First"});
  Step(2);
  EXPECT_EQ(owner_.unsubscribed, (std::vector<std::string>{"First"}));
  ann.chat->PublishMessage("First", "unheard");
  ann.chat->PublishMessage("Second", "heard");
  Step(2);
  EXPECT_EQ(owner_.channel,
            (std::vector<std::pair<std::string, std::string>>{{"Second", "heard"}}));

  // A new connection subscribes the owner's channels as they are now.
  connection_->SetChannels({"Third"});
  LoseConnection();
  Step(15);
  ASSERT_TRUE(connection_->CanChat());
  owner_.channel.clear();
  // Each channel gets its own name as text, so the recorded pair tells which message came through.
  for (const char* name : {"First", "Second", "Third"}) ann.chat->PublishMessage(name, name);
  Step(2);
  EXPECT_EQ(owner_.channel, (std::vector<std::pair<std::string, std::string>>{{"Third", "Third"}}));
}

TEST_F(ChatConnectionTest, AfterQuitOrCloseNothingReconnectsAndNothingReachesTheOwner) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "quit");
    // The first round uses the connection from SetUp. The second finds it quit and has to build a
    // new one, as a connection that has quit does not connect again.
    if (!connection_->CanChat()) {
      connection_ = std::make_unique<ChatConnection>(
          owner_, ChatConnection::Options{kTag, {2, 5}, {"First", "Second"}});
      connection_->Connect(Engine());
      Step(2);
      ASSERT_TRUE(connection_->CanChat());
    }
    // Peers of an earlier round stay logged in until TearDown, so each round takes a new id.
    Peer& ann = AddPeer(close ? "52" : "51");
    // Clears the record in place. The connection goes on reporting to the same object, so the
    // counts below cover just what happens from here on.
    owner_ = Owner{};
    engine::LogCapture log;
    if (close)
      connection_->Close();
    else
      connection_->Quit();
    Step(2);
    EXPECT_FALSE(connection_->CanChat());
    // Quit keeps the client object and Close drops it, so the pointer is null in the closing round
    // alone.
    EXPECT_EQ(connection_->client() == nullptr, close);
    ann.chat->SendPrivateMessage(me_, "late");
    EXPECT_EQ(connection_->Connect(Engine()), nullptr);
    // At 0.1 seconds a frame this is 40 seconds, in which a reconnection still pending would have
    // logged its attempt.
    Step(400);  // longer than the longest wait
    EXPECT_EQ(log.Count("[Owner] Connect Chat..."), 0u);
    EXPECT_TRUE(owner_.privates.empty());
    EXPECT_EQ(owner_.connected, 0);
    EXPECT_EQ(MyStatus(), 0) << "the service sees the player offline";
  }
}

// ReadRecord yields the parsed record together with the type its msgType stands for, here "6" for
// AcceptFriend. It yields nothing for an empty text, plain text, a JSON array, or a well-formed
// record whose type number is unknown.
TEST(ChatRecord, OnlyARecordWithAKnownTypeIsRead) {
  Data data;
  data.msgType = "6";
  data.userId = "41";
  const auto record = ChatConnection::ReadRecord(data.ToJson());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->first.userId, "41");
  EXPECT_EQ(record->second, CloudMsgEnums::Type::AcceptFriend);
  data.msgType = "10";  // no such type
  for (const std::string& text :
       {std::string(), std::string("plain text"), std::string("[1,2]"), data.ToJson()})
    EXPECT_FALSE(ChatConnection::ReadRecord(text)) << text;
}

}  // namespace

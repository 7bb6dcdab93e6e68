#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cloud/BackendController.h"
#include "cloud/Data.h"
#include "cloud/NetworkControllerChat.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "friends/FriendController.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/backend/BackendService.h"
#include "hosted/chat/ChatClient.h"
#include "hosted/chat/ChatService.h"
#include "services/HostedServices.h"
#include "tests/core/CoreFixture.h"
#include "tests/hosted/InProcessServices.h"

namespace friendtest {

// Another player's device, reduced to what the friend service meets of it: a back-end account
// whose display name is its identity, and a chat connection that sends records as another
// game would (or forged ones) and keeps what it receives.
struct Peer : hosted::ChatListener {
  std::string id;
  std::string nickName;
  std::shared_ptr<hosted::ChatCredentials> credentials =
      std::make_shared<hosted::ChatCredentials>();
  std::unique_ptr<hosted::BackendClient> backend;
  std::unique_ptr<hosted::ChatClient> chat;
  std::vector<std::pair<std::string, Data>> received;          // chat sender, record
  std::vector<std::pair<std::string, std::string>> published;  // channel, text

  std::string Identity() const { return nickName + "#" + id; }
  void OnPrivateMessage(const std::string& sender, const std::string& message,
                        const std::string&) override {
    if (sender == id) return;  // the service's copy of what this peer sent
    if (auto data = Data::FromJson(message)) received.push_back({sender, *data});
  }
  void OnGetMessages(const std::string& channel, const std::vector<std::string>&,
                     const std::vector<std::string>& messages) override {
    for (const auto& m : messages) published.push_back({channel, m});
  }
  // The records of one type this peer received.
  std::vector<Data> Of(CloudMsgEnums::Type type) const {
    std::vector<Data> out;
    for (const auto& [sender, data] : received)
      if (data.msgType == std::to_string(static_cast<int>(type))) out.push_back(data);
    return out;
  }
};

// The player's game (one engine with the back-end client and the friend service) and remote
// players, on in-process back-end and chat services.
class FriendWorld : public coretest::CoreTest {
 protected:
  static constexpr const char* kTitleId = "ARENA-TITLE";
  static constexpr const char* kChatApp = "chat-app";
  static constexpr double kFrame = 0.1;

  void SetUp() override {
    engine::Log::SetEnabled(std::getenv("ARENA_TEST_LOG") != nullptr);
    hosted::BackendServiceConfig config;
    config.titleId = kTitleId;
    backend_ = std::make_shared<hosted::BackendService>(config, services_.utc);
    hosted::ChatServiceConfig chat;
    chat.appId = kChatApp;
    chat.verifyToken = [this](const std::string& user, const std::string& token) {
      return backend_->VerifyChatToken(user, token);
    };
    services_.Add(hosted::ServiceIds::Backend, backend_);
    services_.Add(hosted::ServiceIds::Chat, std::make_shared<hosted::ChatService>(chat));

    PlayerData::SaveNickName("Me");
    HostedServicesSettings settings;
    settings.openLink = [this](std::uint16_t id) { return services_.Connect(id); };
    settings.backendTitleId = kTitleId;
    settings.probeUrl = "none://probe";
    HostedServices::Configure(settings);
    auto chatSettings = std::make_shared<ChatConnectionSettings>();
    chatSettings->openLink = [this] { return services_.Connect(hosted::ServiceIds::Chat); };
    chatSettings->credentials = HostedServices::ChatCredentials();
    chatSettings->appId = kChatApp;
    chatSettings->appVersion = "1.0";
    chatSettings->tokenWaitMs = 1000;
    Engine().SetService<ChatConnectionSettings>(chatSettings);
    myId = std::to_string(PlayerData::UniqueId());
  }

  void TearDown() override {
    // The clients go before the services they are linked to.
    for (auto* name : {FriendController::kObjectName, BackendController::kObjectName}) {
      if (engine::GameObject* o = Engine().FindObject(name, true)) Engine().DestroyImmediate(o);
    }
    peers_.clear();
    engine::Log::SetEnabled(true);
  }

  // Starts the back-end client and the friend service, as the start menu does, and waits until
  // both the back-end and the friend chat are up and the first loads are in.
  FriendController& StartService() {
    BackendController::Instance();
    FriendController& service = FriendController::Instance();
    EXPECT_TRUE(Until([&] {
      return service.chatClient() && service.chatClient()->CanChat() &&
             service.IsBackendDataReady(BackendDataReadyEnum::Friend) &&
             service.IsBackendDataReady(BackendDataReadyEnum::OtherInvitation) &&
             service.IsBackendDataReady(BackendDataReadyEnum::MyInvitation) &&
             service.IsBackendDataReady(BackendDataReadyEnum::Search);
    }));
    return service;
  }

  std::unique_ptr<hosted::BackendClient> Login(const std::string& id,
                                               std::shared_ptr<hosted::ChatCredentials> creds) {
    hosted::BackendClientConfig config;
    config.titleId = kTitleId;
    config.chatUserId = id;
    config.chatCredentials = std::move(creds);
    config.openLink = [this] { return services_.Connect(hosted::ServiceIds::Backend); };
    auto client = std::make_unique<hosted::BackendClient>(config);
    client->LoginWithCustomId("device-" + id, true, nullptr, nullptr);
    client->Service();
    return client;
  }

  // A remote player, logged in with its identity as display name and connected to the chat.
  Peer& AddPeer(const std::string& id, const std::string& nickName = "") {
    auto peer = std::make_unique<Peer>();
    peer->id = id;
    peer->nickName = nickName.empty() ? "Peer" + id : nickName;
    peer->backend = Login(id, peer->credentials);
    bool named = false;
    peer->backend->UpdateUserTitleDisplayName(
        peer->Identity(), [&](const std::string&) { named = true; },
        [](const hosted::BackendErrorInfo& e) { ADD_FAILURE() << e.ErrorReport(); });
    peer->backend->Service();
    EXPECT_TRUE(named);
    hosted::ChatClientConfig config;
    config.openLink = [this] { return services_.Connect(hosted::ServiceIds::Chat); };
    config.credentials = peer->credentials;
    config.tokenWaitMs = 1000;
    peer->chat = std::make_unique<hosted::ChatClient>(*peer, config);
    peer->chat->chatRegion = "asia";
    EXPECT_TRUE(peer->chat->Connect(kChatApp, "1.0", id));
    peer->chat->Service();
    EXPECT_TRUE(peer->chat->CanChat());
    peer->chat->Subscribe({FriendController::PlayerList_PublicRoom});
    peer->chat->Service();
    peers_.push_back(std::move(peer));
    return *peers_.back();
  }

  // A record as the peer's game writes it.
  static Data Record(const Peer& from, CloudMsgEnums::Type type) {
    Data data;
    data.msgType = std::to_string(static_cast<int>(type));
    data.nickName = from.nickName;
    data.userId = from.id;
    data.room = "Room" + from.id;
    data.questionType = "0";
    data.difficulty = 0;
    data.region = "asia";
    return data;
  }
  void Send(Peer& from, const Data& data) {
    EXPECT_TRUE(from.chat->SendPrivateMessage(myId, data.ToJson()));
    Pump();
  }
  void Send(Peer& from, CloudMsgEnums::Type type) { Send(from, Record(from, type)); }

  // Runs a peer's back-end call to its end.
  template <typename Call>
  void OnPeerBackend(Peer& peer, Call call) {
    bool done = false;
    call(*peer.backend, [&] { done = true; });
    for (int i = 0; i < 10 && !done; ++i) peer.backend->Service();
    EXPECT_TRUE(done);
  }
  // The keys and values of a player's user data, read by a peer (the service allows reads).
  std::map<std::string, std::string> UserData(Peer& reader, const std::string& playerId = {}) {
    std::map<std::string, std::string> out;
    OnPeerBackend(reader, [&](hosted::BackendClient& b, auto done) {
      b.GetUserData(
          playerId, {},
          [&, done](const std::map<std::string, hosted::UserDataRecord>& data) {
            for (const auto& [k, v] : data) out[k] = v.value;
            done();
          },
          [done](const hosted::BackendErrorInfo& e) {
            ADD_FAILURE() << e.ErrorReport();
            done();
          });
    });
    return out;
  }
  std::vector<std::string> FriendNames(Peer& peer) {
    std::vector<std::string> out;
    OnPeerBackend(peer, [&](hosted::BackendClient& b, auto done) {
      b.GetFriendsList(
          [&, done](const std::vector<hosted::FriendInfo>& friends) {
            for (const auto& f : friends) out.push_back(f.titleDisplayName);
            done();
          },
          [done](const hosted::BackendErrorInfo&) { done(); });
    });
    return out;
  }

  // Lets messages flow both ways for a few frames.
  void Pump(int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      Frame(kFrame);
      for (auto& peer : peers_) {
        peer->chat->Service();
        peer->backend->Service();
      }
    }
  }
  void Wait(double seconds) { Pump(static_cast<int>(seconds / kFrame + 0.5)); }
  template <typename Pred>
  bool Until(Pred done, double limitSeconds = 20) {
    for (double t = 0; t < limitSeconds; t += kFrame) {
      if (done()) return true;
      Pump(1);
    }
    return done();
  }

  hosted::InProcessServices services_;
  std::shared_ptr<hosted::BackendService> backend_;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::string myId;
};

}  // namespace friendtest

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cloud/Data.h"
#include "cloud/NetworkControllerChat.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/popup/Popups.h"
#include "friends/InviteRoomPopupTemplate.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/backend/BackendService.h"
#include "hosted/chat/ChatClient.h"
#include "hosted/chat/ChatService.h"
#include "menus/UIControllerTemplate.h"
#include "online/ConnectPlayerPopupTemplate.h"
#include "tests/cloud/ChatPeers.h"
#include "tests/core/CoreFixture.h"
#include "tests/hosted/InProcessServices.h"

namespace chattest {

// A remote player: a plain chat client logged in on the same services, which sends records as
// another game would and keeps what it receives.
struct Peer : ChatPeer {
  std::vector<std::pair<std::string, Data>> received;  // sender, record

  void OnPrivateMessage(const std::string& sender, const std::string& message,
                        const std::string&) override {
    if (sender == id) return;  // the service echoes what this peer sent
    if (auto data = Data::FromJson(message)) received.push_back({sender, *data});
  }
};

// The player's game (one engine with its chat controller) and remote players on in-process
// back-end and chat services.
class ChatTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    backend_ =
        std::make_shared<hosted::BackendService>(hosted::BackendServiceConfig{}, services_.utc);
    hosted::ChatServiceConfig config;
    config.appId = "chat-app";
    config.verifyToken = [this](const std::string& user, const std::string& token) {
      return backend_->VerifyChatToken(user, token);
    };
    services_.Add(hosted::ServiceIds::Backend, backend_);
    services_.Add(hosted::ServiceIds::Chat, std::make_shared<hosted::ChatService>(config));

    playerId_ = std::to_string(PlayerData::UniqueId());
    playerCredentials_ = std::make_shared<hosted::ChatCredentials>();
    playerBackend_ = Login(playerId_, playerCredentials_);
    auto settings = std::make_shared<ChatConnectionSettings>();
    settings->openLink = [this] { return services_.Connect(hosted::ServiceIds::Chat); };
    settings->credentials = playerCredentials_;
    settings->appId = "chat-app";
    settings->appVersion = "1.0";
    settings->tokenWaitMs = 1000;
    Engine().SetService<ChatConnectionSettings>(settings);
    RegisterUIControllerTemplate(Engine());
    RegisterInviteRoomPopup(Engine());
    RegisterConnectPlayerPopup(Engine());

    controller_ = &NetworkControllerChat::Instance();
    Frames(2);
    ASSERT_TRUE(controller_->chatClient() && controller_->chatClient()->CanChat());
  }

  void TearDown() override {
    // The clients go before the services they are linked to.
    if (controller_) Engine().DestroyImmediate(&controller_->gameObject());
    peers_.clear();
    playerBackend_.reset();
  }

  std::unique_ptr<hosted::BackendClient> Login(const std::string& id,
                                               std::shared_ptr<hosted::ChatCredentials> creds) {
    return LoginForChat(services_, id, std::move(creds));
  }

  Peer& AddPeer(const std::string& id) {
    auto peer = std::make_unique<Peer>();
    peer->Join(services_, id, "chat-app");
    peers_.push_back(std::move(peer));
    return *peers_.back();
  }

  // A record as the peer's game would write it.
  static Data Invitation(const Peer& from, const std::string& type = "0") {
    Data data;
    data.msgType = type;
    data.nickName = "Nick" + from.id;
    data.userId = from.id;
    data.room = "Room" + from.id;
    data.questionType = "1";
    data.difficulty = 2;
    data.region = "asia";
    return data;
  }

  void Send(Peer& from, const Data& data) {
    EXPECT_TRUE(from.chat->SendPrivateMessage(playerId_, data.ToJson()));
    Pump();
  }
  // Lets messages flow both ways.
  void Pump(int frames = 2, double dt = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) {
      Frame(dt);
      for (auto& peer : peers_) peer->chat->Service();
    }
  }
  // Moves game time on in frames of a tenth of a second.
  void Wait(double seconds) {
    const int frames = static_cast<int>(seconds * 10.0 + 0.5);
    Pump(frames, 0.1);
  }

  bool InvitationShown() { return engine::Popups::Of(Engine()).IsVisible("InviteRoom"); }

  hosted::InProcessServices services_;
  std::shared_ptr<hosted::BackendService> backend_;
  std::string playerId_;
  std::shared_ptr<hosted::ChatCredentials> playerCredentials_;
  std::unique_ptr<hosted::BackendClient> playerBackend_;
  std::vector<std::unique_ptr<Peer>> peers_;
  NetworkControllerChat* controller_ = nullptr;
};

}  // namespace chattest

/*
 * Boots the whole game against in-process services, runs frames until its chat client can chat,
 * then asks the chat service whether the player is online. The constructor adds the chat service
 * before the game starts, and its token check goes to the same back end the login uses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "boot/GameBoot.h"
#include "cloud/NetworkControllerChat.h"
#include "core/CoreHooks.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "hosted/chat/ChatService.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/MatchSeams.h"
#include "tests/cloud/CloudWorld.h"

namespace cloudtest {
namespace {

// The whole game booted on in-process services with a chat service that, like the deployed
// one, accepts only the tokens the back-end login issued.
class ChatBootTest : public CloudWorld {
 protected:
  ChatBootTest() {
    hosted::ChatServiceConfig config;
    // Held weakly, so the chat service's callback does not keep the back end alive; once the back
    // end is gone, every token is refused.
    std::weak_ptr<hosted::BackendService> tokens = backendService_;
    config.verifyToken = [tokens](const std::string& user, const std::string& token) {
      auto backend = tokens.lock();
      return backend && backend->VerifyChatToken(user, token);
    };
    chat_ = std::make_shared<hosted::ChatService>(config);
    services_.Add(hosted::ServiceIds::Chat, chat_);
  }
  void TearDown() override { Stop(); }

  int ChatStatusOfPlayer() {
    return chat_->StatusOf(GameServices::Realtime().Settings().appId, "asia",
                           std::to_string(PlayerData::UniqueId()));
  }

  std::shared_ptr<hosted::ChatService> chat_;
};

TEST_F(ChatBootTest, ABootedGameConnectsToChatAsItsUniqueId) {
  Start("a");
  GameBoot::RegisterGame(Engine());
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  // The controller and its client may not exist during the first frames, so both are tested for
  // null before the state is read.
  ASSERT_TRUE(FramesUntil([] {
    NetworkControllerChat* chat = NetworkControllerChat::Held();
    return chat && chat->chatClient() && chat->chatClient()->CanChat();
  }));
  EXPECT_EQ(ChatStatusOfPlayer(), hosted::ChatService::kStatusOnline);
}

}  // namespace
}  // namespace cloudtest

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "hosted/backend/BackendClient.h"
#include "hosted/chat/ChatClient.h"
#include "tests/hosted/InProcessServices.h"

namespace chattest {

// Logs `id` into the in-process back-end, which hands `credentials` the chat token.
inline std::unique_ptr<hosted::BackendClient> LoginForChat(
    hosted::InProcessServices& services, const std::string& id,
    std::shared_ptr<hosted::ChatCredentials> credentials) {
  hosted::BackendClientConfig config;
  config.chatUserId = id;
  config.chatCredentials = std::move(credentials);
  config.openLink = [&services] { return services.Connect(hosted::ServiceIds::Backend); };
  auto client = std::make_unique<hosted::BackendClient>(config);
  client->LoginWithCustomId("device-" + id, true, nullptr, nullptr);
  client->Service();
  return client;
}

// Another player of the chat, as another game would be: logged in and connected.
struct ChatPeer : hosted::ChatListener {
  std::string id;
  std::shared_ptr<hosted::ChatCredentials> credentials =
      std::make_shared<hosted::ChatCredentials>();
  std::unique_ptr<hosted::BackendClient> backend;
  std::unique_ptr<hosted::ChatClient> chat;

  // Logs in as `as` and connects to the chat application `app`, expecting both to succeed.
  void Join(hosted::InProcessServices& services, const std::string& as, const std::string& app) {
    id = as;
    backend = LoginForChat(services, id, credentials);
    hosted::ChatClientConfig config;
    config.openLink = [&services] { return services.Connect(hosted::ServiceIds::Chat); };
    config.credentials = credentials;
    config.tokenWaitMs = 1000;
    chat = std::make_unique<hosted::ChatClient>(*this, config);
    chat->chatRegion = "asia";
    EXPECT_TRUE(chat->Connect(app, "1.0", id));
    chat->Service();
    EXPECT_TRUE(chat->CanChat());
  }
};

}  // namespace chattest

#include "boot/CloudBoot.h"

#include "cloud/BackendController.h"
#include "cloud/NetworkCloud.h"
#include "cloud/NetworkControllerChat.h"
#include "cloud/NetworkControllerPush.h"
#include "core/CoreHooks.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "friends/InviteRoomPopupTemplate.h"
#include "hosted/service/HostedJsonService.h"
#include "match/MatchSeams.h"
#include "menus/StartMenu.h"
#include "online/ConnectPlayerPopupTemplate.h"
#include "online/NetworkController.h"
#include "services/HostedServices.h"

namespace CloudBoot {

void InstallHooks(engine::Engine& engine) {
  MatchSeams::Of(engine).uploadElo = [] { BackendController::Instance().UploadElo(); };
  // The start menu makes sure the back-end client exists: its login issues the chat tokens.
  StartMenuHooks::Of(engine).backendInit = [] { BackendController::Instance(); };
  CoreHooks::Of(engine).updateUserDocument = [](const std::string& userId,
                                                const std::map<std::string, std::string>& fields) {
    hosted::Fields update;
    for (const auto& [name, value] : fields) update[name] = value;
    NetworkController::Instance().UpdateDatabase(userId, update);
  };
  CloudHooks::Of(engine).initCloudMessage = [] {
    NetworkController::Instance().Push().InitCloudMessage();
  };
}

void InstallChatConnection(engine::Engine& engine) {
  if (engine.Service<ChatConnectionSettings>()) return;
  auto settings = std::make_shared<ChatConnectionSettings>();
  settings->openLink = [] { return HostedServices::OpenLink(hosted::ServiceIds::Chat); };
  settings->credentials = HostedServices::ChatCredentials();
  engine.SetService<ChatConnectionSettings>(std::move(settings));
}

void Register(engine::Engine& engine) {
  InstallHooks(engine);
  // The popups of the challenges: an incoming challenge and the search for an opponent.
  RegisterInviteRoomPopup(engine);
  RegisterConnectPlayerPopup(engine);
  // Before the first screen, so the network controller finds it when it first connects.
  engine.Scenes().AddStartHook(engine::StartHookStage::BeforeFirstLoad,
                               [](engine::Engine& e) { InstallChatConnection(e); });
}

}  // namespace CloudBoot

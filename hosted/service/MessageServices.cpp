/*
 * Fills the settings from a JSON file and builds the message services from them in order of
 * dependency. The back-end comes first because chat and the push endpoint check tokens through it,
 * and the cloud service precedes the push endpoint, which receives a pointer to it. Back-end,
 * cloud and push are given the same database path. The host owns a HostedJsonService wrapper for
 * each service, and the returned struct shares ownership of the services themselves.
 */
#include "hosted/service/MessageServices.h"

#include "base/Database.h"
#include "base/Log.h"
#include "hosted/backend/BackendService.h"
#include "hosted/chat/ChatService.h"
#include "hosted/cloud/CloudService.h"
#include "hosted/cloud/LocalFiles.h"
#include "hosted/push/PushEndpoint.h"
#include "hosted/service/HostedJsonService.h"

namespace hosted {

MessageServiceSettings LoadMessageServiceSettings(const std::filesystem::path& file,
                                                  MessageServiceSettings defaults) {
  std::error_code ec;
  // With an error code this overload does not throw; a path that cannot be examined counts as
  // missing and gives the defaults.
  if (!std::filesystem::exists(file, ec)) return defaults;
  auto json = files::ReadJsonObject(file);
  if (!json) {
    base::Log::Errorf("[MessageServices] cannot read the settings in {}", file.string());
    return defaults;
  }
  // The file holds the deployment's secrets: readable by its owner only.
  using std::filesystem::perms;
  const auto mode = std::filesystem::status(file, ec).permissions();
  // Mode 0644 masked with 0077 leaves 0044, so the file is restricted to 0600; a file already at
  // 0600 masks to none and is left alone.
  if (!ec && (mode & (perms::group_all | perms::others_all)) != perms::none) {
    std::filesystem::permissions(file, perms::group_all | perms::others_all,
                                 std::filesystem::perm_options::remove, ec);
    base::Log::Warningf(
        "[MessageServices] {} held secrets readable by others; now only by "
        "its owner",
        file.string());
  }
  // Writes to the target only when the member exists and is a string, so a member of another type
  // keeps the default just as a missing one does.
  auto text = [&](const char* key, std::string& out) {
    if (auto it = json->find(key); it != json->end() && it->is_string())
      out = it->get<std::string>();
  };
  text("backendTitleId", defaults.backendTitleId);
  text("chatAppId", defaults.chatAppId);
  text("pushServerKey", defaults.pushServerKey);
  text("pushSenderId", defaults.pushSenderId);
  text("pushBindAddress", defaults.pushBindAddress);
  if (auto it = json->find("pushPort"); it != json->end() && it->is_number_integer()) {
    // Read as 64 bits so that the range is checked before narrowing: 65536 is logged and ignored,
    // while 0 is accepted and asks for any free port.
    const auto port = it->get<std::int64_t>();
    if (port >= 0 && port <= 65535)
      defaults.pushPort = static_cast<int>(port);
    else
      base::Log::Warning("[MessageServices] pushPort out of range; ignored");
  }
  // The target field is a path, not a string, so the text goes through a local; an empty string
  // keeps the default.
  std::string configFile;
  text("remoteConfigFile", configFile);
  if (!configFile.empty()) defaults.remoteConfigFile = configFile;
  // The file gives seconds and the setting holds milliseconds, so 3600 becomes 3600000. Zero and
  // negative values keep the default.
  if (auto it = json->find("sessionLifetimeSeconds");
      it != json->end() && it->is_number_integer() && it->get<std::int64_t>() > 0)
    defaults.sessionLifetimeMs = it->get<std::int64_t>() * 1000;
  // Zero is accepted here, unlike for the lifetime above. A negative number has to be refused
  // before the cast, which would turn it into a huge unsigned size.
  if (auto it = json->find("storageQuotaBytes");
      it != json->end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
    defaults.storageQuotaBytes = static_cast<std::size_t>(it->get<std::int64_t>());
  return defaults;
}

MessageServices RegisterMessageServices(net::ServiceHost& host,
                                        const std::filesystem::path& dataDir,
                                        const MessageServiceSettings& settings,
                                        std::shared_ptr<const ServiceClock> clock) {
  if (!clock) clock = std::make_shared<SystemServiceClock>();
  // Without a data folder nothing is kept: private in-memory databases, no stored files, no
  // remote configuration and no push endpoint.
  const bool keep = !dataDir.empty();
  std::error_code ec;
  // create_directories returns true only when it made the folder, so the permissions of a folder
  // that already existed are not touched.
  if (keep && std::filesystem::create_directories(dataDir, ec)) {
    // The services' folder holds every user's secrets: its owner alone may look inside.
    std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  }
  const std::string database = keep ? (dataDir / "services.db").string() : ":memory:";
  // A damaged file would leave every service without its store for good: it goes aside and a
  // fresh one starts, as the game does with its own.
  if (keep) base::Database::MoveAsideIfDamaged(database);

  MessageServices out;
  BackendServiceConfig backend;
  backend.databasePath = database;
  backend.titleId = settings.backendTitleId;
  backend.sessionLifetimeMs = settings.sessionLifetimeMs;
  out.backend = std::make_shared<BackendService>(backend, clock);

  ChatServiceConfig chat;
  chat.appId = settings.chatAppId;
  // The callback holds the back-end weakly, so chat and push do not keep it alive; once it is
  // gone, each token check fails.
  std::weak_ptr<BackendService> tokens = out.backend;
  chat.verifyToken = [tokens](const std::string& user, const std::string& token) {
    auto backendService = tokens.lock();
    return backendService && backendService->VerifyChatToken(user, token);
  };
  out.chat = std::make_shared<ChatService>(chat);

  CloudServiceConfig cloud;
  cloud.databasePath = database;
  if (keep) cloud.storageFolder = dataDir / "storage";
  cloud.quotaBytesPerUser = settings.storageQuotaBytes;
  // A configured path wins even without a data folder; the default file name is used only when
  // there is a folder to hold it.
  cloud.remoteConfigFile = !settings.remoteConfigFile.empty() ? settings.remoteConfigFile
                           : keep                             ? dataDir / "remote_config.json"
                                                              : std::filesystem::path();
  out.cloud = std::make_shared<CloudService>(cloud, clock);

  host.Register(std::make_unique<HostedJsonService>(ServiceIds::Backend, out.backend));
  host.Register(std::make_unique<HostedJsonService>(ServiceIds::Chat, out.chat));
  // Held back from the host until the push endpoint is settled, because KeepAlive must be called
  // before ownership passes on.
  auto cloudService = std::make_unique<HostedJsonService>(ServiceIds::Cloud, out.cloud);

  if (settings.startPushEndpoint && keep) {
    PushEndpointConfig push;
    push.bindAddress = settings.pushBindAddress;
    push.port = settings.pushPort;
    push.serverKey = settings.pushServerKey;
    push.senderId = settings.pushSenderId;
    push.databasePath = database;
    // A push names its sender by the chat user id the back-end vouches for, as chat does.
    push.verifySender = chat.verifyToken;
    out.push = std::make_shared<PushEndpoint>(push, out.cloud);
    // A failed start is not fatal: the pointer is reset so that the caller sees null, no URL is
    // published, and the cloud service is still registered below.
    if (out.push->Start()) {
      if (settings.info) settings.info->SetPushBaseUrl(out.push->BaseUrl());
      // Ties the endpoint to the hosted wrapper, so it keeps running even if the caller discards
      // the returned struct.
      cloudService->KeepAlive(out.push);
    } else {
      out.push.reset();
    }
  }
  host.Register(std::move(cloudService));
  return out;
}

}  // namespace hosted

/*
 * Builds the cloud and back-end clients on first use and keeps them, with the settings and the
 * sign-in instance, in one state object stored on the current engine. Each client receives an
 * opener, which uses the configured openLink or else the game's shared transport, and a clock read
 * from the engine. The first client made also registers the frame step that services them. Openers
 * are fixed when a client is made, while the title id and push lookups consult the settings on
 * every call.
 */
#include "services/HostedServices.h"

#include <chrono>
#include <utility>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/chat/ChatCredentials.h"
#include "hosted/net/Channel.h"
#include "hosted/service/ChannelLink.h"
#include "hosted/service/HostedJsonService.h"
#include "hosted/service/MessageServices.h"
#include "services/ServicesConnection.h"

namespace {

// Everything of this file that lives on one engine.
struct HostedServicesState {
  HostedServicesSettings settings;
  // Made together with the state, so the back-end client and callers of ChatCredentials share one
  // object whichever comes first.
  std::shared_ptr<hosted::ChatCredentials> chat = std::make_shared<hosted::ChatCredentials>();
  std::shared_ptr<hosted::CloudClient> cloud;
  std::shared_ptr<hosted::BackendClient> backend;
  // Holds a plain pointer to the client in cloud; that client is not replaced once made, so the
  // pointer stays good while this state lives.
  std::shared_ptr<CloudSignIn> signIn;
  // Limits the engine to one frame step, although Cloud and Backend both ask for it.
  bool pumping = false;
};

HostedServicesState& State() {
  engine::Engine& e = GameServices::Engine();
  if (auto* state = e.Service<HostedServicesState>()) return *state;
  e.SetService<HostedServicesState>(std::make_shared<HostedServicesState>());
  return *e.Service<HostedServicesState>();
}

// Services the clients once per frame, before the components' Update sees their answers.
void EnsurePump(HostedServicesState& state) {
  if (state.pumping) return;
  state.pumping = true;
  engine::Engine& e = GameServices::Engine();
  // The engine stores the step, so a weak pointer keeps the step from extending the state's life;
  // once the state is gone the step does nothing.
  std::weak_ptr<HostedServicesState> weak = e.ServicePtr<HostedServicesState>();
  e.AddPreUpdateStep([weak] {
    auto s = weak.lock();
    if (!s) return;
    if (s->cloud) s->cloud->Service();
    if (s->backend) s->backend->Service();
  });
}

std::function<std::shared_ptr<hosted::ServiceLink>()> Opener(HostedServicesState& state,
                                                             std::uint16_t serviceId) {
  if (state.settings.openLink) {
    // Copied, so a later Configure cannot change the function an existing client holds.
    auto open = state.settings.openLink;
    return [open, serviceId] { return open(serviceId); };
  }
  // The game's one road to its services (embedded, or the server named at start).
  std::shared_ptr<hosted::net::Transport> transport = ServicesConnection::Transport();
  // The transport is fetched when the opener is made, which may wait for embedded services still
  // opening. The capture keeps it alive, and a later change of transport does not reach this
  // opener.
  return [transport, serviceId] { return hosted::ChannelLink::Open(*transport, serviceId); };
}

std::int64_t UtcMs(const engine::Engine& e) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(e.Time().UtcNow().time_since_epoch())
      .count();
}

}  // namespace

// Dispose clears only this instance's pointer, so the cloud client itself lives on and a fresh
// instance can use it.
std::optional<hosted::CloudUser> CloudSignIn::CurrentUser() const {
  if (!client_) {
    engine::Log::Error("[CloudSignIn] The sign-in instance was disposed; no current user");
    return std::nullopt;
  }
  return client_->CurrentUser();
}

void CloudSignIn::SignInAnonymously(hosted::CloudClient::SignInDone done) {
  if (!client_) {
    engine::Log::Error("[CloudSignIn] The sign-in instance was disposed; sign-in refused");
    // A local object: the callback runs before this method returns and must copy whatever it wants
    // to keep of the error.
    const hosted::CloudErrorInfo error{0, "Disposed", "the sign-in instance was disposed"};
    if (done) done(hosted::TaskStatus::Faulted, nullptr, &error);
    return;
  }
  client_->SignInAnonymously(std::move(done));
}

void CloudSignIn::SignOut() {
  if (!client_) {
    engine::Log::Error("[CloudSignIn] The sign-in instance was disposed; sign-out refused");
    return;
  }
  client_->SignOut();
}

namespace HostedServices {

void Configure(HostedServicesSettings settings) {
  // Replaces the whole struct, so fields the caller leaves unset return to their defaults.
  State().settings = std::move(settings);
}

const HostedServicesSettings& Settings() {
  return State().settings;
}

hosted::CloudClient& Cloud() {
  HostedServicesState& state = State();
  if (state.cloud) return *state.cloud;
  engine::Engine& e = GameServices::Engine();
  hosted::CloudClientConfig config;
  config.openLink = Opener(state, hosted::ServiceIds::Cloud);
  config.dataDir = GameServices::PersistentDataPath();
  // Captures the engine by reference, so the client must not ask for the time after its engine is
  // gone.
  config.nowUtcMs = [&e] { return UtcMs(e); };
  state.cloud = std::make_shared<hosted::CloudClient>(std::move(config));
  EnsurePump(state);
  return *state.cloud;
}

hosted::BackendClient& Backend() {
  HostedServicesState& state = State();
  if (state.backend) return *state.backend;
  engine::Engine& e = GameServices::Engine();
  hosted::BackendClientConfig config;
  config.openLink = Opener(state, hosted::ServiceIds::Backend);
  // Empty here: the login sets the game's title id when the client has none.
  config.titleId.clear();
  // The chat service knows the player by the numeric unique id.
  config.chatUserId = std::to_string(PlayerData::UniqueId());
  config.chatCredentials = state.chat;
  // Unlike the cloud client's UTC time, this is the engine's monotonic time scaled by 1000: 2.5
  // becomes 2500.
  config.nowMs = [&e] { return static_cast<std::int64_t>(e.Time().Monotonic() * 1000.0); };
  state.backend = std::make_shared<hosted::BackendClient>(std::move(config));
  EnsurePump(state);
  return *state.backend;
}

std::shared_ptr<hosted::ChatCredentials> ChatCredentials() {
  return State().chat;
}

std::shared_ptr<hosted::ServiceLink> OpenLink(std::uint16_t serviceId) {
  // Each call opens another link and does not store it, so the frame step above does not service
  // it.
  return Opener(State(), serviceId)();
}

std::shared_ptr<CloudSignIn> SignIn() {
  HostedServicesState& state = State();
  // A caller still holding a disposed instance keeps being refused; it has to call SignIn again
  // for the replacement. Making one also makes the cloud client if needed.
  if (!state.signIn || state.signIn->IsDisposed())
    state.signIn = std::make_shared<CloudSignIn>(Cloud());
  return state.signIn;
}

namespace {
// The deployment's settings file, the one the services themselves read.
hosted::MessageServiceSettings DeploymentSettings() {
  // Loaded again on each call, so a caller that needs the key and the sender id loads the file
  // twice.
  return hosted::LoadMessageServiceSettings(GameServices::PersistentDataPath() / "services" /
                                            "services.json");
}
}  // namespace

std::string BackendTitleId() {
  HostedServicesState& state = State();
  if (!state.settings.backendTitleId.empty()) return state.settings.backendTitleId;
  return DeploymentSettings().backendTitleId;
}

std::string PushHost() {
  HostedServicesState& state = State();
  if (!state.settings.pushHost.empty()) return state.settings.pushHost;
  // The fallback here is not the settings file. PushBaseUrl waits for embedded services still
  // opening, and returns an empty string when a server is used or nothing has been opened yet.
  return ServicesConnection::PushBaseUrl();
}

std::string PushServerKey() {
  HostedServicesState& state = State();
  if (!state.settings.pushServerKey.empty()) return state.settings.pushServerKey;
  return DeploymentSettings().pushServerKey;
}

std::string PushSenderId() {
  HostedServicesState& state = State();
  if (!state.settings.pushSenderId.empty()) return state.settings.pushSenderId;
  return DeploymentSettings().pushSenderId;
}

}  // namespace HostedServices

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosted/cloud/CloudClient.h"

namespace hosted {
class BackendClient;
class ChatCredentials;
class ServiceLink;
}  // namespace hosted

// How the game reaches its hosted services, and the settings of that deployment. Addresses
// and identifiers are settings, never compiled-in secrets.
struct HostedServicesSettings {
  // Opens a connection to one hosted service by its service id. Unset: the game's services
  // connection (the embedded services, or the server named at start).
  std::function<std::shared_ptr<hosted::ServiceLink>(std::uint16_t serviceId)> openLink;
  // The title id the back-end login names (empty: "backendTitleId" of the deployment's
  // settings file "services/services.json" in the persistent data folder).
  std::string backendTitleId;
  // The storage location of the app's cloud project (avatar objects live under it).
  std::string storageBucket = "gs://arena-duel.cloud.example";
  // The web address the back-end client probes for connectivity. Empty (the default): no
  // request is sent and the device's reachability alone decides.
  std::string probeUrl;
  // The push service's HTTP interface: the host part of its addresses ("http://HOST:PORT";
  // empty: the embedded services' own endpoint), its server key (a secret: never compiled in,
  // logged or shown) and the app's sender id. An empty key or sender id is read from the
  // deployment's settings file, the one the services read.
  std::string pushHost;
  std::string pushServerKey;
  std::string pushSenderId;
};

// The platform's sign-in instance: the current user, the anonymous sign-in and the sign-out.
// A disposed instance refuses every call (logged; a sign-in then faults); the accessor below
// hands out a fresh instance once the held one is disposed.
class CloudSignIn {
 public:
  explicit CloudSignIn(hosted::CloudClient& client) : client_(&client) {}

  std::optional<hosted::CloudUser> CurrentUser() const;
  void SignInAnonymously(hosted::CloudClient::SignInDone done);
  void SignOut();
  void Dispose() { client_ = nullptr; }
  bool IsDisposed() const { return client_ == nullptr; }

 private:
  hosted::CloudClient* client_;
};

// The clients of the hosted services, made on first use and held by the current engine (one
// per test), each serviced once per frame before the components' Update.
namespace HostedServices {

// Replaces the settings; call before the first client is made (clients already made keep
// their connections).
void Configure(HostedServicesSettings settings);
const HostedServicesSettings& Settings();

hosted::CloudClient& Cloud();
hosted::BackendClient& Backend();
// The chat tokens the back-end issues at login (read by the chat client).
std::shared_ptr<hosted::ChatCredentials> ChatCredentials();
// Opens a new connection to one hosted service (the configured opener, else the game's
// services connection, made on first use).
std::shared_ptr<hosted::ServiceLink> OpenLink(std::uint16_t serviceId);
// The title id the back-end login names: the configured one, else the settings file's.
std::string BackendTitleId();
// The push service's host part, server key and sender id: the configured ones, else the
// embedded endpoint's address and the settings file's key and id.
std::string PushHost();
std::string PushServerKey();
std::string PushSenderId();
// The held sign-in instance, or a new one when none is held or the held one was disposed.
std::shared_ptr<CloudSignIn> SignIn();

}  // namespace HostedServices

// The cloud part of the network controller: sign-in, the player's user document, avatar
// storage and the remote settings, carried out by the controller's NetworkCloud component,
// and the push messages, by its NetworkControllerPush component.
#include "cloud/NetworkCloud.h"
#include "cloud/NetworkControllerPush.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "online/NetworkController.h"

// Looks for the component on this object before adding one, so repeated calls reach the same
// instance. EnablePush calls this only to have the component made.
NetworkControllerPush& NetworkController::Push() {
  if (NetworkControllerPush* push = GetComponent<NetworkControllerPush>()) return *push;
  return *gameObject().AddComponent<NetworkControllerPush>();
}

// The forwarders below all pass through here, so whichever runs first creates the component and
// the others find it.
NetworkCloud& NetworkController::Cloud() {
  if (NetworkCloud* cloud = GetComponent<NetworkCloud>()) return *cloud;
  return *gameObject().AddComponent<NetworkCloud>();
}

void NetworkController::InitCloud() {
  Cloud().InitCloud();
}

void NetworkController::LoginAnonymously(std::function<void(const hosted::CloudUser&)> done,
                                         std::function<void()> cancel,
                                         std::function<void()> fault) {
  // The callbacks are moved on, not copied. cancel and fault may be empty, since the header
  // defaults both to null.
  Cloud().LoginAnonymously(std::move(done), std::move(cancel), std::move(fault));
}

void NetworkController::WriteDatabase(const std::string& userId) {
  Cloud().WriteDatabase(userId);
}

void NetworkController::UpdateDatabase(const std::string& userId, const hosted::Fields& fields) {
  Cloud().UpdateDatabase(userId, fields);
}

void NetworkController::GetUserID(const std::string& key, const std::string& value,
                                  std::function<void(const std::string&)> done) {
  // This overload is the one the popup host reaches through its interface. It has no failure
  // callback, so a caller that must react to a failed lookup needs the overload below.
  Cloud().GetUserID(key, value, std::move(done));
}

void NetworkController::GetUserID(const std::string& key, const std::string& value,
                                  std::function<void(const std::string&)> done,
                                  std::function<void()> failed) {
  // Not part of the popup host's interface, so callers need the controller itself.
  Cloud().GetUserID(key, value, std::move(done), std::move(failed));
}

void NetworkController::UploadAvatar(const std::string& userId) {
  Cloud().UploadAvatar(userId);
}

void NetworkController::DownloadOpponentAvatar(const std::string& opponentUserId,
                                               std::function<void()> done,
                                               std::function<void()> failed) {
  // done takes no argument: it signals the end of the download and hands over no picture.
  Cloud().DownloadOpponentAvatar(opponentUserId, std::move(done), std::move(failed));
}

void NetworkController::SetupRemoteConfig() {
  Cloud().SetupRemoteConfig();
}

void NetworkController::InitRemoteDefaults() {
  Cloud().InitRemoteDefaults();
}

void NetworkController::FetchDataAsync() {
  Cloud().FetchDataAsync();
}

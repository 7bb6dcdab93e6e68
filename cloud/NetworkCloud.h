#pragma once

#include <functional>
#include <string>

#include "core/PerEngine.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "hosted/cloud/CloudTypes.h"

// What the cloud set-up asks of the push part, installed on the engine.
struct CloudHooks : PerEngine<CloudHooks> {
  // Asks for the push permission once the sign-in is done.
  std::function<void()> initCloudMessage;
};

// The cloud side of the network controller, a component on the controller's object (reached
// through NetworkController::Cloud()): the anonymous sign-in once per process, the player's
// "users" document, the avatar pictures in file storage, the lookup of players by a document
// field, and the fetch and activation of the game's remote configuration. Every continuation runs
// on the main thread (the cloud client delivers from the frame).
class NetworkCloud : public engine::Component {
 public:
  static constexpr const char* kUsers = "users";
  // Longest cloud user id accepted from a peer.
  static constexpr std::size_t kMaxUserIdLength = 128;

  using UserAction = std::function<void(const hosted::CloudUser&)>;
  using Action = std::function<void()>;

  // Signs in (signing out first on the first start after installation), writes the document,
  // uploads a pending avatar, and meanwhile registers the remote defaults and fetches.
  void InitCloud();
  void LoginAnonymously(UserAction done, Action cancel = nullptr, Action fault = nullptr);
  // Replaces the whole user document with the stored values.
  void WriteDatabase(const std::string& userId);
  // Changes only the given fields of the user document.
  void UpdateDatabase(const std::string& userId, const hosted::Fields& fields);
  // Calls `done` with `value` once per document whose field equals it (the text), or once with
  // the empty text when none does; leaves the last match's nickname in
  // PlayerData::_TempOpponentName. The documents answer only a signed-in player: asked before
  // the sign-in has finished, the lookup waits for it (up to kLookupSignInWait seconds). When
  // it cannot be made, or the query fails, `failed` runs instead of `done`.
  void GetUserID(const std::string& field, const std::string& value,
                 std::function<void(const std::string&)> done,
                 std::function<void()> failed = nullptr);
  static constexpr double kLookupSignInWait = 15.0;
  // Uploads "avatar_new.png", when there is one, as the user's avatar object.
  void UploadAvatar(const std::string& userId);
  // Downloads the opponent's avatar object to "opponent.png": `done` once it is there and
  // decodes, else `failed` (the caller shows the default avatar).
  void DownloadOpponentAvatar(const std::string& opponentUserId, Action done, Action failed);
  void SetupRemoteConfig();
  void InitRemoteDefaults();
  void FetchDataAsync();
  void FetchComplete();
  virtual void DisplayDownloadState(const hosted::TransferProgress& progress);

  // The whole user document as the stored values give it now.
  static hosted::Fields UserDocumentFields();
  // Whether a peer's text can name a cloud user: [A-Za-z0-9_-], 1 to 128 characters.
  static bool IsWellFormedUserId(const std::string& id);
  // The avatar object of a user inside the storage bucket.
  static std::string AvatarObjectPath(const std::string& userId);

  bool operationInProgress = false;

 private:
  void OnSignedIn(const hosted::CloudUser& user);
  void QueryUserID(const std::string& field, const std::string& value,
                   std::function<void(const std::string&)> done, std::function<void()> failed);
  engine::Routine LookUpWhenSignedIn(std::string field, std::string value,
                                     std::function<void(const std::string&)> done,
                                     std::function<void()> failed);
};

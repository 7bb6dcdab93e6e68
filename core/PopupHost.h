#pragma once

#include <functional>
#include <string>

#include "core/UIEnums.h"
#include "engine/storage/Image.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// What the popup host reads from the components that sit on its panel parts, and asks of the
// managers that own the player's profile and the network. Those components and managers come
// with their own screens; each implements the interface below on its component (the host finds
// it on the part) or registers itself as an engine service.

// The age slider of the age-category panel.
class IAgeCategoryValue {
 public:
  virtual ~IAgeCategoryValue() = default;
  virtual float SliderValue() const = 0;
};

// The difficulty toggles of the profile and difficulty panels.
class IDifficultyIndex {
 public:
  virtual ~IDifficultyIndex() = default;
  virtual int GetActiveIndex() const = 0;
};

// The search-a-player-by-id field.
class ISearchName {
 public:
  virtual ~ISearchName() = default;
  virtual std::string SearchedName() const = 0;
};

// The avatar picture and nickname editor.
class IProfileEdits {
 public:
  virtual ~IProfileEdits() = default;
  virtual std::string AvatarName() const = 0;
  virtual engine::Image AvatarPicture() const = 0;
  virtual bool NameValid() const = 0;
  virtual std::string EditedName() const = 0;
  // Whether the player's own photo was chosen (also before any cloud sign-in, when there is no
  // cloud user id to name it by).
  virtual bool OwnPictureChosen() const { return false; }
};

// The network controller's side of the popups: player lookup by a user-document field, avatar
// upload, the invitation gate and the connectivity probe switch.
class IPopupHostNetwork {
 public:
  virtual ~IPopupHostNetwork() = default;
  virtual void GetUserID(const std::string& key, const std::string& value,
                         std::function<void(const std::string&)> done) = 0;
  virtual void UploadAvatar(const std::string& userId) = 0;
  virtual void SetInviteAvailable(bool available) = 0;
  virtual void SetCheckInternet(bool check) = 0;
};

// The popup host as the screens below it see it: the popups they open, the kind on show, and
// the way back home. The host in menus implements it and registers itself per engine.
class IPopupHost {
 public:
  virtual ~IPopupHost() = default;
  virtual void ShowPausePopUp() = 0;
  virtual void ShowNetworkDisconnectPopUp() = 0;
  virtual void ShowOpponentDisconnectedPopup() = 0;
  virtual void HideOpponentDisconnectedPopup() = 0;
  virtual void ShowOpponentDisconnectedForeverPopUp() = 0;
  virtual void ShowRewardAdPopup() = 0;
  virtual void ShowAbandonPopUp() = 0;
  virtual void ShowInvitation(const std::string& name, const std::string& room) = 0;
  virtual bool CheckActivePopup(UIEnums::Popup kind) const = 0;
  virtual void DisableCurrentActiveParts() = 0;
  // The search-opponent panel (null before the host is built).
  virtual engine::GameObject* SearchOpponentPart() const = 0;
  virtual void RefreshLanguage() = 0;
  virtual void ShowAvatarTab() = 0;
  virtual void ShowPlayerProfile() = 0;
  // The host's own object (windows opened over the host are its children).
  virtual engine::GameObject& HostObject() = 0;
  virtual void BackToHome() = 0;
  virtual void ShowInfo() = 0;
  virtual void ShowOptions() = 0;
  virtual void ShowSearchOpponentPopup() = 0;
};

namespace PopupHost {

// Finds the host of an engine; with `create`, builds it from its template when none is held.
using Finder = std::function<IPopupHost*(bool create)>;
void Register(engine::Engine& engine, Finder finder);
// The host, built when needed; null when the engine has none.
IPopupHost* Instance(engine::Engine& engine);
// The host when one is held; never builds one.
IPopupHost* Held(engine::Engine& engine);

}  // namespace PopupHost

#pragma once

#include <functional>
#include <string>

#include "engine/storage/Image.h"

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

#pragma once

#include <string>

#include "core/Singletons.h"

// Switches the language: the localisation package's current language and the stored choice.
// Posting OnLanguageChanged is the caller's task.
class LanguageController : public PersistentHumbleSingleton<LanguageController> {
 public:
  void ChangeLanguage(const std::string& code);
};

// Managers with no behaviour beyond their base.
class GameActionController : public PersistentHumbleSingleton<GameActionController> {};

// A screen component that nothing else in the game uses.
class User : public engine::Component {
 public:
  const std::string& NickName() const { return nickName_; }
  void SetNickName(std::string value) { nickName_ = std::move(value); }
  const std::string& UserId() const { return userId_; }
  void SetUserId(std::string value) { userId_ = std::move(value); }
  const std::string& ImageURL() const { return imageURL_; }
  void SetImageURL(std::string value) { imageURL_ = std::move(value); }
  bool AgeCategory() const { return ageCategory_; }
  void SetAgeCategory(bool value) { ageCategory_ = value; }

 private:
  std::string nickName_;
  std::string userId_;
  std::string imageURL_;
  bool ageCategory_ = false;
};

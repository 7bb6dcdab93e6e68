#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "core/BaseButton.h"
#include "core/PopupHost.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/render/Image.h"
#include "profile/AvatarChoice.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Text;
class UiImage;
}  // namespace engine

// The nickname rules shared by the name field and the profile panel.
namespace NameRules {
enum class Verdict { Empty, TooShort, NotLetters, Valid };
// Empty, shorter than `minLength` characters, not only the letters a to z and A to Z, or fine.
Verdict Check(std::string_view name, int minLength);
// The message term of a verdict; empty when nothing is wrong (or nothing typed).
std::string_view MessageTerm(Verdict verdict);
// Whether the whole name is made of the letters a to z and A to Z.
bool CheckLetters(std::string_view name);
}  // namespace NameRules

// The name field of the profile screen: checks the typed name as it changes and saves a valid
// one when editing ends (on the device, in the cloud user document and as the back-end display
// name).
class NameEdit : public engine::Component {
 public:
  static constexpr int32_t minLength = 4;
  engine::Ref<engine::InputField> playerNameField;
  engine::Ref<engine::Text> validCheck;
  engine::Ref<engine::Text> placeHolder;
  engine::Ref<engine::GameObject> validMark;
  engine::Ref<engine::GameObject> copyButton;  // may be absent
  bool TempValid = false;
  std::string TempName;

  void OnEnable() override;
  void OnDisable() override;
  bool CheckUserName(const std::string& name);
  static bool CheckLetters(const std::string& name) { return NameRules::CheckLetters(name); }
  void SaveName();
  void DisplayCurrentNickname();

 private:
  void HandleValueChanged(const std::string& text);
  void ShowCopy(bool on);
  void ShowTick(bool on);
  engine::ScopedConnection valueListener_;
  engine::ScopedConnection endListener_;
};

// The profile panel of the popup host: prepares a name and a picture that the host saves when
// the panel is confirmed.
class ProfileEditor : public engine::Component, public IProfileEdits {
 public:
  static constexpr int32_t minLength = 3;
  engine::Ref<engine::UiImage> avatar;
  engine::Ref<engine::InputField> playerNameField;
  engine::Ref<engine::Text> validCheck;
  engine::Ref<engine::Button> editImageButton;
  std::string avatarTab = "AvatarTab";
  bool TempValid = false;
  std::string TempName;
  std::string avatarName;
  std::string randId;
  engine::Ref<Tabs> tabs;

  void OnEnable() override;
  void OnDisable() override;
  bool CheckUserName(const std::string& name);
  static bool CheckLetters(const std::string& name) { return NameRules::CheckLetters(name); }
  void ShowAvatarTab();
  void HandleChangedAvatar(const AvatarChoice& choice);

  // IProfileEdits
  std::string AvatarName() const override { return avatarName; }
  engine::Image AvatarPicture() const override;
  bool NameValid() const override { return TempValid; }
  std::string EditedName() const override { return TempName; }
  bool OwnPictureChosen() const override { return ownPicture_; }

 private:
  void HandleValueChanged(const std::string& text);
  void ShowPicture(std::shared_ptr<const engine::Image> picture);
  std::shared_ptr<const engine::Image> picture_;
  bool ownPicture_ = false;
  engine::ScopedConnection valueListener_;
  engine::ScopedConnection editListener_;
  engine::ScopedConnection tabsListener_;
};

// The nickname in the menu header, its "#" part coloured.
class Header : public engine::Component {
 public:
  static constexpr const char* kSuffixColour = "#CDD0D466";
  engine::Ref<engine::Text> label;

  void OnEnable() override;
  void OnDisable() override;
  void RefreshUI(const std::string& name);
  // The rich text shown for a nickname.
  static std::string Decorated(const std::string& name);

 private:
  void HandleNameChanged(const std::any& payload);
  void HandleChangedAgeCategory(const std::any& payload);
};

// Keeps the profile screen's captions in the current language.
class ProfileMenu : public engine::Component {
 public:
  engine::Ref<engine::Text> ourGame, iSpeak, myNameIs, soundEffects, music, vibrations, rateUs,
      privacyPolicy, termOfUse, takePhotoTitle, selectProfilePictureTitle, selectAvatarButtonTitle,
      selectAvatarTitle;

  void OnEnable() override;
  void OnDisable() override;
  void RefreshText();

 private:
  void HandleLanguageChanged(const std::any& payload);
};

// Opens the player profile panel of the popup host.
class EditButton : public BaseButton {
 public:
  void Interact() override;
};

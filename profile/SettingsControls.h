#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "core/BaseButton.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Image.h"

namespace engine {
class GameObject;
class ProgressIndicator;
class Text;
class Toggle;
class UiImage;
}  // namespace engine

// ---- Icon buttons
// ---------------------------------------------------------------------------------

// A round button whose icon shows a switch; a tap flips the switch, refreshes the icon and
// applies it, then plays the tap. Sound and music show and set the same state as the slide
// toggles (whether the sound is heard); vibration is the preference switch of Contains.
class SwitchIconButton : public BaseButton {
 public:
  engine::Ref<engine::UiImage> icon;
  std::shared_ptr<const engine::Image> activeIcon;
  std::shared_ptr<const engine::Image> deactiveIcon;

  void OnEnable() override;
  void Interact() override { Flip(); }

 protected:
  virtual bool Flag() const = 0;
  virtual void SetFlag(bool on) = 0;
  // What the new value changes beyond the stored flag.
  virtual void Apply(bool /*on*/) {}
  void RefreshIcon();
  void Flip();
};

class SoundButton : public SwitchIconButton {
 public:
  void SetSound() { Flip(); }
  void RefreshSoundUI() { RefreshIcon(); }

 protected:
  bool Flag() const override;
  void SetFlag(bool on) override;
};

class MusicButton : public SwitchIconButton {
 public:
  void SetMusic() { Flip(); }
  void RefreshMusicUI() { RefreshIcon(); }

 protected:
  bool Flag() const override;
  void SetFlag(bool on) override;
};

// Vibration reads the flag each time it vibrates: flipping it is all there is to do.
class VibrationButton : public SwitchIconButton {
 public:
  void SetVibration() { Flip(); }
  void RefreshVibrationUI() { RefreshIcon(); }

 protected:
  bool Flag() const override;
  void SetFlag(bool on) override;
};

// ---- Slide toggles: sound and music as the icon buttons show them; vibration: Contains ---------

class SettingToggle : public engine::Component {
 public:
  engine::Ref<engine::Toggle> toggle;
  engine::Ref<engine::ProgressIndicator> progress;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  virtual bool Stored() const = 0;
  virtual void Changed(bool value) = 0;
  // Whether the toggle listens before it is set to the stored value.
  virtual bool ListensFirst() const { return false; }
  void ShowProgress(bool on);
};

class SoundToggle : public SettingToggle {
 protected:
  bool Stored() const override;
  void Changed(bool value) override;
};

class MusicToggle : public SettingToggle {
 protected:
  bool Stored() const override;
  void Changed(bool value) override;
};

class VibrationToggle : public SettingToggle {
 protected:
  bool Stored() const override;
  void Changed(bool value) override;
  bool ListensFirst() const override { return true; }
};

// ---- Buttons and summaries --------------------------------------------------------------------

// Opens the popup "Settings" (the profile and settings screen).
class SettingsButton : public engine::Component {
 public:
  static constexpr const char* kPopupName = "Settings";
  engine::Ref<engine::Text> text;  // may be absent

  void OnEnable() override;
  void OnDisable() override;
  void GoToSettings();
  // The caption follows the language.
  void RefreshCaption(const std::any& payload);

 private:
  engine::ScopedConnection clickId_;
};

// A summary of the current game settings: difficulty, question type and operations.
class SettingsInfo : public engine::Component {
 public:
  engine::Ref<engine::Text> settings, difficulty, gameModeTitle, canculationTypeTitle, gameMode,
      mathSymbols;

  // Filled when enabled and again after each language change.
  void OnEnable() override;
  void OnDisable() override;
  void HandleLanguageChanged(const std::any& payload);
  void UpdateInfo();
  // The symbols of the operations shown for the current mode, each followed by a blank.
  static std::string MathSymbols();
};

// The settings panel of a selection screen: which of its rows the current mode and question
// type use.
class SettingsMenu : public engine::Component {
 public:
  engine::Ref<engine::Text> calculationTypeTitle, difficultyTitle;
  engine::Ref<engine::GameObject> operationQuestion, banner2048, GameDuration;

  void Start() override;
  void OnEnable() override;
};

class RateUsButton : public BaseButton {
 public:
  engine::Ref<engine::Text> text;

  void OnEnable() override;
  void Interact() override { RateUs(); }
  void RefreshUI() override;
  void RateUs();
  void OpenPlayStoreURL();
  void OpenAppStoreURL();
  // Whether the game runs on Android (the store page it opens); a desktop is not.
  static inline bool runsOnAndroid = false;
};

// A long press on it (half a second) copies the nickname.
class CopyArea : public engine::Component,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler {
 public:
  float holdTime = 0.5f;

  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;
  void Update() override;

 private:
  double pressStart_ = 0;
  bool holding_ = false;
};

// A tap copies the unique id and opens the sharing popup.
class CopyButton : public BaseButton {
 public:
  static constexpr const char* kSharingPopup = "FloatSharing";

  void Interact() override;
  // Shares the identity string and the store link through the system share sheet.
  void Share();
  void ApplyText(engine::Text* label);
};

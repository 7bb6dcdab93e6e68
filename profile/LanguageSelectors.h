#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Dropdown.h"

namespace engine {
class Button;
class GameObject;
class Text;
class UiImage;
}  // namespace engine

// A drop-down list of the enabled languages, each with its flag and its own name. A choice
// switches the language, stores it for the next starts and posts the change.
class LanguageDropdown : public engine::Component {
 public:
  engine::Ref<engine::Dropdown> dropDown;
  engine::Ref<engine::GameObject> background1, background2;
  std::vector<std::string> languageCodes;
  std::vector<engine::DropdownOption> languageOptionDataList;

  void OnEnable() override;
  void OnDisable() override;
  void HandleValueChanged(int index);
  void HandleDropdownCreated();
  void ChangeLanguage(const std::string& code);
  // The entry text of a code: the language's name.
  static std::string EntryName(const std::string& code);

 private:
  engine::ScopedConnection createdHandle_;
  engine::ScopedConnection valueListener_;
};

// On the list the drop-down builds ("Dropdown List"): swaps the backgrounds while the list is
// open, plays the tap on opening and closing, and draws the Thai and Hindi entries in their
// own fonts. The entries are found by their codes when the list's codes are known (the
// enabled list need not hold Thai and Hindi at 16 and 17), else at those two places.
class DropdownTemplate : public engine::Component {
 public:
  static constexpr const char* kListName = "Dropdown List";
  static constexpr int kThaiItem = 16;
  static constexpr int kHindiItem = 17;
  engine::Ref<engine::GameObject> background1, background2;
  std::vector<std::string> languageCodes;
  // Raised when a list has been built and decorated (per thread, like the current engine).
  static inline thread_local engine::Signal<> OnDropDownCreated;

  void Start() override;
  void OnDisable() override;

 private:
  bool IsList() const;
  int ItemOf(const char* code, int fallback) const;
};

// A flag between a previous and a next arrow; each step applies, stores and posts the language.
class LanguageSwitcher : public engine::Component {
 public:
  engine::Ref<engine::UiImage> flagIcon;
  engine::Ref<engine::Text> languageName;  // may be absent
  engine::Ref<engine::Button> prevButton, nextButton;
  std::vector<std::string> allLanguageCodes;
  int currentLanguageIndex = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void RefreshUI(int index);
  void HandleNextButton();
  void HandlePrevButton();

 private:
  engine::ScopedConnection prevClick_;
  engine::ScopedConnection nextClick_;
};

// The flag of the current language.
class LanguageFlag : public engine::Component {
 public:
  engine::Ref<engine::UiImage> flag;

  void OnEnable() override;
  void OnDisable() override;
  void UpdateFlag();

 private:
  void HandleLanguageChanged(const std::any& payload);
};

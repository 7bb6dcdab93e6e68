/*
 * Lets the player choose a language and keeps the display in step with it. The drop-down and the
 * arrow switcher both work from the enabled codes, take flag and name from FlagOf and EntryName,
 * apply a choice through LanguageController and then post OnLanguageChanged, which the flag
 * component listens for. The drop-down puts a DropdownTemplate on the list it builds; that
 * component's Start decorates the entries and emits OnDropDownCreated, upon which the drop-down
 * redraws its caption. Listeners connected in OnEnable are dropped in OnDisable, and an index has
 * meaning only against the order of the enabled codes.
 */
#include "profile/LanguageSelectors.h"

#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/LanguageController.h"
#include "core/LanguageEnums.h"
#include "core/LanguageIcon.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/SoundManager.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/locale/Localization.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using EventEnums::EventID;

namespace {

// The font of the Hindi entry of the drop-down list.
const std::string kHindiEntryFont = "Fonts/KrutiBold";

// Null when there is no icon for the code; the callers pass that null on as the image.
std::shared_ptr<const engine::Image> FlagOf(const std::string& code) {
  auto icon = LanguageIcon::GetIcon(LanguageEnums::GetLanguageId(code));
  return icon ? std::make_shared<const engine::Image>(std::move(*icon)) : nullptr;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* o = object.get()) o->SetActive(on);
}

// Hands out a reference to the service's own list; a caller that needs a fixed list copies it, as
// OnEnable and Start below do.
const std::vector<std::string>& EnabledCodes() {
  return GameServices::Localization().EnabledLanguages();
}

}  // namespace

// ---- LanguageDropdown -----------------------------------------------------------------------

std::string LanguageDropdown::EntryName(const std::string& code) {
  std::string name = LanguageEnums::GetScriptLocalizationLanguage(code);
  // Right-to-left codes are only logged here; FixRightToLeft at the end is called for every code.
  if (engine::Localization::IsRightToLeft(code)) engine::Log::Debug("Fix arab " + name);
  // The third and fourth characters are dropped only when the Hindi entry's font is
  // legacy-encoded, whose glyph conversion draws them itself; with a Unicode font they are part
  // of the name.
  if (code == "hi" && GameConfig::FontOfResource(kHindiEntryFont).legacyEncoded) {
    std::u32string points = engine::unicode::Decode(name);
    // Removes the points at positions 2 and 3: a name of six points keeps 0, 1, 4 and 5. A name
    // under four points is left whole, so the erase stays within the string.
    if (points.size() >= 4) points.erase(2, 2);
    name = engine::unicode::Encode(points);
  }
  return engine::Localization::FixRightToLeft(name);
}

void LanguageDropdown::OnEnable() {
  SetActive(background1, true);
  SetActive(background2, false);
  if (!dropDown) dropDown = GetComponent<engine::Dropdown>();
  languageCodes = EnabledCodes();
  engine::Log::Debug("LanguageCOunt: " + std::to_string(languageCodes.size()));
  languageOptionDataList.clear();
  // Options are added in the order of the codes, so entry i of the drop-down is code i.
  // HandleValueChanged depends on this when it turns an index back into a code.
  for (const std::string& code : languageCodes) {
    engine::DropdownOption option;
    option.text = EntryName(code);
    option.image = FlagOf(code);
    engine::Log::Debug("Title " + code + " - " + option.text);
    languageOptionDataList.push_back(std::move(option));
  }
  // The signal is static, so a list built by another drop-down on this thread also triggers the
  // redraw. The check keeps one component from connecting twice.
  if (!createdHandle_.Connected()) {
    engine::Ref<LanguageDropdown> self(this);
    createdHandle_ = DropdownTemplate::OnDropDownCreated.Connect([self] {
      if (LanguageDropdown* d = self.get()) d->HandleDropdownCreated();
    });
  }
  const std::string& current = GameServices::Localization().CurrentLanguage();
  engine::Log::Debug("Code default is " + current);
  engine::Dropdown* d = dropDown.get();
  if (!d) return;
  // Without the clearing, enabling the component again would add the languages a second time.
  d->ClearOptions();
  d->AddOptions(languageOptionDataList);
  engine::Ref<LanguageDropdown> self(this);
  valueListener_ = d->onValueChanged.Connect([self](int index) {
    if (LanguageDropdown* l = self.get()) l->HandleValueChanged(index);
  });
  for (size_t i = 0; i < languageCodes.size(); ++i) {
    // Set without notice, because a notice would run HandleValueChanged, which stores the
    // language, posts the event and plays the tap. If the current language is not enabled, the
    // value is left as it is.
    if (languageCodes[i] == current) d->SetValueWithoutNotify(static_cast<int>(i));
  }
  // Each time the list is built it gets the component that decorates it.
  engine::Ref<engine::GameObject> bg1 = background1, bg2 = background2;
  // The lambda holds its own copies of the codes and references, so it does not reach back into
  // this component. DropdownTemplate's Start reads the three fields, so they must be filled before
  // it runs.
  d->onListCreated = [bg1, bg2, codes = languageCodes](engine::GameObject& list) {
    auto* decoration = list.AddComponent<DropdownTemplate>();
    decoration->background1 = bg1;
    decoration->background2 = bg2;
    decoration->languageCodes = codes;
    // Long names shrink to one line.
    if (engine::GameObject* content = list.Find("Viewport/Content")) {
      for (engine::GameObject* item : content->children()) {
        engine::GameObject* label = item->Find("Item Label");
        auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
        if (!text) continue;
        text->wrap = false;
        text->bestFit = true;
        text->maxSize = text->fontSize;
        // A label of size 30 can shrink to 18 and never grows past 30.
        text->minSize = text->fontSize * 0.6f;
      }
    }
  };
  HandleDropdownCreated();
}

void LanguageDropdown::OnDisable() {
  createdHandle_.Disconnect();
  valueListener_.Disconnect();
}

void LanguageDropdown::HandleValueChanged(int index) {
  const std::vector<std::string>& codes = EnabledCodes();
  // With 5 enabled codes, 0 to 4 pass; -1 and 5 are logged and change nothing.
  if (index < 0 || index >= static_cast<int>(codes.size())) {
    engine::Log::Warning("[LanguageDropdown] No language at entry " + std::to_string(index));
    return;
  }
  // A copy rather than a reference into the enabled list, so the code stays usable after the
  // language change.
  const std::string code = codes[static_cast<size_t>(index)];
  // Stored as well, so the language picked here is the language of the next start too.
  LanguageController::Instance().ChangeLanguage(code);
  // Posted after the change, since listeners such as LanguageFlag read the current language when
  // they are called.
  EventDispatcherExtension::PostEvent(this, EventID::OnLanguageChanged, this);
  engine::Log::Debug("Code changed to " + code);
  HandleDropdownCreated();
  SoundManager::Instance().PlayTapSound();
}

// Passes the caption its own text, style and size again, so TextExtension can set it up anew
// without changing the wording. Runs on enabling, after a choice and whenever a list has been
// built.
void LanguageDropdown::HandleDropdownCreated() {
  engine::Dropdown* d = dropDown.get();
  engine::Text* caption = d ? d->captionText.get() : nullptr;
  if (!caption) return;
  TextExtension::SetText(caption, caption->text, caption->style, caption->fontSize, nullptr, true);
}

// Sets the language directly on the localization; unlike HandleValueChanged it does not go through
// LanguageController, post the event or redraw the caption.
void LanguageDropdown::ChangeLanguage(const std::string& code) {
  GameServices::Localization().SetCurrentLanguage(code);
}

// ---- DropdownTemplate -----------------------------------------------------------------------

bool DropdownTemplate::IsList() const {
  // On an object with another name, Start and OnDisable play the tap and leave backgrounds and
  // entries alone.
  return gameObject().name() == kListName;
}

// With the codes en, th, hi, "hi" gives 2. With no codes it gives the fallback, so 17 for Hindi.
// With codes that lack Hindi it gives -1, which the label lookup in Start turns into null, and the
// entry is skipped.
int DropdownTemplate::ItemOf(const char* code, int fallback) const {
  if (languageCodes.empty()) return fallback;
  for (size_t i = 0; i < languageCodes.size(); ++i)
    if (languageCodes[i] == code) return static_cast<int>(i);
  return -1;
}

void DropdownTemplate::Start() {
  SoundManager::Instance().PlayTapSound();
  if (!IsList()) return;
  SetActive(background1, false);
  SetActive(background2, true);
  engine::GameObject* content = gameObject().Find("Viewport/Content");
  // Each step may fail (no content, an item out of range, a row without a label); the result is
  // then null and the caller leaves that entry undecorated.
  const auto label = [content](int item) -> engine::Text* {
    if (!content || item < 0 || static_cast<size_t>(item) >= content->children().size())
      return nullptr;
    engine::GameObject* row = content->child(static_cast<size_t>(item));
    engine::GameObject* text = row ? row->Find("Item Label") : nullptr;
    return text ? text->GetComponent<engine::Text>() : nullptr;
  };
  if (engine::Text* hindi = label(ItemOf("hi", kHindiItem))) {
    const GameFont font = GameConfig::FontOfResource(kHindiEntryFont);
    // The font is set even when no conversion is needed, so text and font always come from the
    // same GameFont.
    hindi->font = font.resource;
    // Converted only for a font that draws the legacy encoding.
    std::string text = "हिन्दी";
    if (font.legacyEncoded) {
      text = TextExtension::FixHindiColon(GameText::ToLegacyHindiIfNeeded(std::move(text), true),
                                          &font);
    }
    hindi->text = std::move(text);
    hindi->alignment = engine::TextAlign::MiddleLeft;
  }
  if (engine::Text* thai = label(ItemOf("th", kThaiItem))) {
    thai->font = "Fonts/paaymaay_regular";
    thai->text = GameText::Translate("thai", true);
  }
  // Emitted last, so listeners find the entries already decorated.
  OnDropDownCreated.Emit();
}

// Undoes the background swap of Start when the list closes.
void DropdownTemplate::OnDisable() {
  if (IsList()) {
    SetActive(background1, true);
    SetActive(background2, false);
  }
  SoundManager::Instance().PlayTapSound();
}

// ---- LanguageSwitcher -----------------------------------------------------------------------

void LanguageSwitcher::OnEnable() {
  engine::Ref<LanguageSwitcher> self(this);
  if (engine::Button* b = prevButton.get()) {
    prevClick_ = b->onClick.Connect([self] {
      if (LanguageSwitcher* s = self.get()) s->HandlePrevButton();
    });
  }
  if (engine::Button* b = nextButton.get()) {
    nextClick_ = b->onClick.Connect([self] {
      if (LanguageSwitcher* s = self.get()) s->HandleNextButton();
    });
  }
}

void LanguageSwitcher::OnDisable() {
  prevClick_.Disconnect();
  nextClick_.Disconnect();
}

void LanguageSwitcher::Start() {
  allLanguageCodes = EnabledCodes();
  for (const std::string& code : allLanguageCodes)
    engine::Log::Debug("[LanguageSwitcher] Language Code: " + code);
  const std::string stored = PlayerData::LoadDefaultLanguage();
  // The first language stands in when the stored one is not among the enabled codes.
  currentLanguageIndex = 0;
  for (size_t i = 0; i < allLanguageCodes.size(); ++i) {
    if (allLanguageCodes[i] == stored) {
      currentLanguageIndex = static_cast<int>(i);
      break;
    }
  }
  engine::Log::Debug("[LanguageSwitcher] Current Language Index: " +
                     std::to_string(currentLanguageIndex));
  engine::Log::Debug("[LanguageSwitcher] Current Language: " + stored);
  // RefreshUI also applies the language, so the fallback above takes effect at once; no event is
  // posted from here.
  RefreshUI(currentLanguageIndex);
}

// Shows and applies the language at the index. The language is changed before the popup host
// refreshes, so the host redraws in the new one.
void LanguageSwitcher::RefreshUI(int index) {
  if (index < 0 || index >= static_cast<int>(allLanguageCodes.size())) {
    engine::Log::Warning("[LanguageSwitcher] No language at " + std::to_string(index));
    return;
  }
  const std::string& code = allLanguageCodes[static_cast<size_t>(index)];
  if (engine::UiImage* image = flagIcon.get()) image->SetPixels(FlagOf(code));
  LanguageController::Instance().ChangeLanguage(code);
  if (engine::Text* name = languageName.get()) {
    // The name is shown as plain text, so markup characters in it would not be read as tags.
    name->richText = false;
    TextExtension::SetText(name, LanguageDropdown::EntryName(code), name->style, name->fontSize,
                           nullptr, true);
  }
  if (IPopupHost* host = PopupHost::Instance(engine())) host->RefreshLanguage();
}

void LanguageSwitcher::HandleNextButton() {
  engine::Log::Debug("[LanguageSwitcher]HandleNextButton..");
  if (allLanguageCodes.empty()) return;
  currentLanguageIndex = currentLanguageIndex + 1;
  // Wraps at the end: with 3 codes, 2 becomes 3 and then 0.
  if (currentLanguageIndex >= static_cast<int>(allLanguageCodes.size())) currentLanguageIndex = 0;
  RefreshUI(currentLanguageIndex);
  EventDispatcherExtension::PostEvent(this, EventID::OnLanguageChanged, this);
}

void LanguageSwitcher::HandlePrevButton() {
  engine::Log::Debug("[LanguageSwitcher]HandlePrevButton.. " +
                     std::to_string(currentLanguageIndex));
  // With no codes, the wrap below would leave the index at -1.
  if (allLanguageCodes.empty()) return;
  currentLanguageIndex = currentLanguageIndex - 1;
  // Wraps at the start: with 3 codes, 0 becomes -1 and then 2.
  if (currentLanguageIndex < 0) {
    currentLanguageIndex = static_cast<int>(allLanguageCodes.size()) - 1;
    engine::Log::Debug("[LanguageSwitcher] Ok::: " + std::to_string(allLanguageCodes.size()));
  }
  RefreshUI(currentLanguageIndex);
  EventDispatcherExtension::PostEvent(this, EventID::OnLanguageChanged, this);
}

// ---- LanguageFlag ---------------------------------------------------------------------------

void LanguageFlag::OnEnable() {
  // Changes made while the component was disabled were not heard, so the flag is read anew.
  UpdateFlag();
  EventDispatcherExtension::RegisterListener<&LanguageFlag::HandleLanguageChanged>(
      this, EventID::OnLanguageChanged);
}

void LanguageFlag::OnDisable() {
  EventDispatcherExtension::RemoveListener<&LanguageFlag::HandleLanguageChanged>(
      this, EventID::OnLanguageChanged);
}

void LanguageFlag::HandleLanguageChanged(const std::any& /*payload*/) {
  UpdateFlag();
}

// Reads the language from the localization instead of the event's payload, so OnEnable can use it
// too.
void LanguageFlag::UpdateFlag() {
  if (engine::UiImage* image = flag.get())
    image->SetPixels(FlagOf(GameServices::Localization().CurrentLanguage()));
}

/*
 * Drives the language choice end to end: the options popup's switcher, the settings screen's
 * drop-down and the flag beside it. The fixture adds a few Spanish and Persian terms, then each
 * test boots the game or opens the settings, picks a language by click or direct call, and checks
 * three places: the active localization, the stored default and the texts on screen. A shared
 * counter records language-change events once a test has registered it. The last two tests measure
 * screen rectangles to check that layouts mirror for right-to-left languages and return for
 * English.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/LanguageIcon.h"
#include "core/PlayerData.h"
#include "engine/locale/Localization.h"
#include "engine/popup/Popups.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "menus/UIController.h"
#include "profile/LanguageSelectors.h"
#include "tests/profile/ProfileFixture.h"

namespace {

// The terms added here are the ones the tests later read back from captions, such as "Efectos de
// sonido" for sound_effects in Spanish. They go in before a test body runs, so they are present
// when a language is switched.
class LanguageTest : public profiletest::ProfileTest {
 protected:
  LanguageTest() {
    GameServices::Localization().AddTerms(
        "es", {{"sound_effects", "Efectos de sonido"}, {"i_speak", "Hablo"}, {"music", "Música"}});
    GameServices::Localization().AddTerms("fa", {{"Text_title_popup_options", "تنظیمات"},
                                                 {"sound_effects", "جلوه‌های صوتی"}});
  }
  // Adds one to changes_ for each OnLanguageChanged event posted from this call on; earlier posts
  // are not counted, so where a test calls it sets its zero point. kKey serves through its address
  // alone, and being static it has the same address on each call.
  int CountLanguageChanges() {
    static const char kKey = 0;
    EventDispatcher::Instance().RegisterEvent(
        EventEnums::EventID::OnLanguageChanged, nullptr,
        EventCallback::Make(this, &kKey, [this](const std::any&) { ++changes_; }));
    return 0;
  }
  std::string Current() { return GameServices::Localization().CurrentLanguage(); }
  // Finds an entry of the drop-down's open list by its position. The list has to be open: with no
  // content object the result is null, which a caller must not pass on or dereference.
  engine::GameObject* ListItem(int index) {
    engine::GameObject* content = Driver().Find("Dropdown Overlay/Dropdown List/Viewport/Content");
    return content ? content->child(static_cast<size_t>(index)) : nullptr;
  }
  std::string ItemLabel(int index) {
    engine::GameObject* item = ListItem(index);
    engine::GameObject* label = item ? item->Find("Item Label") : nullptr;
    return label ? label->GetComponent<engine::Text>()->text : "<none>";
  }
  int changes_ = 0;
};

TEST_F(LanguageTest, TheSwitcherWrapsStoresAndPostsEachStep) {
  GameServices::Prefs();
  // Stored before Boot so that the game starts with a code it cannot match.
  PlayerData::SaveDefaultLanguage("sv");  // not among the enabled languages
  Boot();
  CountLanguageChanges();
  Click("StartMenu/Header/OptionsButton");
  Frames(2);
  auto* switcher = Engine().FindObjectOfType<LanguageSwitcher>();
  ASSERT_NE(switcher, nullptr);
  ASSERT_EQ(switcher->allLanguageCodes.size(), 20u);
  EXPECT_EQ(switcher->currentLanguageIndex, 0) << "an unknown stored language starts at the first";
  EXPECT_EQ(Current(), "en");
  EXPECT_EQ(PlayerData::LoadDefaultLanguage(), "en");
  // The counter was registered before the popup opened, so this zero covers the switcher's own
  // start, in which the stored "sv" was replaced by "en".
  EXPECT_EQ(changes_, 0) << "the first run applies without posting";

  const std::string panel = "UIController/Main/PopUpParent/FlagLanguage/";
  // Stepping back from index 0 wraps to the last of the 20 languages, index 19.
  Click(panel + "PrevLanguage");
  EXPECT_EQ(switcher->currentLanguageIndex, 19);
  EXPECT_EQ(Current(), "fa");
  EXPECT_EQ(PlayerData::LoadDefaultLanguage(), "fa");
  EXPECT_EQ(changes_, 1);
  // The panel's texts follow: the host's title and the sound captions.
  EXPECT_EQ(Read("UIController/Main/PopUpParent/Title"), "تنظیمات");
  EXPECT_EQ(Read("UIController/Main/PopUpParent/SfxList/SoundEffects"),
            "جلوه‌های صوتی");
  // The icon is compared by its pixel data, so the check holds whether or not both sides share one
  // image object.
  EXPECT_EQ(switcher->flagIcon->Pixels()->rgba,
            LanguageIcon::GetIcon(LanguageEnums::LanguageId::Persian)->rgba);
  Click(panel + "NextLanguage");
  EXPECT_EQ(switcher->currentLanguageIndex, 0);
  EXPECT_EQ(Current(), "en");
  EXPECT_EQ(Read("UIController/Main/PopUpParent/SfxList/SoundEffects"), "Sound effects");
  // Calls the handler directly rather than clicking. Nineteen steps lead from index 0 to 19, and
  // the single step after the loop shows the wrap at the upper end.
  for (int i = 0; i < 19; ++i) switcher->HandleNextButton();
  EXPECT_EQ(switcher->currentLanguageIndex, 19);
  switcher->HandleNextButton();
  EXPECT_EQ(switcher->currentLanguageIndex, 0);
  // One click back, one click forward, 19 steps in the loop and the wrapping step: 1 + 1 + 19 + 1
  // = 22, so each step posted exactly once.
  EXPECT_EQ(changes_, 22);
}

TEST_F(LanguageTest, TheDropdownSwitchesTheLanguageAndTheScreenFollows) {
  GameServices::Prefs();
  PlayerData::SaveDefaultLanguage("en");
  OpenProfile();
  CountLanguageChanges();
  auto* language = Engine().FindObjectOfType<LanguageDropdown>();
  ASSERT_NE(language, nullptr);
  ASSERT_EQ(language->languageOptionDataList.size(), 20u);
  EXPECT_EQ(language->dropDown->value(), 0);
  EXPECT_EQ(Read("Settings/SoundCard/LanguageDropdown/Label"), "English (UK)");

  // Started before the first click, so the tap counts below include the sound of opening the list.
  engine::LogCapture log;
  Click("Settings/SoundCard/LanguageDropdown");
  ASSERT_NE(Driver().Find("Dropdown Overlay/Dropdown List"), nullptr);
  // The two backgrounds trade places: the first shows while the list is closed, the second while
  // it is open. The same pair is checked the other way round after the choice.
  EXPECT_FALSE(language->background1->activeSelf());
  EXPECT_TRUE(language->background2->activeSelf());
  EXPECT_EQ(log.Count("Play sound sx_button_tap"), 1u) << "opening plays the tap";
  // Thai and Hindi in their own fonts, found by their codes; English (US) keeps its name.
  EXPECT_EQ(ItemLabel(3), "ไทย");
  EXPECT_EQ(ListItem(3)->Find("Item Label")->GetComponent<engine::Text>()->font,
            "Fonts/paaymaay_regular");
  EXPECT_EQ(ItemLabel(17), "हिन्दी");
  EXPECT_EQ(ListItem(17)->Find("Item Label")->GetComponent<engine::Text>()->font,
            "Fonts/KrutiBold");
  EXPECT_EQ(ItemLabel(16), "English (US)");

  // Entry 7 must be fetched while the list is open. The frames that follow let the choice be
  // handled and the list go away before it is looked for again.
  Tap(ListItem(7));  // es
  Frames(3);
  EXPECT_EQ(Driver().Find("Dropdown Overlay/Dropdown List"), nullptr);
  EXPECT_TRUE(language->background1->activeSelf());
  EXPECT_FALSE(language->background2->activeSelf());
  // The count still holds the one tap from opening, so choosing and closing together must add at
  // least two.
  EXPECT_GE(log.Count("Play sound sx_button_tap"), 3u) << "choosing and closing play it too";
  EXPECT_EQ(Current(), "es");
  EXPECT_EQ(PlayerData::LoadDefaultLanguage(), "es");
  EXPECT_EQ(changes_, 1);
  // This caption and the next use terms the fixture added, so they prove that the screen was
  // retranslated and not merely that the language code changed.
  EXPECT_EQ(Read("Settings/SoundCard/SoundEffects"), "Efectos de sonido");
  EXPECT_EQ(Read("Settings/SoundCard/ISpeak"), "Hablo");
  EXPECT_EQ(Read("Settings/SoundCard/LanguageDropdown/Label"), "Español");
  // The settings summary and the start menu's settings caption follow as well.
  EXPECT_EQ(Read("Settings/SettingsInfo/Settings"), "Ajustes");
  EXPECT_EQ(Read("Settings/SettingsInfo/Difficulty"), "Básico");
  EXPECT_EQ(Read("StartMenu/SettingsButton/Text"), "Ajustes");
  auto* flag = Driver().Find("Settings/LanguageFlag")->GetComponent<engine::UiImage>();
  EXPECT_EQ(flag->Pixels()->rgba, LanguageIcon::GetIcon(LanguageEnums::LanguageId::Spanish)->rgba);
}

// Whichever selector was used last, its language is the one the game starts in next time.
TEST_F(LanguageTest, TheLanguageLastPickedInEitherSelectorIsTheNextStartsLanguage) {
  // Simulates a restart by building a second, headless engine on the same data directory while the
  // fixture's engine still exists, so what carries over is what was stored. The language is read
  // into the return value before the local engine is destroyed.
  const auto nextStart = [this] {
    engine::EngineOptions options;
    options.dataDir = DataDir();
    options.headless = true;
    engine::Engine next(std::move(options));
    return GameServices::Localization().CurrentLanguage();
  };
  GameServices::Prefs();
  PlayerData::SaveDefaultLanguage("en");
  Boot();
  // The options popup's switcher first: one step back from English is Persian.
  Click("StartMenu/Header/OptionsButton");
  Click("UIController/Main/PopUpParent/FlagLanguage/PrevLanguage");
  ASSERT_EQ(Current(), "fa");
  // Closes the popup before the test goes on to the start menu's settings button.
  Click("UIController/Main/ListButton/BigConfirmButton");
  EXPECT_EQ(nextStart(), "fa");
  // Then the settings screen's drop-down.
  Click("StartMenu/SettingsButton");
  Frames(20);
  Click("Settings/SoundCard/LanguageDropdown");
  Tap(ListItem(7));  // es
  ASSERT_EQ(Current(), "es");
  EXPECT_EQ(nextStart(), "es");
}

TEST_F(LanguageTest, TheDropdownShowsTheExactCurrentCodeAndTheFlagFallsBackToEnglish) {
  OpenProfile();
  auto* language = Engine().FindObjectOfType<LanguageDropdown>();
  ASSERT_NE(language, nullptr);
  // Both codes have a region, and the whole code must be matched: "en-US" has to give entry 16,
  // not entry 0, which is English (UK). The language is set behind the drop-down's back, so
  // switching its object off and on is what makes it read the current code again.
  for (auto [code, entry] : {std::pair{"en-US", 16}, std::pair{"pt-BR", 13}}) {
    GameServices::Localization().SetCurrentLanguage(code);
    language->gameObject().SetActive(false);
    language->gameObject().SetActive(true);
    EXPECT_EQ(language->dropDown->value(), entry) << code;
  }
  // "xx" stands for a code without a flag of its own; UpdateFlag is called directly because no
  // selector offers it.
  GameServices::Localization().SetCurrentLanguage("xx");
  auto* flag = Engine().FindObjectOfType<LanguageFlag>();
  flag->UpdateFlag();
  EXPECT_EQ(flag->flag->Pixels()->rgba,
            LanguageIcon::GetIcon(LanguageEnums::LanguageId::English)->rgba);
}

// In a right-to-left language the rows of the options panel are mirrored: each caption's text
// stands at the right, as far from its switch and from the panel's edge as it stands in a
// left-to-right language, and the language's name sits next to its flag.
TEST_F(LanguageTest, OptionRowsKeepTheirMarginsWhenMirrored) {
  Boot();
  Click("StartMenu/Header/OptionsButton");
  engine::UiSystem& ui = engine::UiSystem::Of(Engine());
  const std::string panel = "UIController/Main/PopUpParent/";
  // Layout is brought up to date before each measurement, since a click or a language change may
  // have moved things. A missing object is reported with EXPECT, as ASSERT cannot be used in a
  // function that returns a value, and an empty rectangle lets the test go on.
  auto rectOf = [&](const std::string& path) {
    ui.UpdateLayout();
    engine::GameObject* object = Driver().Find(panel + path);
    EXPECT_NE(object, nullptr) << path;
    return object ? object->GetComponent<engine::RectTransform>()->ScreenRect() : engine::RectF{};
  };
  // Where a caption's text is drawn (left and right edge on the screen).
  auto inkOf = [&](const std::string& path) {
    // The box is the caption's whole rectangle, while the line's x is an offset inside it. With a
    // box at 100 and a line at offset 10 that is 50 wide, the ink runs from 110 to 160.
    const engine::RectF box = rectOf(path);
    auto* label = Driver().Find(panel + path)->GetComponent<engine::Text>();
    const auto layout = label->Layout(ui.Text(), ui.Locale(), box.w, box.h);
    const auto& line = layout->lines.at(0);
    return std::pair{box.x + line.x, box.x + line.x + line.width};
  };
  // These left-to-right measurements are the reference for everything below, so they must be taken
  // before the language changes.
  const engine::RectF list = rectOf("SfxList");
  const engine::RectF toggle = rectOf("SfxList/SoundEffectsToggle");
  const auto [left, right] = inkOf("SfxList/SoundEffects");
  const float edgeMargin = left - list.x;
  EXPECT_GT(toggle.x - right, 40);
  const engine::RectF flag = rectOf("FlagLanguage/Flag");
  const float nameGap = inkOf("FlagLanguage/LanguageName").first - flag.Right();

  Click(panel + "FlagLanguage/PrevLanguage");  // the last language, Persian
  ASSERT_EQ(Current(), "fa");
  const engine::RectF mirroredToggle = rectOf("SfxList/SoundEffectsToggle");
  const auto [mirroredLeft, mirroredRight] = inkOf("SfxList/SoundEffects");
  // The margin that was on the left must now be on the right. For a list from 100 to 500 with text
  // starting at 130, the margin is 30 and the mirrored text must end at 470, give or take 1.
  EXPECT_NEAR(list.Right() - mirroredRight, edgeMargin, 1);
  EXPECT_GT(mirroredLeft - mirroredToggle.Right(), 40);
  EXPECT_NEAR(mirroredToggle.x - list.x, list.Right() - toggle.Right(), 1);
  const engine::RectF mirroredFlag = rectOf("FlagLanguage/Flag");
  // The name is now left of the flag, so the gap runs from the text's right edge to the flag's
  // left edge. The names differ in width between languages, but the gap must not.
  EXPECT_NEAR(mirroredFlag.x - inkOf("FlagLanguage/LanguageName").second, nameGap, 1);

  // The settings' sound card, whose captions are rich text, is mirrored alike.
  Click("UIController/Main/ListButton/BigConfirmButton");
  Click("StartMenu/SettingsButton");
  Frames(10);
  const std::string card = "Popups/Settings/SoundCard/";
  auto cardRect = [&](const std::string& path) {
    ui.UpdateLayout();
    return Driver().Find(card + path)->GetComponent<engine::RectTransform>()->ScreenRect();
  };
  const engine::RectF sounds = cardRect("");
  const engine::RectF soundsToggle = cardRect("SoundEffectsToggle");
  const engine::RectF caption = cardRect("SoundEffects");
  auto* label = Driver().Find(card + "SoundEffects")->GetComponent<engine::Text>();
  const auto& line = label->Layout(ui.Text(), ui.Locale(), caption.w, caption.h)->lines.at(0);
  // The whole switch must lie in the left half of the card, which leaves the right side to the
  // caption.
  EXPECT_LT(soundsToggle.Right(), sounds.x + sounds.w / 2);
  EXPECT_NEAR(sounds.Right() - (caption.x + line.x + line.width), 24, 1);
  EXPECT_GT(caption.x + line.x - soundsToggle.Right(), 40);
  engine::Popups::Of(Engine()).Hide("Settings", true);
  Frames(3);

  Click("StartMenu/Header/OptionsButton");
  Click(panel + "FlagLanguage/NextLanguage");  // back to English
  ASSERT_EQ(Current(), "en");
  // Going back must restore the reference positions, so mirroring may not add up over repeated
  // switches.
  EXPECT_EQ(rectOf("SfxList/SoundEffectsToggle").x, toggle.x);
  EXPECT_NEAR(inkOf("SfxList/SoundEffects").first, left, 0.01);
}

// The settings screen's identity and picture cards read in the language's direction: in a
// right-to-left language the picture stands at the right of the name's column and the first
// way to a picture at the right of the others; back in English they return.
TEST_F(LanguageTest, TheIdentityAndPictureCardsFollowTheLanguagesDirection) {
  OpenProfile();
  engine::UiSystem& ui = engine::UiSystem::Of(Engine());
  // Comparing centres gives the order of two elements whatever their widths. The fallback is
  // written 0.0f because both returns of the lambda must deduce the same type.
  auto centreX = [&](const std::string& path) {
    ui.UpdateLayout();
    engine::GameObject* object = Driver().Find("Settings/" + path);
    EXPECT_NE(object, nullptr) << path;
    if (!object) return 0.0f;
    const engine::RectF r = object->GetComponent<engine::RectTransform>()->ScreenRect();
    return r.x + r.w / 2;
  };
  auto* language = Engine().FindObjectOfType<LanguageDropdown>();
  ASSERT_NE(language, nullptr);
  // The drop-down's entries: English (UK) first, Arabic second to last.
  for (const auto& [code, entry] : {std::pair{"en", 0}, std::pair{"ar", 18}, std::pair{"en", 0}}) {
    SCOPED_TRACE(code);
    language->HandleValueChanged(entry);
    Frames(3);
    ASSERT_EQ(Current(), code);
    const bool mirrored = std::string(code) == "ar";
    // Comparing the order with the flag tests both directions in one line: the avatar must be
    // right of the name when mirrored and must not be otherwise.
    EXPECT_EQ(centreX("IdentityCard/Avatar") > centreX("IdentityCard/NameField"), mirrored);
    EXPECT_EQ(centreX("IdentityCard/CopyButton") < centreX("IdentityCard/NameField"), mirrored);
    EXPECT_EQ(centreX("PictureCard/TakeCameraButton") > centreX("PictureCard/GalleryButton"),
              mirrored);
    EXPECT_EQ(centreX("PictureCard/GalleryButton") > centreX("PictureCard/SelectAvatarButton"),
              mirrored);
  }
}

}  // namespace

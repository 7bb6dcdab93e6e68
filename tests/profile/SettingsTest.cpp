/*
 * Checks that the settings screen, the pause popup and the stores behind them agree. Most tests
 * boot to the start menu, open the screen by its button and click objects by path, then compare
 * what is shown with the preferences, the audio parameters, the clipboard or the link launcher.
 * What a screen reads as it opens must be stored first, or the screen hidden and opened again. The
 * test of the select screen's panel differs: it builds the panel from bare objects and calls the
 * component itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/AudioEnums.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "core/SoundManager.h"
#include "core/ToastUI.h"
#include "engine/audio/AudioSystem.h"
#include "engine/device/DeviceServices.h"
#include "engine/popup/Popups.h"
#include "engine/popup/ProgressIndicator.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"
#include "match/ModeController.h"
#include "profile/SettingsControls.h"
#include "tests/profile/ProfileFixture.h"

namespace {

class SettingsTest : public profiletest::ProfileTest {
 protected:
  std::string Clipboard() { return GameServices::Device().clipboard->GetText(); }
  engine::Toggle* ToggleAt(const std::string& path) {
    engine::GameObject* o = Driver().Find(path);
    return o ? o->GetComponent<engine::Toggle>() : nullptr;
  }
  // Hides the screen and opens it again from the start menu, so its controls read their stores
  // afresh. It needs a booted game with the start menu behind the popup.
  void ReopenProfile() {
    engine::Popups::Of(Engine()).Hide("Settings", true);
    Frames(2);
    Click("StartMenu/SettingsButton");
    Frames(20);
  }
};

// The pause popup's icon buttons and the settings screen's slide toggles are two faces of one
// switch each: what one style turns off, the other shows off, and turning it on there makes it
// heard again.
TEST_F(SettingsTest, IconButtonsAndSlideTogglesShowAndSetOneSwitch) {
  // saveFile and preference read the same switch from its two stores, and both must agree after
  // each click. toggle is a path below the sound card, icon a whole path.
  struct Case {
    const char* toggle;
    const char* icon;
    bool (*saveFile)();
    bool (*preference)();
    const char* parameter;
  };
  const Case cases[] = {{"SoundEffectsToggle", "Pause/SoundButton", &SoundManager::SFXOn,
                         &Contains::IsSoundOn, SoundParameter::SFX},
                        {"MusicToggle", "Pause/MusicButton", &SoundManager::MusicOn,
                         &Contains::IsMusicOn, SoundParameter::Music}};
  OpenProfile();
  const std::string card = "Settings/SoundCard/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggle);
    // Each case goes off (toggle), on (icon), off (icon), on (toggle). The switch must start on,
    // and is left on again at the end.
    Click(card + c.toggle);
    EXPECT_FALSE(c.saveFile());
    EXPECT_FALSE(c.preference());
    // GetFloat gives an optional, and an empty one equals no value, so this also proves the
    // parameter exists.
    EXPECT_EQ(GameServices::Audio().GetFloat(c.parameter), SoundManager::muteValue);

    engine::Popups::Of(Engine()).Show("Pause", true);
    Frames(3);
    auto* button = Driver().Find(c.icon)->GetComponent<SwitchIconButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->icon->Pixels(), button->deactiveIcon) << "off, as the toggle left it";
    Click(c.icon);
    EXPECT_EQ(button->icon->Pixels(), button->activeIcon);
    EXPECT_TRUE(c.saveFile());
    EXPECT_TRUE(c.preference());
    EXPECT_NE(GameServices::Audio().GetFloat(c.parameter).value_or(0), SoundManager::muteValue);
    // Off once more by the icon, so the reopened toggle has a state to show that it did not set
    // itself.
    Click(c.icon);
    EXPECT_FALSE(c.saveFile());
    EXPECT_FALSE(c.preference());
    engine::Popups::Of(Engine()).Hide("Pause", true);
    Frames(2);

    ReopenProfile();
    EXPECT_FALSE(ToggleAt(card + c.toggle)->isOn()) << "the toggle shows what the icon set";
    Click(card + c.toggle);
    EXPECT_TRUE(c.saveFile());
    EXPECT_TRUE(c.preference());
  }
  // Left off in one store by an older run: shown off, and the first tap makes it heard.
  Contains::SetIsMusicOn(false);
  // The loop left music on in both stores, so one of them being off is enough to show the toggle
  // off.
  ReopenProfile();
  EXPECT_FALSE(ToggleAt(card + "MusicToggle")->isOn());
}

TEST_F(SettingsTest, TheVibrationSwitchIsOnePreferenceForBothStyles) {
  OpenProfile();
  Click("Settings/SoundCard/VibrationsToggle");
  EXPECT_FALSE(Contains::IsVibrationOn());
  // The default of 1 means a key that was never written would read as on; 0 proves the click
  // stored it under this name.
  EXPECT_EQ(GameServices::Prefs().GetInt("IsVibrationOn", 1), 0);
  engine::Popups::Of(Engine()).Show("Pause", true);
  Frames(3);
  auto* vibration = Driver().Find("Pause/VibrationButton")->GetComponent<SwitchIconButton>();
  EXPECT_EQ(vibration->icon->Pixels(), vibration->deactiveIcon);
  Click("Pause/VibrationButton");
  EXPECT_TRUE(Contains::IsVibrationOn());
}

TEST_F(SettingsTest, SlideTogglesReadTheirSwitchWhenShownAgain) {
  OpenProfile();
  const std::string card = "Settings/SoundCard/";
  for (const char* name : {"SoundEffectsToggle", "MusicToggle", "VibrationsToggle"}) {
    ASSERT_TRUE(ToggleAt(card + name)->isOn()) << name;
    Click(card + name);
  }
  ReopenProfile();
  for (const char* name : {"SoundEffectsToggle", "MusicToggle", "VibrationsToggle"}) {
    SCOPED_TRACE(name);
    engine::Toggle* toggle = ToggleAt(card + name);
    EXPECT_FALSE(toggle->isOn());
    auto* control = toggle->GetComponent<SettingToggle>();
    // isOn could be right while the slide is still drawn at the other end; exactly 0 means the
    // control took the off position as well.
    EXPECT_EQ(control->progress->progress(), 0.0f);
  }
}

TEST_F(SettingsTest, HoldingTheNameHalfASecondCopiesItOnce) {
  GameServices::Prefs();
  PlayerData::SaveNickName("Evelyn");
  OpenProfile();
  const std::string name = "Settings/IdentityCard/Nickname";
  Pointer(name, true);
  Driver().StepSeconds(0.3);
  // Released after 0.3 s, then run on to 0.8 s after the press: a timer that kept going past the
  // release would copy here.
  Pointer(name, false);
  Driver().StepSeconds(0.5);
  EXPECT_EQ(Clipboard(), "") << "a short tap copies nothing";

  Pointer(name, true);
  Driver().StepSeconds(0.55);
  EXPECT_EQ(Clipboard(), "Evelyn");
  // The clipboard is overwritten during the press, so a second copy would show. The hold reaches
  // 0.55 + 1.5 = 2.05 s, long enough for a timer that repeats each half second to fire again.
  GameServices::Device().clipboard->SetText("something else");
  Driver().StepSeconds(1.5);
  EXPECT_EQ(Clipboard(), "something else") << "one copy however long the press";
  Pointer(name, false);
  EXPECT_EQ(ToastUI::Instance()->GetText()->text, "Copied!");
}

TEST_F(SettingsTest, TheIdIsCopiedThenSharedWithTheNicknameAsPlainText) {
  GameServices::Prefs();
  // The name holds what looks like a format placeholder. Were it put into the share text before
  // the placeholders were filled, {1} could be replaced; it must come out as typed.
  PlayerData::SaveNickName("Bob{1}");
  OpenProfile();
  Click("Settings/IdentityCard/CopyButton");
  const std::string id = std::to_string(PlayerData::UniqueId());
  EXPECT_EQ(Clipboard(), id);
  EXPECT_EQ(ToastUI::Instance()->GetText()->text, "Copied!");
  ASSERT_TRUE(engine::Popups::Of(Engine()).IsVisible("FloatSharing"));
  EXPECT_EQ(Read("FloatSharing/Card/ShareButton"), "Share with friends");
  EXPECT_EQ(Read("FloatSharing/Card/Identity"), "Bob{1}#" + id);
  Click("FloatSharing/Card/ShareButton");
  // The desktop share sheet puts the text on the clipboard.
  EXPECT_EQ(Clipboard(),
            "Play against me! Add my id Bob{1}#" + id + " in the game: " + GameConfig::StoreURL());
  Click("FloatSharing/Card/CloseButton");
  Frames(20);
  EXPECT_FALSE(engine::Popups::Of(Engine()).IsVisible("FloatSharing"));
}

TEST_F(SettingsTest, TheSummaryListsTheEnabledOperationsOrAllOfThemOnline) {
  using Op = OperationEnums::Operation;
  Boot();
  PlayerData::SaveOperationStatus(Op::Multiplication, 1);
  ModeController& modes = ModeController::Instance();
  for (auto [mode, symbols] : {std::pair{ModeEnums::Type::Training, "+ x "},
                               std::pair{ModeEnums::Type::Online, "+ - x ÷ "}}) {
    modes.CurrentMode = mode;
    EXPECT_EQ(SettingsInfo::MathSymbols(), symbols) << ModeEnums::GetModeName(mode);
  }
  // The loop ended on Online, which lists all four symbols; the screen must open in Training to
  // show the two enabled.
  modes.CurrentMode = ModeEnums::Type::Training;
  modes.SetCurrentQuestionType(QuestionEnums::Type::Boolean);
  Click("StartMenu/SettingsButton");
  Frames(20);
  EXPECT_EQ(Read("Settings/SettingsInfo/MathSymbols"), "+ x ");
  EXPECT_EQ(Read("Settings/SettingsInfo/GameMode"), "True or False");
  EXPECT_EQ(Read("Settings/SettingsInfo/Difficulty"), "Elementary");
  EXPECT_EQ(Read("Settings/SettingsInfo/Settings"), "Settings");
}

TEST_F(SettingsTest, TheSelectScreenPanelShowsTheRowsOfTheModeAndType) {
  using Q = QuestionEnums::Type;
  using S = SceneEnums::SceneID;
  Boot();
  struct Case {
    S scene;
    Q type;
    bool banner, operations, duration;
  };
  // Among these cases the duration shows for Training with Chronometer alone: another type or
  // another scene drops it. The 2048 type trades both rows for its banner, and Online shows none
  // of the three.
  const Case cases[] = {{S::SceneTrainingSelect, Q::Minigame2048, true, false, false},
                        {S::SceneTrainingSelect, Q::Chronometer, false, true, true},
                        {S::SceneTrainingSelect, Q::Boolean, false, true, false},
                        {S::SceneTwoPlayerSelect, Q::Chronometer, false, true, false},
                        {S::SceneOnlineSelect, Q::Boolean, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SceneEnums::GetSceneString(c.scene) + " " + QuestionEnums::GetTypeName(c.type));
    SceneExtension::LoadLevel(nullptr, c.scene, engine::LoadSceneMode::Single);
    Frames(3);
    ModeController::Instance().SetCurrentQuestionType(c.type);
    engine::GameObject* panel = Engine().CreateObject("SettingsPanel");
    engine::GameObject* banner = Engine().CreateObject("Banner2048", panel);
    engine::GameObject* operations = Engine().CreateObject("OperationQuestion", panel);
    engine::GameObject* duration = Engine().CreateObject("GameDuration", panel);
    // Made anew for each case and before the component is added, so a line logged by an earlier
    // case can't pass the check below.
    engine::LogCapture log;
    auto* menu = panel->AddComponent<SettingsMenu>();
    menu->banner2048 = banner;
    menu->operationQuestion = operations;
    menu->GameDuration = duration;
    menu->OnEnable();  // its fields are set after it was added
    EXPECT_EQ(banner->activeSelf(), c.banner);
    EXPECT_EQ(operations->activeSelf(), c.operations);
    EXPECT_EQ(duration->activeSelf(), c.duration);
    Frames(2);
    EXPECT_TRUE(log.Contains("Current Op: add_"));
  }
}

TEST_F(SettingsTest, RateUsOpensTheStorePageOfThePlatform) {
  OpenProfile();
  auto launcher =
      std::dynamic_pointer_cast<engine::RecordingLinkLauncher>(GameServices::Device().linkLauncher);
  ASSERT_NE(launcher, nullptr);
  EXPECT_EQ(Read("Settings/RateUsButton"), "Rate us");
  Click("Settings/RateUsButton");
  ASSERT_EQ(launcher->launched.size(), 1u);
  EXPECT_EQ(launcher->launched[0], GameConfig::REMOTE_IOS_URL()) << "a desktop is no Android";
  // The flag is static and outlives the test, so it is put back straight after the click. A failed
  // ASSERT inside Click returns from Click alone, so the reset still runs.
  RateUsButton::runsOnAndroid = true;
  Click("Settings/RateUsButton");
  RateUsButton::runsOnAndroid = false;
  ASSERT_EQ(launcher->launched.size(), 2u);
  EXPECT_EQ(launcher->launched[1], GameConfig::REMOTE_ANDROID_URL());
}

}  // namespace

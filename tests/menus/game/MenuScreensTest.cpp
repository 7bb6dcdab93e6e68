/*
 * Drives the game's menus from start to select screens with injected pointer events, and checks
 * the scene, the stored difficulty band and the current mode after each step. A case usually
 * stores its band first and then calls Boot, because a start without a stored band opens the
 * difficulty panel. Find locates a control by its path and Tap presses its centre and runs frames
 * until the result shows. The cases share state through PlayerData and the ModeController and
 * LanguageController singletons. Save writes pictures for people to look at and compares nothing.
 */
#include <gtest/gtest.h>

#include "boot/GameBoot.h"
#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/LanguageController.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "match/ModeAssets.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "menus/StartMenu.h"
#include "menus/UIController.h"
#include "online/DifficultyControls.h"
#include "online/SelectUI.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"

namespace {

// Each case prepares its own stored data, so the constructor only registers the game and leaves
// booting to the case.
class MenuScreensTest : public coretest::CoreTest {
 protected:
  MenuScreensTest() { GameBoot::RegisterGame(Engine()); }
  ~MenuScreensTest() override { ModeAssets::ClearCache(); }

  // Stores no band itself, which lets a case choose between a first start and a later one.
  void Boot() {
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Frames(3);
  }
  // Takes a path whose first part names a root object. For "StartMenu/ModeButtonTraining" the
  // first ten characters are compared with "StartMenu/", and the rest is looked up below that
  // root. A root that matches but lacks the object is passed over. The result is null if nothing
  // fits, which includes a path without a slash.
  engine::GameObject* Find(const std::string& path) {
    for (engine::GameObject* root : Engine().RootObjects()) {
      if (root->name() + "/" == path.substr(0, root->name().size() + 1)) {
        if (engine::GameObject* o = root->Find(path.substr(root->name().size() + 1))) return o;
      }
    }
    return nullptr;
  }
  void Tap(engine::GameObject* object) {
    // A failed assertion leaves only this helper; the calling case goes on, with the failure
    // recorded.
    ASSERT_NE(object, nullptr);
    // The rectangle is read from the layout, so the layout has to be brought up to date first or
    // the tap could land on an old position.
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::RectF r = object->GetComponent<engine::RectTransform>()->ScreenRect();
    // Press and release are injected with a frame after each, so the input routing handles them
    // one after the other, as with a real tap. Both fall on the centre of the control.
    for (auto type : {engine::InputEventType::PointerDown, engine::InputEventType::PointerUp}) {
      engine::InputEvent e;
      e.type = type;
      e.button = 1;
      e.pressed = type == engine::InputEventType::PointerDown;
      e.position = {r.x + r.w / 2, r.y + r.h / 2};
      engine::UiSystem::Of(Engine()).Input().Inject(e);
      Frame();
    }
    // Gives a scene change or panel caused by the tap time to take effect before the caller checks
    // it.
    Frames(3);
  }
  std::string Scene() { return Engine().Scenes().ActiveSceneName(); }
  // Renders the current frame offscreen and writes it to disk. It fails only if the renderer or
  // the file cannot be made.
  void Save(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    // Prefixed: tests of other folders save their own pictures beside these, in parallel.
    ASSERT_TRUE(renderer->Screenshot(testsupport::BinaryDir() / ("menus_" + name)));
  }
};

TEST_F(MenuScreensTest, BandSixteenHasItsToggleAndNoToggleOnKeepsTheStoredBand) {
  GameServices::Prefs();
  // Band 3 is the one titled "16". It is stored before the boot, so the panel opens with that
  // toggle on.
  PlayerData::SaveDifficulty(3);
  Boot();
  UIController* host = UIController::Held();
  ASSERT_NE(host, nullptr);
  host->ShowDifficultyPopup();
  Frames(2);
  auto* selector = Engine().FindObjectOfType<DifficultySelector>();
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->ActiveIndex(), 3);
  EXPECT_EQ(MenuText::DifficultyTitle(3), "16");
  // An index with no band gives an empty title.
  EXPECT_EQ(MenuText::DifficultyTitle(7), "");
  selector->RefreshButtons(9);  // no toggle for it: all off
  EXPECT_EQ(selector->ActiveIndex(), std::nullopt);
  // The two getters differ once no toggle is on: ActiveIndex tells that none is lit, while
  // GetActiveIndex falls back to the stored band 3. Confirming in this state therefore saves 3
  // again.
  EXPECT_EQ(selector->GetActiveIndex(), 3);
  Tap(host->bigConfirmButton.get());
  EXPECT_EQ(PlayerData::LoadDifficulty(), 3);
}

// The start menu reads from the right in a right-to-left language: the player's card has its
// picture and identity at the right end and its buttons at the left, each mode card its badge at
// the right; both when the game starts in such a language and when the player switches to one.
TEST_F(MenuScreensTest, TheStartMenusCardsReadInTheLanguagesDirection) {
  // Changed before the boot, so the first round below sees a menu built in this language and not
  // one switched to it.
  LanguageController::Instance().ChangeLanguage("ar");
  Boot();
  auto centreX = [&](const std::string& path) {
    engine::UiSystem::Of(Engine()).UpdateLayout();
    engine::GameObject* object = Find("StartMenu/" + path);
    EXPECT_NE(object, nullptr) << path;
    // The failure is already recorded, so 0 merely lets the case carry on to the other checks.
    if (!object) return 0.0f;
    const engine::RectF r = object->GetComponent<engine::RectTransform>()->ScreenRect();
    return r.x + r.w / 2;
  };
  auto alignment = [&](const std::string& path) {
    engine::GameObject* object = Find("StartMenu/" + path);
    auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    // UpperCenter equals neither of the expected alignments, so a missing object or label fails
    // the comparison.
    return text ? text->alignment : engine::TextAlign::UpperCenter;
  };
  // The first "ar" is already current and takes no switch. "en" and the second "ar" then test
  // switching in both directions on a live menu.
  for (const char* code : {"ar", "en", "ar"}) {
    SCOPED_TRACE(code);
    if (GameText::CurrentLanguageCode() != code) {
      LanguageController::Instance().ChangeLanguage(code);
      // The change is announced here by the case itself, and the frames after it let the menu lay
      // itself out anew.
      EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnLanguageChanged, nullptr);
      Frames(2);
    }
    const bool mirrored = std::string(code) == "ar";
    ASSERT_EQ(GameText::IsRightToLeft(), mirrored);
    const auto leading = mirrored ? engine::TextAlign::MiddleRight : engine::TextAlign::MiddleLeft;
    // Comparing the order with `mirrored` checks both directions in one line: the picture must be
    // right of the identity for "ar" and must not be for "en".
    EXPECT_EQ(centreX("Header/Avatar") > centreX("Header/Identity"), mirrored);
    EXPECT_EQ(centreX("Header/OptionsButton") < centreX("Header/Identity"), mirrored);
    // The two buttons also swap with each other: help stands left of options in "en" and no longer
    // does in "ar".
    EXPECT_EQ(centreX("Header/HelpButton") < centreX("Header/OptionsButton"), !mirrored);
    EXPECT_EQ(alignment("Header/Identity"), leading);
    EXPECT_EQ(alignment("Header/Caption"), leading);
    for (const char* card : {"ModeButtonTraining", "ModeButtonTwoPlayer", "ModeButtonOnline"}) {
      const std::string path = card;
      EXPECT_EQ(centreX(path + "/Badge") > centreX(path + "/Text"), mirrored) << card;
      EXPECT_EQ(alignment(path + "/Text"), leading) << card;
    }
  }
}

TEST_F(MenuScreensTest, ModeButtonsLeadToTheSelectScreensAndHomeLeadsBack) {
  GameServices::Prefs();
  // With a band stored, no difficulty panel covers the mode buttons that are tapped below.
  PlayerData::SaveDifficulty(0);
  Boot();
  struct Case {
    const char* button;
    const char* scene;
    ModeEnums::Type mode;
  };
  for (const Case& c :
       {Case{"StartMenu/ModeButtonTraining", "SceneTrainingSelect", ModeEnums::Type::Training},
        Case{"StartMenu/ModeButtonTwoPlayer", "SceneTwoPlayerSelect",
             ModeEnums::Type::TwoPlayer}}) {
    SCOPED_TRACE(c.scene);
    Tap(Find(c.button));
    ASSERT_EQ(Scene(), c.scene);
    EXPECT_EQ(ModeController::Instance().CurrentMode, c.mode);
    auto* ui = Engine().FindObjectOfType<SelectUI>();
    ASSERT_NE(ui, nullptr);
    // Before any focus report the start button plays this screen's mode, first entry.
    EXPECT_EQ(ui->modeType, c.mode);
    EXPECT_EQ(ui->questionType, QuestionEnums::Type::Boolean);
    engine::GameObject* home = nullptr;
    // The select screens have different root objects, so the home button is looked for below each
    // root and the first match is kept.
    for (engine::GameObject* root : Engine().RootObjects()) {
      if (!home) home = root->Find("HomeButton");
    }
    Tap(home);
    // The next round looks for its button below StartMenu, so it can only go on once the game is
    // back there.
    ASSERT_EQ(Scene(), "SceneStartMenu");
  }
}

TEST_F(MenuScreensTest, DurationSliderRoundsHalvesToEvenAndSetsTimedTraining) {
  GameServices::Prefs();
  PlayerData::SaveDifficulty(0);
  Boot();
  Tap(Find("StartMenu/ModeButtonTraining"));
  auto* switcher = Engine().FindObjectOfType<DifficultySwitcher>();
  ASSERT_NE(switcher, nullptr);
  // Halves go to the even neighbour: 45.5 becomes 46, but 44.5 becomes 44, where rounding halves
  // up would give 45. The whole value 300 stays as it is.
  for (auto [value, shown] : {std::pair{45.5f, 46}, {44.5f, 44}, {300.0f, 300}}) {
    switcher->gamedurationSlider->SetValue(value);
    EXPECT_EQ(switcher->gamedurationTime->text, std::to_string(shown));
    // GetTime answers for the current question type, so timed training is made current before its
    // duration is read.
    ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Chronometer);
    EXPECT_EQ(ModeController::Instance().GetTime(), static_cast<float>(shown));
  }
}

// Whatever question type was played last, the slider shows timed training's own duration, within
// its range, on every visit; a duration set on one visit is there on the next.
TEST_F(MenuScreensTest, DurationSliderShowsTimedTrainingsTimeOnEveryVisit) {
  GameServices::Prefs();
  PlayerData::SaveDifficulty(0);
  Boot();
  engine::GameObject* home = nullptr;
  // Stores the question type before opening the screen, as if it had been played last, and returns
  // the switcher of the newly loaded screen, or null if there is none.
  const auto visit = [&](QuestionEnums::Type stored) -> DifficultySwitcher* {
    ModeController::Instance().SetCurrentQuestionType(stored);
    Tap(Find("StartMenu/ModeButtonTraining"));
    return Engine().FindObjectOfType<DifficultySwitcher>();
  };
  // Goes back by the screen's home button. The assertion inside ends only this lambda, not the
  // case.
  const auto leave = [&] {
    for (engine::GameObject* root : Engine().RootObjects()) {
      if (engine::GameObject* h = root->Find("HomeButton")) home = h;
    }
    Tap(home);
    ASSERT_EQ(Scene(), "SceneStartMenu");
  };
  // Boolean comes again at the end, to show that visits with the other types have not disturbed
  // the 90 seconds shown for timed training.
  for (const auto type : {QuestionEnums::Type::Boolean, QuestionEnums::Type::Chronometer,
                          QuestionEnums::Type::Minigame2048, QuestionEnums::Type::Boolean}) {
    SCOPED_TRACE(static_cast<int>(type));
    DifficultySwitcher* switcher = visit(type);
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->gamedurationTime->text, "90");
    EXPECT_EQ(switcher->gamedurationSlider->value(), 90.0f);
    leave();
  }
  DifficultySwitcher* switcher = visit(QuestionEnums::Type::Boolean);
  switcher->gamedurationSlider->SetValue(120);
  leave();
  // Fetched again, because the earlier switcher belonged to the screen that was just left.
  switcher = visit(QuestionEnums::Type::Boolean);
  EXPECT_EQ(switcher->gamedurationTime->text, "120");
  EXPECT_EQ(switcher->gamedurationSlider->value(), 120.0f);
}

TEST_F(MenuScreensTest, DifficultySwitcherWrapsAndReloadsTheBand) {
  GameServices::Prefs();
  PlayerData::SaveDifficulty(0);
  Boot();
  Tap(Find("StartMenu/ModeButtonTraining"));
  Tap(Find("TrainingSelect/Difficulty/PrevDifficulty"));
  // The bands run from 0 to 3, so one step back from 0 wraps to 3, and the step forward below
  // wraps from 3 to 0.
  EXPECT_EQ(PlayerData::LoadDifficulty(), 3);
  Tap(Find("TrainingSelect/Difficulty/NextDifficulty"));
  EXPECT_EQ(PlayerData::LoadDifficulty(), 0);
  // The mode controller must follow the stored band; its category id is the band's number as text.
  EXPECT_EQ(ModeController::Instance().CurrentAgeCategory.id, "0");
}

TEST_F(MenuScreensTest, FirstStartOpensTheDifficultyPanelUntilABandIsChosen) {
  GameServices::Prefs();
  // No band is stored before this boot, and that is what makes it a first start.
  Boot();
  ASSERT_EQ(Scene(), "SceneStartMenu");
  EXPECT_FALSE(PlayerData::CheckIfDifficultyExists()) << "nothing chose a band yet";
  UIController* host = UIController::Held();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->CurrentPopUp, UIEnums::Popup::Difficulty);
  ASSERT_TRUE(host->difficultySelector->activeInHierarchy());
  // Toggle2 stands for band 2, the number expected in storage and as the category id after the
  // confirm.
  Tap(host->difficultySelector->Find("Toggle2"));
  Tap(host->bigConfirmButton.get());
  Frames(3);
  EXPECT_EQ(Scene(), "SceneStartMenu");
  EXPECT_EQ(PlayerData::LoadDifficulty(), 2);
  EXPECT_EQ(ModeController::Instance().CurrentAgeCategory.id, "2");
  EXPECT_FALSE(host->difficultySelector->activeInHierarchy()) << "the next start is no first one";
}

// Both band panels clear the player's operation switches and load the new band's, as the
// select screen's switcher does; an operation stays on for training.
class BandPanelTest : public MenuScreensTest, public testing::WithParamInterface<bool> {};

TEST_P(BandPanelTest, ConfirmClearsTheOperationSwitchesAndReloadsThemForTheNewBand) {
  using Op = OperationEnums::Operation;
  // True takes the age slider's panel, false the one with toggles. Both end at the same confirm
  // button and share the checks after it.
  const bool agePanel = GetParam();
  GameServices::Prefs();
  PlayerData::SaveDifficulty(0);
  Boot();
  // Set to the opposite of the defaults, addition off and subtraction on, so that the confirm has
  // to change both switches for the checks to pass.
  PlayerData::SaveOperationStatus(Op::Addition, 0);
  PlayerData::SaveOperationStatus(Op::Subtraction, 1);
  UIController* host = UIController::Held();
  ASSERT_NE(host, nullptr);
  int changes = 0;
  static const char kKey = 0;
  EventDispatcher::Instance().RegisterEvent(
      EventEnums::EventID::OnOperationChanged, nullptr,
      EventCallback::Make(this, &kKey, [&changes](const std::any&) { ++changes; }));
  if (agePanel) {
    host->ShowAgeCategoriesPopup();
    Frames(2);
    auto* age = Engine().FindObjectOfType<AgeCategorySlider>();
    ASSERT_NE(age, nullptr);
    // Slider value 1 is the same band as Toggle1 in the other branch.
    age->slider->SetValue(1);
  } else {
    host->ShowDifficultyPopup();
    Frames(2);
    Tap(host->difficultySelector->Find("Toggle1"));
  }
  Tap(host->bigConfirmButton.get());
  EXPECT_EQ(PlayerData::LoadDifficulty(), 1);
  // Back to the defaults: addition alone.
  EXPECT_EQ(PlayerData::LoadOperationActivation(Op::Subtraction), 0);
  EXPECT_EQ(PlayerData::LoadOperationActivation(Op::Addition), 1);
  // At least one announcement is asked for, not an exact count, so reloading may report the
  // switches one by one.
  EXPECT_GE(changes, 1);
  ModeController& modes = ModeController::Instance();
  EXPECT_EQ(modes.CurrentAgeCategory.id, "1");
  EXPECT_FALSE(modes.CheckThereNoOperationActivated());
}

INSTANTIATE_TEST_SUITE_P(MenuScreens, BandPanelTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                           // Gives the two runs readable names in place of their parameter's
                           // index.
                           return p.param ? "AgeSlider" : "Toggles";
                         });

// Saves the menus as a player sees them, for a look: the first start with its difficulty panel,
// the start menu, both select screens and the age panel over the training select screen.
TEST_F(MenuScreensTest, RendersTheMenusAndTheirPanels) {
  GameServices::Prefs();
  // No band is stored, so the first picture shows the difficulty panel over the menu.
  Boot();
  Save("first_start.png");
  UIController* host = UIController::Held();
  ASSERT_NE(host, nullptr);
  // A band has to be chosen and confirmed to close the panel, or it would cover the start menu in
  // the next picture.
  Tap(host->difficultySelector->Find("Toggle1"));
  Tap(host->bigConfirmButton.get());
  Frames(3);
  Save("start_menu.png");
  Tap(Find("StartMenu/ModeButtonTwoPlayer"));
  ASSERT_EQ(Scene(), "SceneTwoPlayerSelect");
  Save("two_player_select.png");
  // Returns through the controller directly, without looking for the screen's home button.
  host->BackToHome();
  Frames(3);
  Tap(Find("StartMenu/ModeButtonTraining"));
  ASSERT_EQ(Scene(), "SceneTrainingSelect");
  Save("training_select.png");
  Tap(Find("TrainingSelect/Settings/AgeButton"));
  Frames(2);
  Save("training_select_age_panel.png");
}

}  // namespace

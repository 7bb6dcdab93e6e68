/*
 * Plays the help pages, guide popup, information panel and give-up popup through the engine's test
 * driver, and checks two small components, the input focus notifier and the timing probe. The
 * fixture's helpers click or tap, let frames pass so that the interface settles, then read texts
 * and popup visibility. Expected captions come from GameText, so the tests follow the translation
 * table instead of repeating its wording. Tests that need a screen call Boot first; those for the
 * two components build a bare canvas instead. Screenshots are written along the way but not
 * compared with anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/GameBoot.h"
#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiSystem.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeAssets.h"
#include "match/ModeController.h"
#include "match_screens/AbandonPopup.h"
#include "menus/HelpMenu.h"
#include "menus/InputForcus.h"
#include "menus/Test.h"
#include "menus/UIController.h"
#include "online/GuidePopup.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using ModeEnums::Type;
using Q = QuestionEnums::Type;
using EventEnums::EventID;

// A booted game on the start menu, played through the engine's test driver.
class HelpGuideTest : public coretest::CoreTest {
 protected:
  // Registers the game without loading a scene, so a test that needs the start menu has to call
  // Boot itself.
  HelpGuideTest() : driver_(Engine()) { GameBoot::RegisterGame(Engine()); }
  ~HelpGuideTest() override { ModeAssets::ClearCache(); }

  // The preferences and a difficulty are in place before the boot scene loads. A difficulty that
  // already exists is left alone.
  void Boot() {
    GameServices::Prefs();
    if (!PlayerData::CheckIfDifficultyExists()) PlayerData::SaveDifficulty(0);
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Frames(3);
  }
  // Waits 20 frames after the click, which suits checks on the settled screen. A test that needs
  // its own timing calls driver_.Click directly. A failed ASSERT here leaves only this helper, not
  // the calling test.
  void Click(const std::string& path) {
    const auto outcome = driver_.Click(path);
    ASSERT_TRUE(outcome.ok) << path << ": " << outcome.message;
    Frames(20);
  }
  // A tap at the object's centre, through the input routing.
  void Tap(engine::GameObject& object) {
    // The layout is brought up to date first, because the tap point is computed from the object's
    // screen rectangle.
    engine::UiSystem::Of(Engine()).UpdateLayout();
    driver_.TapAt(object.GetComponent<engine::RectTransform>()->ScreenRect().Center());
    Frames(20);
  }
  // A missing object yields a marker containing its path, so a comparison fails with a telling
  // message instead of matching an empty text.
  std::string Read(const std::string& path) {
    return driver_.ReadText(path).value_or("<missing " + path + ">");
  }
  bool Visible(const std::string& popup) { return engine::Popups::Of(Engine()).IsVisible(popup); }
  engine::Text* LabelOf(const engine::Ref<engine::Text>& ref) { return ref.get(); }
  // Draws one frame offscreen and writes it under the "screens" folder of the binary directory,
  // creating the folder when needed. Saving again under the same name targets the same path.
  void Save(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(renderer->Screenshot(dir / name));
  }
  // The guide button of the carousel entry showing this question type, on screen.
  engine::GameObject* GuideButtonFor(Q type) {
    for (GuideButton* b : Engine().FindObjectsOfType<GuideButton>()) {
      // Several buttons may exist for one type, so inactive ones and those outside the screen are
      // passed over.
      if (b->questionType != type || !b->gameObject().activeInHierarchy()) continue;
      engine::UiSystem::Of(Engine()).UpdateLayout();
      const auto centre = b->GetComponent<engine::RectTransform>()->ScreenRect().Center();
      // Only the horizontal centre decides: an entry centred at 360 is taken, one at 1080 or at
      // exactly 720 is not. When no button qualifies the result is null, which callers have to
      // check before tapping.
      if (centre.x > 0 && centre.x < 720) return &b->gameObject();
    }
    return nullptr;
  }
  // Gives null when the popup does not exist or has no GuidePopup component.
  GuidePopup* Guide() {
    engine::Popup* popup = engine::Popups::Of(Engine()).Get(GuidePopup::kPopupName);
    return popup ? popup->GetComponent<GuidePopup>() : nullptr;
  }

  engine::TestDriver driver_;
};

TEST_F(HelpGuideTest, CarouselGuideShowsThePictureAndTextOfItsEntry) {
  Boot();
  Click("ModeButtonTraining");
  ASSERT_EQ(Engine().Scenes().ActiveSceneName(), "SceneTrainingSelect");
  Save("training_select_guide_button.png");
  struct Case {
    Q type;
    const char* term;
    const char* picture;
  };
  // The cases must stay in carousel order, since a pass finds its button only if its entry is the
  // one on screen.
  for (const Case& c : {Case{Q::Boolean, "tutorial_training_truefalse", "truefalse"},
                        Case{Q::Chronometer, "tutorial_training_multiplechoices", "multiple"},
                        Case{Q::Minigame2048, "tutorial_training_2048", "2048"}}) {
    SCOPED_TRACE(c.term);
    engine::GameObject* button = GuideButtonFor(c.type);
    ASSERT_NE(button, nullptr);
    Tap(*button);
    ASSERT_TRUE(Visible(GuidePopup::kPopupName));
    GuidePopup* guide = Guide();
    EXPECT_EQ(guide->title->text, GameText::Translate("tutorial", false));
    EXPECT_EQ(guide->descText->text, GameText::Translate(c.term, false));
    // The three comparisons together require that exactly one picture is active, so a picture left
    // over from the previous pass is caught.
    EXPECT_EQ(guide->truefalseGuide->activeSelf(), c.type == Q::Boolean);
    EXPECT_EQ(guide->multipleChoicesGuide->activeSelf(), c.type == Q::Chronometer);
    EXPECT_EQ(guide->minigame2048Guide->activeSelf(), c.type == Q::Minigame2048);
    Save(std::string("guide_") + c.picture + ".png");
    Click("Guide/Card/XButton");
    EXPECT_FALSE(Visible(GuidePopup::kPopupName));
    // Also pressed after the third case, so the Escape check below relies on the carousel having
    // come round to the Boolean entry again.
    driver_.PressKey("Right");  // the next entry
    // Twice the usual wait: the next entry's centre has to be within the screen before
    // GuideButtonFor looks for it.
    Frames(40);
  }
  // Escape closes the guide, not the screen beneath it.
  Tap(*GuideButtonFor(Q::Boolean));
  ASSERT_TRUE(Visible(GuidePopup::kPopupName));
  driver_.PressKey("Escape");
  Frames(20);
  EXPECT_FALSE(Visible(GuidePopup::kPopupName));
  EXPECT_EQ(Engine().Scenes().ActiveSceneName(), "SceneTrainingSelect");
}

// Calls the text lookup directly, with no boot and no popup, to cover pairs of mode and type that
// the training carousel cannot show.
TEST_F(HelpGuideTest, TutorialTextsOfEveryModeAndType) {
  struct Case {
    Type mode;
    Q type;
    const char* term;  // null: no tutorial
  };
  for (const Case& c : {
           Case{Type::TwoPlayer, Q::Boolean, "tutorial_twoplayers_truefalse"},
           Case{Type::TwoPlayer, Q::Chronometer, "tutorial_twoplayers_multiplechoices"},
           Case{Type::Online, Q::Boolean, "tutorial_online_truefalse"},
           Case{Type::Online, Q::Chronometer, "tutorial_online_multiplechoices"},
           Case{Type::Training, Q::Boolean, "tutorial_training_truefalse"},
           Case{Type::Training, Q::Chronometer, "tutorial_training_multiplechoices"},
           Case{Type::Training, Q::Minigame2048, "tutorial_training_2048"},
           Case{Type::Online, Q::Minigame2048, nullptr},
           Case{Type::TwoPlayer, Q::Minigame2048, nullptr},
       }) {
    // A null term stands for an empty expected text, as for the 2048 game outside training.
    const std::string expected = c.term ? GameText::Translate(c.term, false) : "";
    EXPECT_EQ(GuidePopup::GetRawTutorialText(c.mode, c.type), expected)
        << static_cast<int>(c.mode) << "/" << static_cast<int>(c.type);
    // Without this check a term lacking a translation could pass unnoticed, with both sides of the
    // comparison empty.
    if (c.term) {
      EXPECT_FALSE(expected.empty()) << c.term << " has no English text";
    }
  }
}

// The picture depends on the question type alone, while the text needs a matching pair of mode and
// type. Online with the 2048 game therefore gives a picture and an empty description.
TEST_F(HelpGuideTest, GuideForAPairWithoutTutorialShowsThePictureWithNoText) {
  Boot();
  // The popup is opened by name first; the component's own Show then fills it for a mode and type.
  engine::Popups::Of(Engine()).Show(GuidePopup::kPopupName);
  GuidePopup* guide = Guide();
  ASSERT_NE(guide, nullptr);
  guide->Show(Type::Online, Q::Minigame2048);
  EXPECT_TRUE(guide->minigame2048Guide->activeSelf());
  EXPECT_FALSE(guide->truefalseGuide->activeSelf());
  EXPECT_EQ(guide->descText->text, "");
  // A type with no picture leaves the pictures as they were.
  guide->Show(Type::Training, static_cast<Q>(7));
  // This is still the picture set by the previous Show, so the two calls must keep their order for
  // the check to mean anything.
  EXPECT_TRUE(guide->minigame2048Guide->activeSelf());
  EXPECT_EQ(guide->descText->text, "");
}

TEST_F(HelpGuideTest, HelpPageFromTheStartMenu) {
  Boot();
  Save("start_menu_help_button.png");
  Click("HelpButton");
  ASSERT_TRUE(Visible(HelpMenu::kPopupName));
  // The pointer is used again after the page has been closed and reopened, so the test depends on
  // the same HelpMenu object being shown each time.
  auto* help = Engine().FindObjectOfType<HelpMenu>();
  ASSERT_NE(help, nullptr);
  struct Case {
    // A reference to the menu's own field, so the check reads the label the page displays.
    engine::Ref<engine::Text>& label;
    const char* term;
  };
  for (const Case& c : {Case{help->helpTitle, "Text_title_popup_help"},
                        Case{help->difficultyTitle, "difficulty_level"},
                        Case{help->elementaryLevelGuide, "difficulty_level_guide_1"},
                        Case{help->advanceLevelGuide, "difficulty_level_guide_3"},
                        Case{help->gameModeOnline2PGuideDesc, "game_mode_guide_2"},
                        Case{help->gameModeTrainingGuideTrueFalseDesc, "game_mode_guide_5"},
                        Case{help->calculationTypeTitle, "calculation_type"},
                        Case{help->calculationTypeDesc, "question_type_guide_1"}}) {
    EXPECT_EQ(c.label->text, GameText::Translate(c.term, false)) << c.term;
    // Equality alone would accept a label and a translation that are both empty.
    EXPECT_FALSE(c.label->text.empty()) << c.term;
  }
  // The left-to-right starting point for the alignment checks that follow the language change.
  EXPECT_EQ(help->calculationTypeDesc->alignment, engine::TextAlign::UpperLeft);
  Save("help_page.png");
  Click("Help/Card/XButton");
  EXPECT_FALSE(Visible(HelpMenu::kPopupName));

  // In a right-to-left language every label but the page title is aligned top-right, and
  // back in a left-to-right one they return to the left.
  SetLanguage("ar");
  ASSERT_TRUE(GameText::IsRightToLeft());
  Click("HelpButton");
  // The language was changed while the page was closed, so the alignments are read after it has
  // been opened again.
  EXPECT_EQ(help->helpTitle->alignment, engine::TextAlign::MiddleCenter);
  for (auto* label : {help->difficultyTitle.get(), help->intermediateLevelGuide.get(),
                      help->gameModeTrainingGuideTitle.get(), help->calculationTypeDesc.get()}) {
    EXPECT_EQ(label->alignment, engine::TextAlign::UpperRight) << label->gameObject().name();
  }
  driver_.PressKey("Escape");
  Frames(20);
  EXPECT_FALSE(Visible(HelpMenu::kPopupName));
  // Switched back with the page closed, so the last check shows that reopening restores the left
  // alignment too.
  SetLanguage("en");
  Click("HelpButton");
  EXPECT_EQ(help->calculationTypeDesc->alignment, engine::TextAlign::UpperLeft);
}

// The "i" and "?" buttons of the start menu, tapped: the information panel's two link buttons
// carry readable captions at their own size (an underlined caption once shrank to a dash),
// and the help page has a title of its own, not the information panel's.
TEST_F(HelpGuideTest, TheInformationPanelsLinksAreCaptionedAndTheHelpPageHasItsOwnTitle) {
  Boot();
  Click("InfoButton");
  UIController* host = UIController::Instance();
  // The information panel is tracked by the UIController's current popup, whereas the help page is
  // looked up by name in Popups.
  ASSERT_EQ(host->CurrentPopUp, UIEnums::Popup::Infos);
  struct Link {
    const char* path;
    const char* term;
  };
  for (const Link& link : {Link{"PolicyButton/Text", "Text_desc_button_privacypolicy"},
                           Link{"TermOfUseButton/Text", "Text_desc_button_termofuse"}}) {
    SCOPED_TRACE(link.path);
    engine::GameObject* object = driver_.Find(link.path);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->activeInHierarchy());
    auto* caption = object->GetComponent<engine::Text>();
    EXPECT_EQ(caption->text, GameText::Translate(link.term, true));
    // More than three characters rules out a caption reduced to a dash, and the font size below
    // rules out one that is readable only in the data.
    EXPECT_GT(caption->text.size(), 3u);
    EXPECT_EQ(caption->style, engine::kStyleUnderline);
    EXPECT_GE(caption->fontSize, 24.0f);
  }
  // Read while the panel is open and kept for the comparison with the help page's title at the
  // end.
  const std::string infoTitle = Read("UIController/Main/PopUpParent/Title");
  Save("info_panel.png");
  Click("XButton");
  // Closing deactivates the panel's root but leaves it in place, so it can still be found.
  ASSERT_FALSE(driver_.Find("UIController/Main")->activeSelf());

  Click("HelpButton");
  ASSERT_TRUE(Visible(HelpMenu::kPopupName));
  const std::string helpTitle = Read("Help/Card/HelpTitle");
  EXPECT_EQ(helpTitle, GameText::Translate("Text_title_popup_help", true));
  EXPECT_FALSE(helpTitle.empty());
  // Inequality alone would also hold for a missing title, since Read puts the path in its marker;
  // the equality check above excludes that.
  EXPECT_NE(helpTitle, infoTitle);
}

// Records the bus events a test listens to.
class Recorder {
 public:
  // The callback captures this and is registered with the address of key_, so a recorder must stay
  // where it was built while events may arrive. Members are initialised before the constructor
  // body, so life_ is already set when it is handed over.
  explicit Recorder(EventID id) {
    EventDispatcher::Instance().RegisterEvent(
        id, nullptr,
        EventCallback::Make(
            this, &key_, [this](const std::any& p) { payloads.push_back(p); }, life_));
  }
  // Kept in order of arrival and untyped; the test casts a payload to the type it expects.
  std::vector<std::any> payloads;

 private:
  // Its address serves as the key; the value is not read.
  char key_ = 0;
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

TEST_F(HelpGuideTest, GiveUpOutsideARoomEndsTheLocalMatchOnce) {
  Boot();
  // The mode and question type are set by hand before the load, because the test skips the menus
  // that lead to a match.
  ModeController::Instance().CurrentMode = Type::Training;
  ModeController::Instance().SetCurrentQuestionType(Q::Boolean);
  Engine().Scenes().LoadScene(
      SceneEnums::GetSceneString(SceneEnums::SceneID::SceneTrainingTrueFalse));
  Frames(200);
  // Created once the match screen has been running, so events from loading are not counted.
  Recorder ends(EventID::OnEndGame);

  UIController::Instance()->ShowAbandonPopUp();
  Frames(20);
  ASSERT_TRUE(Visible(AbandonPopup::kPopupName));
  EXPECT_EQ(Read("Abandon/Card/Title"), GameText::Translate("Text_title_popup_abandon", false));
  EXPECT_EQ(Read("Abandon/Card/Desc"), GameText::Translate("Text_desc_popup_abandon", false));
  Save("abandon_popup.png");
  Click("Abandon/Card/CancelButton");
  EXPECT_FALSE(Visible(AbandonPopup::kPopupName));
  // Cancelling must close the popup without ending the match. The empty list also means that the
  // single event counted later comes from the confirmation.
  EXPECT_TRUE(ends.payloads.empty());

  UIController::Instance()->ShowAbandonPopUp();
  Frames(20);
  // Two quick taps on the confirmation end the match once.
  engine::GameObject* confirm = driver_.Find("Abandon/Card/ConfirmButton");
  ASSERT_NE(confirm, nullptr);
  // The point is taken once, before the first tap, so the second tap lands on the same spot even
  // if the popup has reacted. No Frames call stands between the two, which is what makes them
  // quick.
  const auto centre = driver_.CentreOf("Abandon/Card/ConfirmButton");
  ASSERT_TRUE(centre);
  driver_.TapAt(*centre);
  driver_.TapAt(*centre);
  ASSERT_EQ(ends.payloads.size(), 1u);
  // The pointer form of any_cast gives null for another type, so a wrong payload fails the test
  // here instead of throwing on the next check.
  ASSERT_NE(std::any_cast<std::int32_t>(&ends.payloads[0]), nullptr);
  EXPECT_EQ(std::any_cast<std::int32_t>(ends.payloads[0]),
            GameServices::Realtime().LocalPlayer().actorNumber);
  // The match ends on its result screen, and the popup goes with the match screen.
  Frames(120);
  EXPECT_EQ(Engine().Scenes().ActiveSceneName(), "SceneGameOverTraining");
  EXPECT_FALSE(Visible(AbandonPopup::kPopupName));
}

// Compares the plain and the rich-text variant side by side: both raise their event once per
// focus, but only the plain one makes a sound.
TEST_F(HelpGuideTest, InputFocusIsRaisedOncePerFocus) {
  engine::GameObject* canvas = engine::ui::CreateCanvas(Engine(), "Canvas");
  engine::InputField* plain =
      engine::ui::CreateInputField(*canvas, "Plain", {60, 200, 600, 100}, "");
  engine::InputField* rich = engine::ui::CreateInputField(*canvas, "Rich", {60, 400, 600, 100}, "");
  auto* plainFocus = plain->gameObject().AddComponent<InputForcus>();
  auto* richFocus = rich->gameObject().AddComponent<RichTextInputForcus>();
  int plainRaised = 0, richRaised = 0;
  plainFocus->onInputFocused.ConnectPersistent([&] { ++plainRaised; });
  richFocus->onInputFocused.ConnectPersistent([&] { ++richRaised; });
  Frames(2);
  // Started after the fields are set up, so the counts below begin with the first click.
  engine::LogCapture log;

  ASSERT_TRUE(driver_.Click("Plain"));
  Frames(30);
  EXPECT_EQ(plainRaised, 1) << "not every frame the field keeps the focus";
  // The flag stays set while the field holds the focus, which goes with the event not being raised
  // again during the 30 frames.
  EXPECT_TRUE(plainFocus->isSentEvent);
  EXPECT_EQ(log.Count("Play sound sx_button_tap"), 1u);
  // Focusing the other field ends this edit: the next focus counts again.
  ASSERT_TRUE(driver_.Click("Rich"));
  Frames(30);
  EXPECT_EQ(richRaised, 1);
  EXPECT_FALSE(plainFocus->isSentEvent);
  EXPECT_EQ(log.Count("Play sound sx_button_tap"), 2u) << "the plain field's end of edit taps";
  ASSERT_TRUE(driver_.Click("Plain"));
  Frames(30);
  EXPECT_EQ(plainRaised, 2);
  EXPECT_EQ(richRaised, 1);
  // Three focuses in all: plain, rich, then plain again. The sounds also add up to three, but from
  // the first plain focus, the plain field's end of edit and the second plain focus.
  EXPECT_EQ(log.Count("Input Focused"), 3u);
  // The rich-text field's focus and end of edit make no sound.
  EXPECT_EQ(log.Count("Play sound sx_button_tap"), 3u);
}

TEST_F(HelpGuideTest, TimingProbeStartsOverOnceAMinuteHasPassed) {
  engine::GameObject* canvas = engine::ui::CreateCanvas(Engine(), "Canvas");
  engine::Text* label = engine::ui::CreateText(*canvas, "Probe", {0, 0, 300, 60}, "");
  // The leading :: picks the game's class; inside a fixture the bare name would find GoogleTest's
  // own Test base class.
  auto* probe = label->gameObject().AddComponent<::Test>();
  // Checked before a frame has run, so the font has to be in place as soon as the component is
  // added.
  EXPECT_EQ(label->font, GameConfig::DefaultFont().resource);
  engine::LogCapture log;
  // Thirty frames of one second each, so half a minute passes without real waiting.
  Frames(30, 1.0);
  EXPECT_NEAR(probe->GetIntervalSecond(), 30, 0.1);
  EXPECT_TRUE(log.Contains("Not yet: 30"));
  Frames(31, 1.0);
  // Reading below a minute must not restart the count: 30 + 31 gives 61, while a restart at the
  // first reading would give 31.
  EXPECT_NEAR(probe->GetIntervalSecond(), 61, 0.1);
  EXPECT_TRUE(log.Contains("1 minuted passed 61"));
  // No frame passes between the two readings, so a value near 0 shows that the reading of 61
  // itself restarted the count.
  EXPECT_NEAR(probe->GetIntervalSecond(), 0, 0.1) << "counting starts over";
}

TEST_F(HelpGuideTest, OnlineMatchGiveUpButtonOpensTheConfirmation) {
  Boot();
  ModeController::Instance().CurrentMode = Type::Online;
  // Set together with the mode and question type before the scene loads, so the online match
  // starts with the bot setting in place.
  ModeController::Instance().IsBot = true;
  ModeController::Instance().SetCurrentQuestionType(Q::Boolean);
  Engine().Scenes().LoadScene(
      SceneEnums::GetSceneString(SceneEnums::SceneID::SceneOnlineTrueFalse));
  Frames(300);
  // Goes through the button on the match screen, while the training test above opens the same
  // popup by calling the UIController.
  Click("AbandonButton");
  EXPECT_TRUE(Visible(AbandonPopup::kPopupName));
  Save("online_abandon.png");
  Click("Abandon/Card/CancelButton");
  EXPECT_FALSE(Visible(AbandonPopup::kPopupName));
}

}  // namespace

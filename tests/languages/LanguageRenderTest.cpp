/*
 * Draws the main screens off screen in one language per run, saves them as pictures and measures
 * the pixels. The language is set before the game boots; KeyScreens then walks from the start menu
 * through a training match, its result and a multiple-choice question to the settings. On each
 * stop Render captures the frame, RectOf supplies rectangles from the live layout, and InkOf or
 * GlyphsOf turns the pixels of one palette colour into boxes to compare with them. Rectangles have
 * to be read while the pictured screen is still loaded, since they come from the scene and not
 * from the picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/GameServices.h"
#include "core/SceneEnums.h"
#include "engine/locale/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "match_screens/BaseUI.h"
#include "match_screens/ResultButton.h"
#include "tests/languages/SampleTables.h"
#include "tests/profile/ProfileFixture.h"
#include "tests/support/TestPaths.h"
#include "uikit/GamePalette.h"

namespace {

using SceneEnums::SceneID;

struct Language {
  std::string code;
  bool sample;
};

// Where a colour is drawn inside a rectangle of a picture.
struct Box {
  // All four sides are inclusive pixel positions, and the defaults describe an empty box.
  int left = 0, top = 0, right = -1, bottom = -1;
  // Looking at the horizontal sides is enough, because InkOf moves all four sides together.
  bool Empty() const { return right < left; }
  // For pixels 10 to 13 this gives 11.5, half a pixel less than the middle of the area they cover;
  // the tolerances of the checks absorb that.
  float CentreX() const { return (static_cast<float>(left) + static_cast<float>(right)) / 2; }
  float CentreY() const { return (static_cast<float>(top) + static_cast<float>(bottom)) / 2; }
};

bool Near(const engine::Image& image, int x, int y, engine::Color c, int tolerance) {
  // Pixels are stored row by row with four bytes each: in a picture 100 wide, x 3 and y 2 start at
  // byte (200 + 3) * 4 = 812. The caller keeps x and y inside the picture.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  // The differences of red, green and blue are added up and alpha is ignored, so 10, 20 and 10 off
  // makes 40, which a tolerance of 40 just accepts.
  return std::abs(image.rgba[i] - c.r) + std::abs(image.rgba[i + 1] - c.g) +
             std::abs(image.rgba[i + 2] - c.b) <=
         tolerance;
}

Box InkOf(const engine::Image& image, const engine::RectF& r, engine::Color c, int tolerance = 40) {
  // The box starts inside out, so the first matching pixel sets every side, and with no match it
  // stays Empty.
  Box box{image.width, image.height, -1, -1};
  // The rectangle is clipped to the picture, its edges are cut to whole pixels and the far edge is
  // left out: x 10.6 with width 5 searches columns 10 to 14.
  const int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
  const int x1 = std::min(image.width, static_cast<int>(r.x + r.w));
  const int y1 = std::min(image.height, static_cast<int>(r.y + r.h));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!Near(image, x, y, c, tolerance)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The glyphs of a colour in a rectangle, left to right: stretches of columns holding ink.
std::vector<Box> GlyphsOf(const engine::Image& image, const engine::RectF& r, engine::Color c) {
  std::vector<Box> glyphs;
  const Box all = InkOf(image, r, c);
  // Without any ink the left side lies beyond the right one, so the loop does not run and the list
  // stays empty.
  for (int x = all.left; x <= all.right; ++x) {
    const Box column = InkOf(image, {static_cast<float>(x), r.y, 1, r.h}, c);
    if (column.Empty()) continue;
    // A column that does not follow directly on the last glyph starts a new one: ink in columns 3,
    // 4 and 6 gives the boxes 3 to 4 and 6 to 6. Glyphs that touch therefore count as one.
    if (glyphs.empty() || glyphs.back().right != x - 1) {
      glyphs.push_back(column);
    } else {
      Box& g = glyphs.back();
      g.right = x;
      g.top = std::min(g.top, column.top);
      g.bottom = std::max(g.bottom, column.bottom);
    }
  }
  return glyphs;
}

// Whether a glyph's ink has a blank row across it (the dot of "?" sits apart).
bool HasBlankRow(const engine::Image& image, const Box& g, engine::Color c) {
  // The top and bottom rows hold ink by the way the box was made, so only the rows between them
  // are looked at.
  for (int y = g.top + 1; y < g.bottom; ++y) {
    const Box row = InkOf(image,
                          {static_cast<float>(g.left), static_cast<float>(y),
                           static_cast<float>(g.right - g.left + 1), 1},
                          c);
    if (row.Empty()) return true;
  }
  return false;
}

std::string NameOf(const testing::TestParamInfo<Language>& info) {
  std::string name = info.param.code + (info.param.sample ? "_sample" : "");
  // GoogleTest allows only letters, digits and underscores in these names. The same name starts
  // the picture's file name, as in "ar_sample_settings.png".
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// The start menu, a true/false and a multiple-choice question, the result and the settings,
// saved as pictures in one language (with that language's table, or with the sample table
// written in its script).
class LanguageRenderTest : public profiletest::ProfileTest,
                           public testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    // The stored choice, the added terms and the current language are all in place before Boot, so
    // the game starts up in the language under test.
    GameServices::Prefs();
    PlayerData::SaveDefaultLanguage(GetParam().code);
    if (GetParam().sample) {
      GameServices::Localization().AddTerms(GetParam().code,
                                            languagetest::SampleTable(GetParam().code));
    }
    GameServices::Localization().SetCurrentLanguage(GetParam().code);
    Boot();
  }

  engine::Image Render(const std::string& screen) {
    auto renderer = engine::Renderer::CreateOffscreen();
    EXPECT_TRUE(renderer);
    if (!renderer) return {};
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = testsupport::BinaryDir() / "language-render";
    std::filesystem::create_directories(dir);
    // NameOf reads only the parameter, so the index 0 given here has no effect on the file name.
    EXPECT_TRUE(renderer->Screenshot(dir / (NameOf({GetParam(), 0}) + "_" + screen + ".png")));
    return renderer->ReadFrame().value_or(engine::Image{});
  }

  bool RightToLeft() const { return engine::Localization::IsRightToLeft(GetParam().code); }
  engine::RectF RectOf(const std::string& path) {
    // The layout is brought up to date first, so that the rectangle matches what is on the screen
    // now.
    engine::UiSystem::Of(Engine()).UpdateLayout();
    engine::GameObject* object = Driver().Find(path);
    EXPECT_NE(object, nullptr) << path;
    return object ? object->GetComponent<engine::RectTransform>()->ScreenRect() : engine::RectF{};
  }
  // The question card: the operator stands between the two numbers, and the numbers and the
  // answer stand on one baseline.
  void ExpectQuestionCard(const engine::Image& frame, const std::string& screen,
                          const std::string& answer, engine::Color answerColour) {
    const std::string row = screen + "/QuestionTitle/Row/";
    const Box first = InkOf(frame, RectOf(row + "Number1"), GamePalette::kInk);
    const Box second = InkOf(frame, RectOf(row + "Number2"), GamePalette::kInk);
    const engine::RectF equals = RectOf(row + "Equals");
    const engine::RectF card = RectOf(screen + "/QuestionTitle");
    // The operator is searched by colour in the whole card left of the equals sign, so it is found
    // wherever it was drawn there, even on top of a number, which the next checks would catch.
    const Box symbol =
        InkOf(frame, {card.x, card.y, equals.x - card.x, card.h}, GamePalette::kIdle);
    const Box result = InkOf(frame, RectOf(row + answer), answerColour);
    ASSERT_FALSE(first.Empty() || second.Empty() || symbol.Empty() || result.Empty()) << screen;
    // These two checks demand the order number, operator, number from left to right with a gap of
    // more than 4 pixels, in right-to-left languages too.
    EXPECT_GT(symbol.left, first.right + 4) << screen;
    EXPECT_LT(symbol.right, second.left - 4) << screen;
    // The operator has no foot on the baseline, so its middle is compared; for the digits the
    // lowest ink row serves as the baseline.
    EXPECT_NEAR(symbol.CentreY(), first.CentreY(), 6) << screen;
    EXPECT_NEAR(second.bottom, first.bottom, 2) << screen;
    EXPECT_NEAR(result.bottom, first.bottom, 2) << screen;
  }
  // A number standing in the middle of its badge (a rectangle of the picture): to the pixel
  // down, and across within what the digits' own side bearings leave.
  void ExpectCentred(const engine::Image& frame, const engine::RectF& badge, engine::Color ink,
                     const std::string& what) {
    const Box digits = InkOf(frame, badge, ink, 30);
    ASSERT_FALSE(digits.Empty()) << what;
    EXPECT_NEAR(digits.CentreY(), badge.y + badge.h / 2, 2.5f) << what;
    EXPECT_NEAR(digits.CentreX(), badge.x + badge.w / 2, 6) << what;
  }

  void LoadScene(SceneID id) {
    Engine().Scenes().LoadScene(SceneEnums::GetSceneString(id));
    Frames(2);
  }
  std::vector<ResultButton*> Buttons() {
    // A scene without a BaseUI gives an empty list, which QuestionOpen reads as no open question.
    std::vector<ResultButton*> out;
    if (BaseUI* hud = Engine().FindObjectOfType<BaseUI>()) {
      for (const auto& b : hud->ListResultView) {
        if (ResultButton* button = b.get()) out.push_back(button);
      }
    }
    return out;
  }
  bool QuestionOpen() {
    const auto buttons = Buttons();
    return !buttons.empty() && buttons.front()->IsInteractable();
  }
  template <typename Condition>
  bool FramesUntil(Condition condition, double seconds) {
    // Time is counted at 60 frames a second, so 8 seconds means at most 480 frames; the condition
    // gets a last look after the final one.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }
  void Answer(bool correct) {
    for (ResultButton* b : Buttons()) {
      if (b->IsCorrect == correct) {
        Tap(&b->gameObject());
        return;
      }
    }
    // This failure does not stop the test, which goes on to its next wait.
    ADD_FAILURE() << "no " << (correct ? "right" : "wrong") << " answer";
  }
};

TEST_P(LanguageRenderTest, KeyScreens) {
  const engine::Image menu = Render("start_menu");
  // The tagline reads "12 x 4 = ?" from the left in every language: "?" (its dot apart) is
  // the last glyph, "1" the first.
  const auto tagline = GlyphsOf(menu, RectOf("StartMenu/Tagline"), GamePalette::kTime);
  // The tagline has six glyphs when none touch; five leaves room for one touching pair.
  ASSERT_GE(tagline.size(), 5u);
  EXPECT_TRUE(HasBlankRow(menu, tagline.back(), GamePalette::kTime));
  EXPECT_FALSE(HasBlankRow(menu, tagline.front(), GamePalette::kTime));
  // The mode badges' digits stand in the middle of their discs.
  const engine::RectF disc = RectOf("StartMenu/ModeButtonTraining/Badge");
  // The search area is trimmed by 18 pixels on every side to leave out the rim. The trim is even,
  // so the middle compared with is still the disc's.
  ExpectCentred(menu, {disc.x + 18, disc.y + 18, disc.w - 36, disc.h - 36}, GamePalette::kTrue,
                "the training badge");

  LoadScene(SceneID::SceneTrainingTrueFalse);
  ASSERT_TRUE(FramesUntil([&] { return QuestionOpen(); }, 8));
  Frames(60);
  const engine::Image trueFalse = Render("true_false");
  ExpectQuestionCard(trueFalse, "TrainingTrueFalse", "Result", GamePalette::kTimeDeep);
  const engine::RectF pill = RectOf("TrainingTrueFalse/ScorePanel");
  ExpectCentred(trueFalse, pill, GamePalette::kOnDark, "the score pill");
  // One right and one wrong answer bring the training to its result, which has to list exactly
  // these two questions below.
  Answer(true);
  ASSERT_TRUE(FramesUntil([&] { return QuestionOpen(); }, 5));
  Answer(false);
  ASSERT_TRUE(FramesUntil(
      [&] { return Scene() == SceneEnums::GetSceneString(SceneID::SceneGameOverTraining); }, 5));
  Frames(90);
  const engine::Image result = Render("result");
  // The score in the middle of the card; each row's number in its disc, and the row's
  // operands on one baseline.
  const std::string dialog = "GameOverTraining/GameOverDialogTraining/";
  const engine::RectF score = RectOf(dialog + "Card/Score");
  const Box scoreInk = InkOf(result, score, GamePalette::kIdle);
  ASSERT_FALSE(scoreInk.Empty());
  // Only the position across is checked for the score.
  EXPECT_NEAR(scoreInk.CentreX(), score.x + score.w / 2, 2.5f);
  engine::GameObject* rows = Driver().Find(dialog + "Results/Content");
  ASSERT_NE(rows, nullptr);
  int rowsSeen = 0;
  for (size_t i = 0; i < rows->childCount(); ++i) {
    engine::GameObject* item = rows->child(i);
    // Inactive children are not drawn, so they are neither measured nor counted.
    if (!item->activeInHierarchy()) continue;
    ++rowsSeen;
    const auto rectIn = [&](const std::string& path) {
      return item->Find(path)->GetComponent<engine::RectTransform>()->ScreenRect();
    };
    const engine::RectF index = rectIn("Main/Title/Disc");
    ExpectCentred(result, {index.x + 8, index.y + 8, index.w - 16, index.h - 16},
                  GamePalette::kOnDark, "a row's number");
    const std::string operands = "Main/Operation/Background/Content/";
    const Box a = InkOf(result, rectIn(operands + "Number1"), GamePalette::kOnDark, 30);
    const Box b = InkOf(result, rectIn(operands + "Number2"), GamePalette::kOnDark, 30);
    ASSERT_FALSE(a.Empty() || b.Empty());
    EXPECT_NEAR(a.bottom, b.bottom, 2);
    const engine::RectF pillOfRow = rectIn("Main/Operation");
    EXPECT_NEAR(a.CentreY(), pillOfRow.y + pillOfRow.h / 2, 3);
  }
  EXPECT_EQ(rowsSeen, 2);

  LoadScene(SceneID::SceneTrainingMultipleChoice);
  ASSERT_TRUE(FramesUntil([&] { return QuestionOpen(); }, 8));
  Frames(60);
  const engine::Image choice = Render("multiple_choice");
  // The unknown mark has the operator's colour; the two are told apart because the operator is
  // searched only left of the equals sign.
  ExpectQuestionCard(choice, "TrainingMultipleChoice", "Unknown", GamePalette::kIdle);
  for (ResultButton* button : Buttons()) {
    const engine::RectF face = button->GetComponent<engine::RectTransform>()->ScreenRect();
    ExpectCentred(choice, {face.x + 10, face.y + 10, face.w - 20, face.h - 20},
                  GamePalette::kOnDark, "an answer button");
  }

  LoadScene(SceneID::SceneStartMenu);
  Frames(10);
  Click("StartMenu/SettingsButton");
  Frames(30);
  const engine::Image settings = Render("settings");
  // The sound switches stand at the row's end: the left in a right-to-left language.
  const engine::RectF card = RectOf("Popups/Settings/SoundCard");
  const Box on = InkOf(settings, RectOf("Popups/Settings/SoundCard/SoundEffectsToggle"),
                       GamePalette::kTrue, 20);
  ASSERT_FALSE(on.Empty());
  // On a card 900 wide starting at 0, the switch's middle has to lie below 300 in a right-to-left
  // language and above 600 otherwise.
  if (RightToLeft()) {
    EXPECT_LT(on.CentreX(), card.x + card.w / 3);
  } else {
    EXPECT_GT(on.CentreX(), card.x + card.w * 2 / 3);
  }
}

// English runs only with its own table, because there is no sample for it; the other six languages
// run once with each table.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageRenderTest,
                         testing::Values(Language{"en", false}, Language{"ar", false},
                                         Language{"hi", false}, Language{"th", false},
                                         Language{"ja", false}, Language{"ru", false},
                                         Language{"de", false}, Language{"ar", true},
                                         Language{"hi", true}, Language{"th", true},
                                         Language{"ja", true}, Language{"ru", true},
                                         Language{"de", true}),
                         NameOf);

}  // namespace

/*
 * Loads the result scenes and checks what their dialogs and answer lists show. The input is static
 * state in PlayerData (scores, speed, the best-score flag and the stack of answered questions), so
 * a test fills it before Load, which builds the scene and runs one frame. The tests then find the
 * dialog or the MiniResultView objects and read texts, colours, animations and rectangles from
 * them. Further tests follow the replay buttons back into a match and inspect rendered pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/locale/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VirtualList.h"
#include "match/ModeController.h"
#include "match_screens/GameOverDialogTraining.h"
#include "match_screens/GameOverTwoPlayerDialog.h"
#include "match_screens/ResultView.h"
#include "tests/match_screens/game/ScreenFixture.h"
#include "tests/support/TestPaths.h"
#include "uikit/GamePalette.h"
#include "uikit/SkeletonGraphic.h"

using SceneEnums::SceneID;

namespace {

class GameOverScreensTest : public screentest::ScreenTest {
 protected:
  // Adds one answered question in text form, with the flags telling whether player one and player
  // two were right. Push(1, true, false) stores question "1" as 10 + 3 = 13, right for player one
  // and wrong for player two.
  static void Push(int index, bool one, bool two, int number2 = 3) {
    PlayerData::_TempResults.push({std::to_string(index), std::to_string(index * 10),
                                   std::to_string(number2), "+",
                                   std::to_string(index * 10 + number2), one, two});
  }
  std::vector<MiniResultView*> Lists() { return Engine().FindObjectsOfType<MiniResultView>(); }
};

TEST_F(GameOverScreensTest, TwoPlayerTitlesRibbonsAndMascotsFollowTheScores) {
  struct Case {
    float one, two;
    const char *title1, *title2;
    bool oneHasWinRibbon, twoHasWinRibbon;
    const char *mascot1, *mascot2;
  };
  // The 5:5 case expects the same ribbons and mascots as 2:10, so in a tie the titles' words are
  // what tells the two results apart.
  for (const Case& c :
       {Case{6, 4, "Winner!", "Good try!", true, false, "Twoplay_xanh_win", "tim_loser"},
        Case{2, 10, "Good try!", "Winner!", false, true, "xanh_loser", "Twoplay_tim_win"},
        Case{5, 5, "Tie game!", "Tie game!", false, true, "xanh_loser", "Twoplay_tim_win"}}) {
    SCOPED_TRACE(testing::Message() << c.one << ":" << c.two);
    PlayerData::_TempScoreLocalPlayer = c.one;
    PlayerData::_TempScorePlayer2 = c.two;
    Load(SceneID::SceneGameOverTwoPlayer);
    Step();
    auto* dialog = Engine().FindObjectOfType<GameOverTwoPlayerDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog->player1Title), c.title1);
    EXPECT_EQ(Text(dialog->player2Title), c.title2);
    // In a tie player 1's title takes the loser's colour and player 2's the winner's.
    EXPECT_EQ(dialog->player1Title->color(), c.one > c.two ? dialog->colorWin : dialog->colorLose);
    EXPECT_EQ(dialog->player2Title->color(), c.one > c.two ? dialog->colorLose : dialog->colorWin);
    // Comparing two booleans checks both directions: the winning ribbon has to be there when
    // expected and absent when not.
    EXPECT_EQ(dialog->bannerPlayer1->color() == dialog->bannerWin, c.oneHasWinRibbon);
    EXPECT_EQ(dialog->bannerPlayer2->color() == dialog->bannerWin, c.twoHasWinRibbon);
    EXPECT_EQ(Animation(dialog->brainPlayer1), c.mascot1);
    EXPECT_EQ(Animation(dialog->brainPlayer2), c.mascot2);
    EXPECT_EQ(Text(dialog->scorePlayer1Desc), BaseUI::NumberText(c.one));
    EXPECT_EQ(Text(dialog->scorePlayer2Desc), BaseUI::NumberText(c.two));
  }
}

TEST_F(GameOverScreensTest, TrainingShowsTheTrophyOnlyForANewBestScore) {
  for (const bool best : {false, true}) {
    SCOPED_TRACE(best);
    PlayerData::_TempScoreLocalPlayer = 17;
    // 12.25 is exact in binary and lies halfway between 12.2 and 12.3, so the expected 12.2 also
    // fixes how a half is rounded.
    PlayerData::_TempAverageSpeed = 12.25f;
    PlayerData::_TempIsNewHighScore = best;
    Load(SceneID::SceneGameOverTraining);
    Step();
    auto* dialog = Engine().FindObjectOfType<GameOverDialogTraining>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog->scoreDesc), "17");
    EXPECT_EQ(Text(dialog->averageSpeedDesc), "Average speed: 12.2 / min");
    EXPECT_EQ(Text(dialog->gameOverTitle), best ? "New best score!" : "Score");
    EXPECT_EQ(dialog->cupImage->activeSelf(), best);
  }
}

TEST_F(GameOverScreensTest, TheTrainingDialogMovesClearOfTheBanner) {
  Load(SceneID::SceneGameOverTraining);
  Step();
  auto* dialog = Engine().FindObjectOfType<GameOverDialogTraining>();
  ASSERT_NE(dialog, nullptr);
  // The pairs sit on both sides of each limit: a height of 90 or more moves the dialog by 80, 50
  // up to below 90 by 40, and anything lower by 22, even a height of 0.
  for (auto [dp, down] : {std::pair{120.0f, 80.0f},
                          {90.0f, 80.0f},
                          {89.0f, 40.0f},
                          {50.0f, 40.0f},
                          {49.0f, 22.0f},
                          {0.0f, 22.0f}}) {
    SCOPED_TRACE(dp);
    // Measured anew in each pass because the moves add up: after 120 and 90 the dialog is already
    // 160 from where it began.
    const float before = dialog->gameObject().transform().localPosition.y;
    dialog->AdaptBanner(dp);
    EXPECT_EQ(dialog->gameObject().transform().localPosition.y - before, down);
  }
}

// The lists read from the first question to the last; each half's rows are coloured by its
// own player's answers.
TEST_F(GameOverScreensTest, ResultListsReplayTheMatchInOrderForEachSide) {
  // The three questions are right for player one alone, for player two alone and for nobody, so a
  // list coloured by the wrong player's answers fails in its first row.
  Push(1, true, false);
  Push(2, false, true);
  Push(3, false, false);
  Load(SceneID::SceneGameOverTwoPlayer);
  Step();
  Step();
  const auto lists = Lists();
  ASSERT_EQ(lists.size(), 2u);
  for (MiniResultView* view : lists) {
    // The side is read from the view itself, so the order in which the engine returns the two
    // lists does not matter.
    const bool two = view->params.isPlayer2;
    SCOPED_TRACE(two ? "player 2" : "player 1");
    ASSERT_EQ(view->list->ItemCount(), 3);
    // Indexed by question and then by player, with the same flags as the Push calls above.
    const bool right[3][2] = {{true, false}, {false, true}, {false, false}};
    for (int i = 0; i < 3; ++i) {
      // The last question pushed is on top of the stack, yet row 0 must show the first one: "1",
      // "10" and "= 13".
      engine::GameObject* row = view->list->RowFor(i);
      ASSERT_NE(row, nullptr);
      MiniResultView::MiniResultViewHolder holder(*row);
      EXPECT_EQ(Text(holder.questionIndex), std::to_string(i + 1));
      EXPECT_EQ(Text(holder.number1), std::to_string((i + 1) * 10));
      EXPECT_EQ(Text(holder.result), "= " + std::to_string((i + 1) * 10 + 3)) << "the answer";
      EXPECT_EQ(holder.bg->color(),
                right[i][two ? 1 : 0] ? view->params.correctColor : view->params.wrongColor);
    }
  }
  // Two lists were filled from this one stack, so a view must not use up the entries while reading
  // them.
  EXPECT_EQ(PlayerData::_TempResults.size(), 3u) << "the stack stays for the next views";
}

// In a right-to-left language a row's number leads from the right; the arithmetic keeps its
// left-to-right order.
TEST_F(GameOverScreensTest, AResultRowsNumberLeadsFromTheSideTheLanguageReadsFrom) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    // The language is set before the scene loads, so the rows are built under it.
    GameServices::Localization().SetCurrentLanguage(code);
    Push(1, true, false);
    Load(SceneID::SceneGameOverTraining);
    Step();
    Step();
    const auto lists = Lists();
    ASSERT_FALSE(lists.empty());
    engine::GameObject* row = lists.front()->list->RowFor(0);
    ASSERT_NE(row, nullptr);
    auto x = [row](const char* path) {
      return row->Find(path)->GetComponent<engine::RectTransform>()->anchoredPosition().x;
    };
    const bool mirrored = std::string(code) == "ar";
    // Only the order along x is compared, not the distance: in Arabic the title must lie to the
    // right of the operation, in English it must not.
    EXPECT_EQ(x("Main/Title") > x("Main/Operation"), mirrored);
    while (!PlayerData::_TempResults.empty()) PlayerData::_TempResults.pop();
  }
}

// A whole match of long operations: each half stands upright, its list scrolls inside a frame
// that keeps clear of the screen's edges and of the replay row, and every part of a row fits.
TEST_F(GameOverScreensTest, TheTwoPlayerListsStayOnTheScreenUprightAndFit) {
  // Large numbers make the rows wide: question 1 reads 1000 + 999 = 1999 and question 10 reads
  // 10000 + 999 = 10999. Player one is right on even questions, player two on multiples of three.
  for (int i = 1; i <= 10; ++i) Push(i * 100, i % 2 == 0, i % 3 == 0, 999);
  PlayerData::_TempScoreLocalPlayer = 4;
  PlayerData::_TempScorePlayer2 = 6;
  Load(SceneID::SceneGameOverTwoPlayer);
  Seconds(0.5);
  // Brings the layout up to date before any screen rectangle is read below.
  engine::UiSystem::Of(Engine()).UpdateLayout();
  const engine::RectF replay =
      Engine().FindObject("ReplayButton")->GetComponent<engine::RectTransform>()->ScreenRect();
  const auto lists = Lists();
  ASSERT_EQ(lists.size(), 2u);
  for (MiniResultView* view : lists) {
    SCOPED_TRACE(view->params.isPlayer2 ? "player 2" : "player 1");
    float turn = 0;
    // Adds up the rotation of the view and of all its ancestors, since a turned parent would turn
    // the list as well.
    for (const engine::GameObject* o = &view->gameObject(); o; o = o->parent())
      turn += o->transform().localRotation;
    EXPECT_EQ(turn, 0.0f);
    const engine::RectF r = view->GetComponent<engine::RectTransform>()->ScreenRect();
    // The list must keep 24 units from each edge of the 720 by 1280 screen.
    EXPECT_GE(r.x, 24.0f);
    EXPECT_LE(r.Right(), 720.0f - 24.0f);
    EXPECT_GE(r.y, 24.0f);
    EXPECT_LE(r.Bottom(), 1280.0f - 24.0f);
    EXPECT_TRUE(r.Intersect(replay).Empty());
    // Player 2's list is in the upper half, player 1's in the lower.
    EXPECT_EQ(r.Bottom() <= 640.0f, view->params.isPlayer2);
    engine::GameObject* row = view->list->RowFor(0);
    ASSERT_NE(row, nullptr);
    MiniResultView::MiniResultViewHolder holder(*row);
    EXPECT_EQ(Text(holder.number1), "1000");
    EXPECT_EQ(Text(holder.result), "= 1999");
    for (const auto* part : {&holder.number1, &holder.number2, &holder.result}) {
      // Layout is called on the Text type, so the holder's part is cast down first; a part of
      // another type fails the assertion below.
      const auto* label = dynamic_cast<const engine::Text*>(part->get());
      ASSERT_NE(label, nullptr);
      const engine::RectF box = label->GetComponent<engine::RectTransform>()->ScreenRect();
      // Lays the text out in the width and height the label really has on the screen. One line is
      // demanded as well as a fit, because a number wrapped onto a second line could still fit its
      // box.
      const auto layout = label->Layout(engine::UiSystem::Of(Engine()).Text(),
                                        &GameServices::Localization(), box.w, box.h);
      EXPECT_TRUE(layout->fits) << label->text;
      EXPECT_EQ(layout->lines.size(), 1u) << label->text;
    }
  }
  // On the picture, the lower list's frame ends well above the screen's bottom edge.
  auto renderer = engine::Renderer::CreateOffscreen();
  ASSERT_NE(renderer, nullptr);
  engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
  ASSERT_TRUE(renderer->Screenshot(testsupport::BinaryDir() / "match-screens-render" /
                                   "two_player_result_lists.png"));
  const auto frame = renderer->ReadFrame();
  ASSERT_TRUE(frame.has_value());
  const auto pixel = [&](int x, int y) {
    // Four bytes a pixel, row after row, 720 pixels to a row: pixel (300, 1240) starts at byte
    // (1240 * 720 + 300) * 4 = 3572400.
    const size_t i = (static_cast<size_t>(y) * 720 + static_cast<size_t>(x)) * 4;
    // Alpha is fixed at 255 so that the comparison with the palette depends on red, green and blue
    // alone.
    return engine::Color{frame->rgba[i], frame->rgba[i + 1], frame->rgba[i + 2], 255};
  };
  // Along the bottom 40 rows under the list no row's red or green shows.
  for (int y = 1240; y < 1280; y += 4) {
    // Steps of 8 across and 4 down give 50 by 10 sample points, enough to meet a coloured row
    // background reaching into this strip.
    for (int x = 300; x < 700; x += 8) {
      EXPECT_NE(pixel(x, y), GamePalette::kFalse) << x << "," << y;
      EXPECT_NE(pixel(x, y), GamePalette::kTrue) << x << "," << y;
    }
  }
}

TEST_F(GameOverScreensTest, AnEmptyResultStackGivesEmptyLists) {
  Load(SceneID::SceneGameOverTraining);
  Step();
  const auto lists = Lists();
  // The training result has a single list, where the two-player result has one for each half.
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists.front()->list->ItemCount(), 0);
  // No row objects may be built either, so an empty match leaves no blank row behind.
  EXPECT_EQ(lists.front()->list->RowCount(), 0u);
}

TEST_F(GameOverScreensTest, ReplayAndRetryPlayTheSameModeAndQuestionTypeAgain) {
  struct Case {
    SceneID result;
    const char* button;
    QuestionEnums::Type type;
    SceneID match;
  };
  for (const Case& c :
       {Case{SceneID::SceneGameOverTwoPlayer, "ReplayButton", QuestionEnums::Type::Chronometer,
             SceneID::SceneTwoPlayerMultipleChoice},
        Case{SceneID::SceneGameOverTwoPlayer, "ReplayButton", QuestionEnums::Type::Boolean,
             SceneID::SceneTwoPlayerTrueFalse},
        Case{SceneID::SceneGameOverTraining, "RetryButton", QuestionEnums::Type::Chronometer,
             SceneID::SceneTrainingMultipleChoice}}) {
    SCOPED_TRACE(c.button);
    // Set before the result scene loads and the button is tapped. For the same two-player button,
    // Chronometer must lead to the multiple-choice scene and Boolean to the true/false scene.
    ModeController::Instance().SetCurrentQuestionType(c.type);
    Load(c.result);
    Step();
    Tap(c.button);
    // The scene may change some frames after the tap, so up to two seconds of engine time are
    // allowed.
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == SceneEnums::GetSceneString(c.match); }, 2));
  }
}

}  // namespace

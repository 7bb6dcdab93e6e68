#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/locale/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/VirtualList.h"
#include "match/MatchMessages.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/GameOverTwoPlayerDialog.h"
#include "match_screens/ResultView.h"
#include "match_screens/TwoPlayerUI.h"
#include "tests/match_screens/game/ScreenFixture.h"
#include "tests/support/TestPaths.h"
#include "uikit/GamePalette.h"
#include "uikit/SkeletonGraphic.h"

using EventEnums::EventID;
using hudtest::BusRecorder;
using SceneEnums::SceneID;

namespace {

class TwoPlayerScreensTest : public screentest::ScreenTest {
 protected:
  TwoPlayerUI* Ui() { return Engine().FindObjectOfType<TwoPlayerUI>(); }
  std::vector<ResultButton*> CloneButtons() {
    std::vector<ResultButton*> out;
    if (TwoPlayerUI* ui = Ui()) {
      for (const auto& b : ui->ListResultViewClone) {
        if (ResultButton* button = b.get()) out.push_back(button);
      }
    }
    return out;
  }
  static int RightIndex(const std::vector<ResultButton*>& buttons) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i]->IsCorrect) return static_cast<int>(i);
    }
    return -1;
  }
  bool BothOpen() {
    const auto two = CloneButtons();
    return QuestionOpen() && !two.empty() && two.front()->IsInteractable();
  }
  void StartMatch(SceneID id) {
    Load(id);
    ASSERT_TRUE(StepUntil([&] { return BothOpen(); }, 8)) << "no first question";
  }
  void WaitForNextQuestion() {
    ASSERT_TRUE(StepUntil([&] { return BothOpen(); }, 5)) << "no next question";
  }
  std::string Text(const engine::Ref<engine::Graphic>& label) {
    const auto* text = dynamic_cast<const engine::Text*>(label.get());
    return text ? text->text : std::string("<no label>");
  }
  std::string MascotAnimation() {
    const SkeletonGraphic* mascot = Ui()->brain.get();
    const SkeletonGraphic::TrackEntry* track = mascot ? mascot->Track(0) : nullptr;
    return track ? track->animation : std::string();
  }
  void Save(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    ASSERT_TRUE(renderer->Screenshot(testsupport::BinaryDir() / name));
  }
  static bool In(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

// Player 1 answers with A/D, player 2 by clicking its own buttons; taking turns, the
// ten questions end level and the result screen follows.
TEST_F(TwoPlayerScreensTest, TrueFalseMatchTakenInTurnsEndsLevel) {
  BusRecorder bus({EventID::OnEndGame});
  StartMatch(SceneID::SceneTwoPlayerTrueFalse);
  EXPECT_EQ(ModeControllerExtension::GetCurrentMode(nullptr), ModeEnums::Type::TwoPlayer);
  const int questions = ModeControllerExtension::GetNumberOfQuestion(nullptr);
  ASSERT_EQ(questions, 10);
  for (int i = 0; i < questions; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(CloneButtons().size(), 2u);
    EXPECT_EQ(Text(Ui()->cloneNumber1), Text(Ui()->number1)) << "both halves show one question";
    EXPECT_EQ(Text(Ui()->cloneNumber2), Text(Ui()->number2));
    // The scores shown are those before this question.
    EXPECT_EQ(Text(Ui()->score), std::to_string((i + 1) / 2));
    EXPECT_EQ(Text(Ui()->cloneScore), std::to_string(i / 2));
    const bool playerOne = i % 2 == 0;
    if (playerOne) {
      Key(RightIndex(Buttons()) == 0 ? "A" : "D");
      EXPECT_TRUE(In(TwoPlayerUI::AnimPunchPlayer1List, MascotAnimation()));
    } else {
      const auto two = CloneButtons();
      Tap(two[static_cast<size_t>(RightIndex(two))]->gameObject());
      EXPECT_TRUE(In(TwoPlayerUI::AnimPunchPlayer2List, MascotAnimation()));
    }
    EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, static_cast<float>(i / 2 + 1));
    EXPECT_EQ(PlayerData::_TempScorePlayer2, static_cast<float>((i + 1) / 2));
    if (i + 1 < questions) WaitForNextQuestion();
  }
  ASSERT_TRUE(StepUntil([&] { return bus.Count(EventID::OnEndGame) > 0; }, 3));
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, PlayerData::_TempScorePlayer2);
  ASSERT_TRUE(StepUntil(
      [&] { return ActiveScene() == SceneEnums::GetSceneString(SceneID::SceneGameOverTwoPlayer); },
      3));
  // The result shows the tie on both halves and replays all ten questions on each.
  Step();
  auto* dialog = Engine().FindObjectOfType<GameOverTwoPlayerDialog>();
  ASSERT_NE(dialog, nullptr);
  for (const auto* title : {&dialog->player1Title, &dialog->player2Title}) {
    EXPECT_EQ(Text(*title), "Tie game!");
  }
  const auto lists = Engine().FindObjectsOfType<MiniResultView>();
  ASSERT_EQ(lists.size(), 2u);
  for (const MiniResultView* list : lists) EXPECT_EQ(list->Data().size(), 10u);
}

// A wrong answer locks only its own half; the other player may still answer, and two wrong
// answers end the question for both with no point.
TEST_F(TwoPlayerScreensTest, AWrongAnswerLocksOnlyItsHalf) {
  StartMatch(SceneID::SceneTwoPlayerTrueFalse);
  Key(RightIndex(Buttons()) == 0 ? "D" : "A");
  EXPECT_FALSE(Buttons().front()->IsInteractable());
  ASSERT_TRUE(CloneButtons().front()->IsInteractable());
  Key(RightIndex(CloneButtons()) == 0 ? "Left" : "Right");
  EXPECT_EQ(PlayerData::_TempScorePlayer2, 1.0f) << "player 2 still won the question";

  WaitForNextQuestion();
  Key(RightIndex(Buttons()) == 0 ? "D" : "A");
  Key(RightIndex(CloneButtons()) == 0 ? "Right" : "Left");
  EXPECT_FALSE(CloneButtons().front()->IsInteractable());
  WaitForNextQuestion();
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, 0.0f);
  EXPECT_EQ(PlayerData::_TempScorePlayer2, 1.0f);
}

// Player 2 answers with 7-0 and player 1 with 1-4; player 2's score turns to the warning
// colour two points before the target, at 8 of 10.
TEST_F(TwoPlayerScreensTest, MultipleChoiceKeysAndPlayerTwosWarningColour) {
  StartMatch(SceneID::SceneTwoPlayerMultipleChoice);
  ASSERT_EQ(CloneButtons().size(), 4u);
  const char* one[] = {"1", "2", "3", "4"};
  const char* two[] = {"7", "8", "9", "0"};
  Key(one[RightIndex(Buttons())]);
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, 1.0f);
  const engine::Color normal = Ui()->cloneScore->color();
  for (int point = 1; point <= 8; ++point) {
    SCOPED_TRACE(point);
    WaitForNextQuestion();
    EXPECT_EQ(Ui()->cloneScore->color(), normal) << "at " << point - 1;
    Key(two[RightIndex(CloneButtons())]);
    EXPECT_EQ(PlayerData::_TempScorePlayer2, static_cast<float>(point));
  }
  WaitForNextQuestion();
  EXPECT_EQ(Text(Ui()->cloneScore), "8");
  EXPECT_EQ(Ui()->cloneScore->color(), Ui()->warningColor);
  EXPECT_NE(Ui()->score->color(), Ui()->warningColor) << "player 1 has 1 point";
}

TEST_F(TwoPlayerScreensTest, TimeUpCompletesWithAnEmptyAnswerAndTheNextQuestionFollows) {
  BusRecorder bus({EventID::OnTimeUp, EventID::OnCompleteQuestion, EventID::OnCreateQuestion});
  StartMatch(SceneID::SceneTwoPlayerTrueFalse);
  ASSERT_TRUE(StepUntil([&] { return bus.Count(EventID::OnTimeUp) == 1; }, 7));
  const auto completions = bus.Payloads<AnswerMessage>(EventID::OnCompleteQuestion);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions.front(), AnswerMessage{});
  EXPECT_FALSE(CloneButtons().front()->IsInteractable());
  WaitForNextQuestion();
  EXPECT_EQ(bus.Count(EventID::OnCreateQuestion), 2u);
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer + PlayerData::_TempScorePlayer2, 0.0f);
}

// Saves a two-player match in play and its result, for a look.
// Both players sit before one monitor: player 2's half stands upright like player 1's, its
// question reads left to right, and its keys answer the buttons they name (Left the left one,
// True; Right the right one, False).
TEST_F(TwoPlayerScreensTest, BothHalvesStandUprightAndTheKeysStayAsTheyWere) {
  StartMatch(SceneID::SceneTwoPlayerTrueFalse);
  Seconds(0.5);  // both question cards in place
  engine::UiSystem::Of(Engine()).UpdateLayout();
  const auto turn = [](const engine::GameObject* o) {
    float t = 0;
    for (; o; o = o->parent()) t += o->transform().localRotation;
    return t;
  };
  const auto rect = [](const engine::Ref<engine::Graphic>& g) {
    return g->GetComponent<engine::RectTransform>()->ScreenRect();
  };
  for (const auto* number : {&Ui()->cloneNumber1, &Ui()->cloneNumber2, &Ui()->number1}) {
    EXPECT_EQ(turn(&(*number)->gameObject()), 0.0f);
  }
  // Player 2 reads "n1 op n2" from left to right, in the upper half.
  EXPECT_LT(rect(Ui()->cloneNumber1).x, rect(Ui()->cloneNumber2).x);
  EXPECT_LT(rect(Ui()->cloneNumber1).Bottom(), 640.0f);
  EXPECT_GT(rect(Ui()->number1).y, 640.0f);
  const auto two = CloneButtons();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(turn(&two[0]->gameObject()), 0.0f);
  const float trueX = two[0]->GetComponent<engine::RectTransform>()->ScreenRect().x;
  const float falseX = two[1]->GetComponent<engine::RectTransform>()->ScreenRect().x;
  EXPECT_LT(trueX, falseX) << "True on the left, under the Left key";

  // Player 2's score pill is at the top of the screen, on the picture too.
  auto renderer = engine::Renderer::CreateOffscreen();
  ASSERT_NE(renderer, nullptr);
  engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
  ASSERT_TRUE(renderer->Screenshot(testsupport::BinaryDir() / "two_player_upright.png"));
  const auto frame = renderer->ReadFrame();
  ASSERT_TRUE(frame.has_value());
  const engine::RectF badge = Engine()
                                  .FindObject("Player2")
                                  ->Find("ScorePanel/Badge")
                                  ->GetComponent<engine::RectTransform>()
                                  ->ScreenRect();
  EXPECT_LT(badge.Bottom(), 200.0f);
  const size_t at =
      (static_cast<size_t>(badge.Center().y) * 720 + static_cast<size_t>(badge.x + 6)) * 4;
  EXPECT_EQ((engine::Color{frame->rgba[at], frame->rgba[at + 1], frame->rgba[at + 2], 255}),
            GamePalette::kTime);

  // The keys are those of before: Left answers True for player 2.
  const bool trueIsRight = two[0]->IsCorrect;
  Key("Left");
  EXPECT_EQ(PlayerData::_TempScorePlayer2, trueIsRight ? 1.0f : 0.0f);
}

// Arithmetic reads left to right in a right-to-left language too: the spaced symbol keeps its
// spaces before it (so it does not slide over the first number) and a result row reads "= 14".
TEST_F(TwoPlayerScreensTest, TheArithmeticReadsLeftToRightInArabic) {
  SetLanguage("ar");
  StartMatch(SceneID::SceneTwoPlayerTrueFalse);
  Seconds(0.5);
  for (const auto* symbol : {&Ui()->symbol, &Ui()->cloneSymbol}) {
    const std::string shown = VisualText(*symbol);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), ' ') << "the spaces come first: " << shown;
    EXPECT_NE(shown.back(), ' ') << shown;
  }
  PlayerData::_TempResults = {};
  PlayerData::_TempResults.push({"1", "7", "7", "+", "14", true, false});
  Load(SceneID::SceneGameOverTwoPlayer);
  Seconds(0.5);
  for (MiniResultView* view : Engine().FindObjectsOfType<MiniResultView>()) {
    MiniResultView::MiniResultViewHolder holder(*view->list->RowFor(0));
    EXPECT_EQ(VisualText(holder.result), "= 14");
  }
}

TEST_F(TwoPlayerScreensTest, RendersAMatchAndItsResult) {
  for (const SceneID id :
       {SceneID::SceneTwoPlayerMultipleChoice, SceneID::SceneTwoPlayerTrueFalse}) {
    StartMatch(id);
    const bool trueFalse = id == SceneID::SceneTwoPlayerTrueFalse;
    const char* keys[] = {"1", "2", "3", "4"};
    const int right = RightIndex(Buttons());
    Key(trueFalse ? (right == 0 ? "A" : "D") : keys[right]);
    WaitForNextQuestion();
    Seconds(0.5);
    Save("two_player_" + SceneEnums::GetSceneString(id) + ".png");
  }
  PlayerData::_TempScoreLocalPlayer = 7;
  PlayerData::_TempScorePlayer2 = 10;
  Load(SceneID::SceneGameOverTwoPlayer);
  Seconds(0.5);
  Save("two_player_result.png");
}

}  // namespace

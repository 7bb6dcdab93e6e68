/*
 * Drives a BaseUI through bus events and stepped frames, then reads back its labels, answer
 * buttons and panel position, and the shared timer and score in PlayerData. Most tests follow one
 * order: set the mode, build the HUD, step a frame, post OnCreateQuestion. The mode comes first
 * because the time limit and the target score depend on it. Events take effect inside Post, while
 * timers and panel moves need frames to pass.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "tests/match_screens/HudFixture.h"

using EventEnums::EventID;
using hudtest::BusRecorder;
using ModeEnums::Type;
using Q = QuestionEnums::Type;

namespace {

class BaseUITest : public hudtest::HudTest {};

// With 12 + 4 both numbers are below 100, so five spaces stand before the plus sign. The buttons
// keep the order of the message, which puts the right result 16 first.
TEST_F(BaseUITest, AQuestionShowsItsNumbersAndOneButtonPerOfferedResult) {
  SetMode(Type::TwoPlayer, Q::Chronometer);
  BaseUI* hud = MakeHud(ResultButtonTemplates::kMultipleChoice);
  Frame();
  Post(EventID::OnCreateQuestion, std::any(Question()));
  EXPECT_EQ(HudText::Get(hud->number1), "12");
  EXPECT_EQ(HudText::Get(hud->number2), "4");
  EXPECT_EQ(HudText::Get(hud->symbol), "     +");
  ASSERT_EQ(hud->ListResultView.size(), 4u);
  std::vector<int> values;
  std::vector<bool> correct;
  for (const auto& b : hud->ListResultView) {
    values.push_back(b->Result());
    correct.push_back(b->IsCorrect);
    EXPECT_EQ(HudText::Get(b->valueText), std::to_string(b->Result()));
  }
  EXPECT_EQ(values, (std::vector<int>{16, 15, 18, 19}));
  EXPECT_EQ(correct, (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(hud->isCreateAnswer);
  // Half a second is enough for the panel to arrive at x = 0, the middle entry of
  // questionTitlePositions.
  Seconds(0.5);
  EXPECT_EQ(hud->questionTitle->transform().localPosition.x, 0) << "moved to its shown place";
}

// An open question blocks the next one: 30 + 7 is dropped while 12 + 4 is unanswered, and the same
// message is accepted once OnCompleteQuestion has been posted.
TEST_F(BaseUITest, ASecondQuestionBeforeTheFirstCompletesChangesNothing) {
  SetMode(Type::TwoPlayer, Q::Chronometer);
  BaseUI* hud = MakeHud(ResultButtonTemplates::kMultipleChoice);
  Frame();
  Post(EventID::OnCreateQuestion, std::any(Question()));
  // A copy of the list, so the later comparisons are against the first question's own buttons and
  // not against whatever the HUD holds by then.
  const auto buttons = hud->ListResultView;
  Post(EventID::OnCreateQuestion, std::any(QuestionMessage(30, 7, 37, 37, 36, 38, 40, 0)));
  EXPECT_EQ(hud->ListResultView, buttons);
  EXPECT_EQ(HudText::Get(hud->number1), "12");
  // Checked again a frame later, so that buttons destroyed with a delay would show up as empty
  // references.
  Frame();
  for (const auto& b : buttons) EXPECT_TRUE(b) << "the first question's buttons stay";

  Post(EventID::OnCompleteQuestion, std::any(AnswerMessage{16, true, 1}));
  Post(EventID::OnCreateQuestion, std::any(QuestionMessage(30, 7, 37, 37, 36, 38, 40, 0)));
  EXPECT_EQ(HudText::Get(hud->number1), "30");
  EXPECT_NE(hud->ListResultView, buttons);
}

// The timer moves by whole periods and not by frame time: after 2.1 seconds two steps are done and
// 5 has become 3. The extra tenth keeps the check clear of the step itself. At zero the buttons
// lock, and two more seconds bring no second OnTimeUp.
TEST_F(BaseUITest, TheAnswerTimerCountsDownInStepsAndRaisesTimeUpOnce) {
  SetMode(Type::Training, Q::Boolean);  // 5 seconds, period 1 in the base
  BaseUI* hud = MakeHud(ResultButtonTemplates::kTrueFalse);
  Frame();
  BusRecorder bus({EventID::OnTimeUp});
  Post(EventID::OnCreateQuestion, std::any(Question()));
  EXPECT_EQ(PlayerData::_TempTimer, 5.0f) << "the timer starts with the first question";
  Seconds(2.1);
  EXPECT_EQ(PlayerData::_TempTimer, 3.0f);
  Seconds(3.0);
  EXPECT_EQ(PlayerData::_TempTimer, 0.0f);
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 1u);
  for (const auto& b : hud->ListResultView) EXPECT_FALSE(b->IsInteractable());
  Seconds(2);
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 1u);
}

// 0.1f has no exact binary form, so fifty plain subtractions from 5 would drift and could end
// slightly off zero. The test asks for exactly 0 as the lowest value seen.
TEST_F(BaseUITest, TenthOfASecondStepsReachZeroExactly) {
  SetMode(Type::Training, Q::Boolean);
  BaseUI* hud = MakeHud(ResultButtonTemplates::kTrueFalse);
  Frame();
  // Set before the question is posted, because the first question starts the timer.
  hud->period = 0.1f;
  BusRecorder bus({EventID::OnTimeUp});
  Post(EventID::OnCreateQuestion, std::any(Question()));
  float lowest = 5;
  // At most 360 frames, or 6 seconds, so a timer that never ends fails the count below instead of
  // hanging the test.
  for (int i = 0; i < 6 * 60 && bus.Count(EventID::OnTimeUp) == 0; ++i) {
    Frame();
    lowest = std::min(lowest, PlayerData::_TempTimer);
  }
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 1u);
  EXPECT_EQ(lowest, 0.0f) << "no step below zero";
}

// Two steps run before the pause and leave 3 seconds. Ten paused seconds take nothing away, and
// the last three steps then fit into the 3.1 seconds after resuming.
TEST_F(BaseUITest, PauseKeepsTheRemainingTime) {
  SetMode(Type::Training, Q::Boolean);
  MakeHud(ResultButtonTemplates::kTrueFalse);
  Frame();
  BusRecorder bus({EventID::OnTimeUp});
  Post(EventID::OnCreateQuestion, std::any(Question()));
  Seconds(2.1);
  Post(EventID::OnPause, std::any(true));
  Seconds(10);
  EXPECT_EQ(PlayerData::_TempTimer, 3.0f);
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 0u);
  Post(EventID::OnPause, std::any(false));
  Seconds(3.1);
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 1u);
}

TEST_F(BaseUITest, WithUnlimitedTimeNoTimerRuns) {
  SetMode(Type::Training, Q::Minigame2048);
  BaseUI* hud = MakeHud(ResultButtonTemplates::kMultipleChoice);
  Frame();
  BusRecorder bus({EventID::OnTimeUp});
  Post(EventID::OnCreateQuestion, std::any(Question()));
  Post(EventID::OnCompleteQuestion, std::any(AnswerMessage{16, true, 1}));
  Seconds(5);
  // Looks for the coroutine by its tag, which shows that no timer was scheduled at all, not just
  // that none ran out.
  EXPECT_EQ(Engine().Scheduler().Count(BaseUI::TIMER_COROUTINE_TAG), 0);
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 0u);
  // The first-start flag is down even though no timer was started.
  EXPECT_FALSE(hud->isFirstStart);
}

// The local countdown still reaches zero, but OnTimeUp is not posted from here. The fixture
// switches offline mode on, so it has to be switched off before the HUD is built.
TEST_F(BaseUITest, AClientThatIsNotMasterOnlyCountsDown) {
  SetMode(Type::TwoPlayer, Q::Boolean);
  GameServices::Realtime().SetOfflineMode(false);  // not connected: not the master
  MakeHud(ResultButtonTemplates::kTrueFalse);
  Frame();
  BusRecorder bus({EventID::OnTimeUp});
  Post(EventID::OnCreateQuestion, std::any(Question()));
  Seconds(6);
  EXPECT_EQ(PlayerData::_TempTimer, 0.0f);
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 0u);
}

// With a target of 10, a score of 7 keeps the normal colour and 8 takes the warning one. RefreshUI
// only ever turns the warning on: dropping the score to 0 updates the text but leaves the colour.
// Each case therefore needs a new HUD, or the colour of an earlier case would carry over.
TEST_F(BaseUITest, TheScoreTakesTheWarningColourNearTheTargetOutsideTraining) {
  struct Case {
    Type mode;
    Q type;
    float score;
    bool warned;
  };
  const std::vector<Case> cases = {
      {Type::Training, Q::Chronometer, 29, false},  // target 30, but training never warns
      {Type::TwoPlayer, Q::Boolean, 7, false},      // target 10
      {Type::TwoPlayer, Q::Boolean, 8, true},
      {Type::Online, Q::Chronometer, 9.9f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    SetMode(c.mode, c.type);
    BaseUI* hud = MakeHud(ResultButtonTemplates::kMultipleChoice);
    Frame();
    PlayerData::_TempScoreLocalPlayer = c.score;
    hud->RefreshUI({});
    EXPECT_EQ(hud->score->color() == hud->warningColor, c.warned);
    PlayerData::_TempScoreLocalPlayer = 0;
    hud->RefreshUI({});
    EXPECT_EQ(hud->score->color() == hud->warningColor, c.warned) << "never set back";
    EXPECT_EQ(HudText::Get(hud->score), "0");
  }
}

// AddTimer changes the caller's variable and caps it at the mode's time: 85 + 6 would be 91 and
// becomes 90. A negative start is added to as it is, so -3 + 6 gives 3.
TEST_F(BaseUITest, AddTimerNeverPassesTheModesTime) {
  SetMode(Type::Training, Q::Chronometer);  // 90 seconds
  BaseUI* hud = MakeHud(ResultButtonTemplates::kMultipleChoice);
  struct Case {
    float start, add, expected;
  };
  for (const Case& c : std::vector<Case>{{80, 6, 86}, {85, 6, 90}, {90, 6, 90}, {-3, 6, 3}}) {
    float timer = c.start;
    hud->AddTimer(c.add, timer);
    EXPECT_EQ(timer, c.expected) << c.start;
  }
  float timer = 2;
  hud->MinusTimer(5, timer);
  EXPECT_EQ(timer, -3) << "no lower bound";
}

// The boundary is 100: two numbers below it give five spaces, 99 with 100 gives four, and 100 with
// 100 gives none.
TEST_F(BaseUITest, SpacingBeforeTheSymbolShrinksWithTheNumbers) {
  struct Case {
    float first, second;
    const char* spacing;
  };
  for (const Case& c : std::vector<Case>{{7, 45, "     "},
                                         {45, 7, "     "},
                                         {45, 120, "    "},
                                         {99, 100, "    "},
                                         {120, 300, ""},
                                         {100, 100, ""}}) {
    EXPECT_EQ(BaseUI::DoSpaceString(c.first, c.second), c.spacing) << c.first << " " << c.second;
  }
  EXPECT_EQ(BaseUI::NumberText(12), "12");
  EXPECT_EQ(BaseUI::NumberText(1440), "1440");
}

// The locks and isCreateAnswer are checked with no frame in between, so they must change while the
// event is being handled. Only the panel takes time, and it ends at -720, the first entry of
// questionTitlePositions.
TEST_F(BaseUITest, CompletionMovesThePanelOutAndBackAndLocksTheButtons) {
  SetMode(Type::TwoPlayer, Q::Chronometer);
  BaseUI* hud = MakeHud(ResultButtonTemplates::kMultipleChoice);
  Frame();
  Post(EventID::OnCreateQuestion, std::any(Question()));
  Seconds(0.5);
  Post(EventID::OnCompleteQuestion, std::any(AnswerMessage{16, true, 1}));
  for (const auto& b : hud->ListResultView) EXPECT_FALSE(b->IsInteractable());
  EXPECT_FALSE(hud->isCreateAnswer);
  Seconds(0.5);
  EXPECT_EQ(hud->questionTitle->transform().localPosition.x, -720) << "back at rest";
}

}  // namespace

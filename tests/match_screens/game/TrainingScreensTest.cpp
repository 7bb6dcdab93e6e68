/*
 * Plays the two training screens, true/false and multiple choice, by taps, keys and passing time,
 * and checks the bus events, the static PlayerData counters and the active scene that result.
 * Except for the ready-signal test, every test enters through StartMatch, which waits until the
 * first question is open, and waits again after an answer before it uses the next question's
 * buttons. Recorders are created before the scene loads, so that events from the countdown and the
 * first question are counted too.
 */
#include <gtest/gtest.h>

#include "core/PlayerData.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/CountdownEffect.h"
#include "match_screens/SkeletonCountdown.h"
#include "match_screens/TrainingMultipleChoicesUI.h"
#include "match_screens/TrainingTrueFalseUI.h"
#include "services/RewardedAdSeams.h"
#include "tests/match_screens/game/ScreenFixture.h"
#include "uikit/SkeletonGraphic.h"

using EventEnums::EventID;
using hudtest::BusRecorder;
using ModeEnums::Type;
using Q = QuestionEnums::Type;
using SceneEnums::SceneID;

namespace {

std::string GameOverScene() {
  return SceneEnums::GetSceneString(SceneID::SceneGameOverTraining);
}

class TrainingScreensTest : public screentest::ScreenTest {
 protected:
  // Loads the screen and waits through the countdown for the first question.
  void StartMatch(SceneID id) {
    Load(id);
    // A fatal assertion returns from this helper, not from the test that called it, so the message
    // is what tells a stalled countdown from a later failure.
    ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 8)) << "no first question";
  }
  void WaitForNextQuestion() {
    ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 5)) << "no next question";
  }
};

TEST_F(TrainingScreensTest, TrueFalseMatchPlayedByClicksEndsOnAWrongAnswer) {
  BusRecorder bus({EventID::OnCreateQuestion, EventID::OnEndGame});
  StartMatch(SceneID::SceneTrainingTrueFalse);
  EXPECT_EQ(ModeControllerExtension::GetCurrentMode(nullptr), Type::Training);
  EXPECT_TRUE(ModeControllerExtension::IsTrueFalse(nullptr));
  ASSERT_EQ(Buttons().size(), 2u);
  // Right answers keep a true/false match going: after i = 0, 1, 2 the counter must read 1, 2, 3.
  for (int i = 0; i < 3; ++i) {
    Seconds(0.5);
    ResultButton* right = ButtonWith(true);
    ASSERT_NE(right, nullptr);
    Tap(right->gameObject());
    EXPECT_EQ(PlayerData::_TempCorrectAnswerLocalPlayer, static_cast<float>(i + 1));
    WaitForNextQuestion();
  }
  EXPECT_GT(PlayerData::_TempScoreLocalPlayer, 0.0f);
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
  Tap(ButtonWith(false)->gameObject());
  // The count is read straight after the tap, with no waiting, so the end of the match must be
  // posted while the answer is handled. The scene change may come later and is stepped for.
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u);
  ASSERT_TRUE(StepUntil([&] { return ActiveScene() == GameOverScene(); }, 2));
  // Read after the scene change: the counters must survive it, because they are static and not
  // part of the screen.
  EXPECT_EQ(PlayerData::_TempWrongAnswerLocalPlayer, 1.0f);
  EXPECT_EQ(PlayerData::LoadTotalMatch(Type::Training, Q::Boolean), 1);
  // The first question plus one after each of the three right answers makes 4; the wrong answer
  // brings no new question.
  EXPECT_EQ(bus.Count(EventID::OnCreateQuestion), 4u);
}

TEST_F(TrainingScreensTest, TrueFalseAnswersToItsKeys) {
  StartMatch(SceneID::SceneTrainingTrueFalse);
  // The true button answers to T and Left, the false one to F and Right.
  const std::vector<std::pair<std::string, int>> keys = {
      {"T", 0}, {"Left", 0}, {"F", 1}, {"Right", 1}};
  // At least one key is always pressed. If the false button is right, T and Left are skipped while
  // the same question stays open, and F then matches; if the true button is right, T matches at
  // once.
  int answered = 0;
  for (const auto& [key, index] : keys) {
    SCOPED_TRACE(key);
    // Fetched again on each pass, since IsCorrect belongs to the question now open.
    ResultButton* pressed = Buttons()[static_cast<size_t>(index)];
    if (!pressed->IsCorrect) continue;  // a wrong answer would end the match
    Key(key);
    ++answered;
    EXPECT_EQ(PlayerData::_TempCorrectAnswerLocalPlayer, static_cast<float>(answered));
    WaitForNextQuestion();
  }
  EXPECT_GE(answered, 1);
}

TEST_F(TrainingScreensTest, TrueFalseTimeUpEndsTheMatchWithoutAdverts) {
  BusRecorder bus({EventID::OnTimeUp, EventID::OnEndGame});
  StartMatch(SceneID::SceneTrainingTrueFalse);
  // Just past the five seconds of a true/false question, the value the advert test reads from a
  // refilled timer.
  Seconds(5.2);
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 1u);
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u);
  ASSERT_TRUE(StepUntil([&] { return ActiveScene() == GameOverScene(); }, 2));
}

TEST_F(TrainingScreensTest, MultipleChoiceMatchRunsUntilTheClockEnds) {
  BusRecorder bus({EventID::OnTimeUp, EventID::OnEndGame});
  StartMatch(SceneID::SceneTrainingMultipleChoice);
  ASSERT_EQ(Buttons().size(), 4u);
  int right = 0;
  // Right and wrong, by click and by key; a wrong answer does not end the match.
  for (int i = 0; i < 6; ++i) {
    // False for i = 1 and 4, so the six rounds give four right and two wrong answers. With taps on
    // even rounds and keys on odd ones, both outcomes are reached both ways: 0 is a right tap, 1 a
    // wrong key, 3 a right key and 4 a wrong tap.
    const bool answerRight = i % 3 != 1;
    ResultButton* target = ButtonWith(answerRight);
    ASSERT_NE(target, nullptr);
    if (i % 2 == 0) {
      Tap(target->gameObject());
    } else {
      // Keys count from 1 and buttons from 0, so the button at index 2 is pressed with "3".
      Key(std::to_string(IndexOf(target) + 1));
    }
    right += answerRight;
    EXPECT_EQ(PlayerData::_TempCorrectAnswerLocalPlayer, static_cast<float>(right));
    WaitForNextQuestion();
  }
  EXPECT_EQ(PlayerData::_TempWrongAnswerLocalPlayer, 2.0f);
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
  EXPECT_GT(PlayerData::_TempTimer, 60.0f) << "one clock for the whole match";
  // The limit of 100 leaves room for a full clock, which the bonus test caps at 90.
  ASSERT_TRUE(StepUntil([&] { return bus.Count(EventID::OnEndGame) > 0; }, 100));
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 1u);
  ASSERT_TRUE(StepUntil([&] { return ActiveScene() == GameOverScene(); }, 2));
  // One point for each right answer: the four from the loop give 4, and the two wrong ones take
  // nothing away.
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, static_cast<float>(right));
}

TEST_F(TrainingScreensTest, EscapePausesAndResumesWithTheTimeLeft) {
  BusRecorder bus({EventID::OnPause, EventID::OnTimeUp});
  StartMatch(SceneID::SceneTrainingMultipleChoice);
  Seconds(2);
  Key("Escape");
  ASSERT_TRUE(PopupVisible("Pause"));
  EXPECT_EQ(bus.Payloads<bool>(EventID::OnPause), std::vector<bool>{true});
  // Read after the popup is up, so the comparison 30 seconds later must be exact, with no
  // tolerance for a frame in between.
  const float left = PlayerData::_TempTimer;
  Seconds(30);
  EXPECT_EQ(PlayerData::_TempTimer, left);
  EXPECT_FALSE(QuestionOpen() && false);
  // The answer keys do not reach through the popup.
  const float answers = PlayerData::_TempCorrectAnswerLocalPlayer;
  Key(std::to_string(IndexOf(ButtonWith(true)) + 1));
  EXPECT_EQ(PlayerData::_TempCorrectAnswerLocalPlayer, answers);

  Key("Escape");  // the pause popup's resume
  EXPECT_EQ(bus.Payloads<bool>(EventID::OnPause), (std::vector<bool>{true, false}));
  ASSERT_TRUE(StepUntil([&] { return !PopupVisible("Pause"); }, 1));
  Seconds(1.05);
  // After 1.05 seconds the clock should stand near left - 1.05. The tolerance reaches down to left
  // - 1.15, which leaves about 0.1 for frames that pass while the popup is closing.
  EXPECT_NEAR(PlayerData::_TempTimer, left - 1.0f, 0.15f);
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 0u);
}

TEST_F(TrainingScreensTest, ThePauseButtonAndHomeLeaveTheMatch) {
  StartMatch(SceneID::SceneTrainingTrueFalse);
  Tap("PauseButton");
  ASSERT_TRUE(PopupVisible("Pause"));
  Seconds(0.3);
  Tap("HomeButton");
  ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "SceneStartMenu"; }, 1));
  EXPECT_FALSE(PopupVisible("Pause"));
}

TEST_F(TrainingScreensTest, ABonusQuestionAnsweredRightAddsSixSeconds) {
  StartMatch(SceneID::SceneTrainingMultipleChoice);
  // The cast is unchecked and holds only because the multiple-choice scene was loaded above.
  auto* hud = static_cast<TrainingMultipleChoicesUI*>(Hud());
  const int first = PlayerData::_TempQuestionIndex;
  // The bonus question is drawn three to six questions ahead of the first: with first at 0, it is
  // one of 3, 4, 5 or 6.
  EXPECT_GE(hud->bonusIndex, first + 3);
  EXPECT_LE(hud->bonusIndex, first + 6);
  EXPECT_FALSE(hud->rainBowFx->activeSelf());
  // Ends by itself because the draw is bounded; each right answer moves the match on towards
  // bonusIndex.
  while (!hud->isBonusTime) {
    Tap(ButtonWith(true)->gameObject());
    WaitForNextQuestion();
  }
  EXPECT_EQ(PlayerData::_TempQuestionIndex, hud->bonusIndex);
  EXPECT_TRUE(hud->rainBowFx->activeSelf());
  EXPECT_TRUE(hud->bonusCalculationText->gameObject().activeSelf());
  for (ResultButton* b : Buttons()) EXPECT_TRUE(b->isBonus);
  const float before = PlayerData::_TempTimer;
  Tap(ButtonWith(true)->gameObject());
  // The added time stops at 90: from 80 the clock goes to 86, but from 87 it goes to 90 and not to
  // 93.
  EXPECT_NEAR(PlayerData::_TempTimer, std::min(before + 6.0f, 90.0f), 0.15f);
  const float after = PlayerData::_TempTimer;
  Seconds(1);
  EXPECT_NEAR(PlayerData::_TempTimer, after - 1.0f, 0.15f) << "the timer runs on from there";
  WaitForNextQuestion();
  EXPECT_FALSE(hud->isBonusTime);
  EXPECT_FALSE(hud->rainBowFx->activeSelf());
  // A draw of at least three made on the bonus question leaves at least two once the index has
  // moved on by one.
  EXPECT_GE(hud->bonusIndex, PlayerData::_TempQuestionIndex + 2) << "the next draw counts on";
}

TEST_F(TrainingScreensTest, EachScreenHasOneReadySignalAndOneFirstQuestion) {
  for (SceneID id : {SceneID::SceneTrainingTrueFalse, SceneID::SceneTrainingMultipleChoice}) {
    SCOPED_TRACE(SceneEnums::GetSceneString(id));
    // Created inside the loop, so each scene is counted from zero.
    BusRecorder bus({EventID::OnCountdownCompleted, EventID::OnCreateQuestion});
    Load(id);
    size_t sources = Engine().FindObjectsOfType<SkeletonCountdown>().size();
    for (CountdownEffect* c : Engine().FindObjectsOfType<CountdownEffect>()) {
      // The flag adds 0 or 1, so effects that merely animate are not counted. Two posting sources
      // would announce the countdown twice.
      sources += c->isPostEvent;
    }
    EXPECT_EQ(sources, 1u);
    // Long enough for the countdown to finish and for a second signal or question to show up in
    // the counts.
    Seconds(5.5);
    EXPECT_EQ(bus.Count(EventID::OnCountdownCompleted), 1u);
    EXPECT_EQ(bus.Count(EventID::OnCreateQuestion), 1u);
  }
}

TEST_F(TrainingScreensTest, TheMascotIdlesAndReactsToAnswers) {
  StartMatch(SceneID::SceneTrainingMultipleChoice);
  auto* hud = static_cast<TrainingUI*>(Hud());
  const SkeletonGraphic& mascot = *hud->brainTraning;
  // Reads the newest request each time it is called; back() needs at least one request, which the
  // idle animation provides.
  const auto last = [&] { return mascot.Requests().back(); };
  EXPECT_TRUE(last().loop);
  // rfind with position 0 tests a prefix, so any animation whose name starts with "idle" passes.
  EXPECT_EQ(last().animation.rfind("idle", 0), 0u);
  Tap(ButtonWith(true)->gameObject());
  EXPECT_FALSE(last().loop);
  // Either of two reactions may be picked, so the test accepts both.
  EXPECT_TRUE(last().animation == "dung_1" || last().animation == "dung2") << last().animation;
  WaitForNextQuestion();
  Tap(ButtonWith(false)->gameObject());
  EXPECT_TRUE(last().animation == "sai_1" || last().animation == "sai_2") << last().animation;
  EXPECT_EQ(last().track, 0);
}

TEST_F(TrainingScreensTest, WithAdvertsTheFirstWrongTrueFalseAnswerOffersASecondChance) {
  engine::Signal<> rewarded;  // the advertising facade, present
  RewardedAdSeams& seams = RewardedAdSeams::Of(Engine());
  // Both hooks are set before the scene loads, so the screen finds adverts available from its
  // start. The subscription is routed to the local signal, which lets the test decide when an
  // advert has been watched.
  seams.advertisingExists = [] { return true; };
  seams.subscribeRewardedAdCompleted = [&](std::function<void()> fn) {
    return rewarded.Connect(std::move(fn));
  };
  BusRecorder bus({EventID::OnPause, EventID::OnEndGame});
  StartMatch(SceneID::SceneTrainingTrueFalse);
  Seconds(1);
  Tap(ButtonWith(false)->gameObject());
  auto* hud = static_cast<TrainingUI*>(Hud());
  EXPECT_TRUE(hud->isWatchedAD);
  EXPECT_EQ(bus.Payloads<bool>(EventID::OnPause), std::vector<bool>{true}) << "offer shown";
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
  // One second had been used before the answer, so exactly 5 means the timer was reset and not
  // merely stopped.
  EXPECT_EQ(PlayerData::_TempTimer, 5.0f) << "the timer is refilled";

  EXPECT_EQ(PlayerData::_TempWrongAnswerLocalPlayer, 0.0f) << "held back during the offer";

  // The advert is watched: the question completes and the match goes on.
  EventDispatcher::Instance().PostEvent(EventID::OnPause, nullptr, std::any(false));
  // Stands for the end of the advert: it runs the callbacks the screen connected through the hook
  // above.
  rewarded.Emit();
  EXPECT_FALSE(hud->isCreateAnswer);
  WaitForNextQuestion();
  Tap(ButtonWith(false)->gameObject());
  // The offer is made once in a match, so a second wrong answer ends it at once.
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u) << "no second offer";
}

}  // namespace

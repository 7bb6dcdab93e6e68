#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MatchFixture.h"

namespace matchtest {
namespace {

using ModeEnums::Type;
using QType = QuestionEnums::Type;
using Op = OperationEnums::Operation;

using MatchRules = MatchTest;

// 12 = 5 + 7 with the offered results 12, 11, 13 and 22 (result2 is what the "false" button of
// a true/false pair carries).
QuestionMessage Sum(float shown = 12) {
  return QuestionMessage(5, 7, 12, shown, 11, 13, 22, 0);
}

// A client that did not create the question credits the question's own operation, not the one
// this device drew last.
TEST_F(MatchRules, ReceivedQuestionCreditsItsOwnOperation) {
  OpenMatch(Type::TwoPlayer, QType::Chronometer);
  PlayerData::_TempOperationID = static_cast<int>(Op::Division);  // an earlier draw
  Post(EventID::OnCreateQuestion, QuestionMessage(9, 4, 5, 5, 4, 6, 7, 1));
  Tap(kLocal, 5, true);
  EXPECT_EQ(PlayerData::LoadCorrectAnswersOperationBased(Op::Subtraction), 1);
  EXPECT_EQ(PlayerData::LoadCorrectAnswersOperationBased(Op::Division), 0);
  EXPECT_EQ(PlayerData::_TempOperationID, static_cast<int>(Op::Subtraction));
}

// Answers that come after their question was decided or completed are dropped: they are not
// scored and do not complete the question a second time.
TEST_F(MatchRules, LateAnswersAreDropped) {
  // Two players both wrong, then a right tap during the wait before the next question.
  OpenMatch(Type::TwoPlayer, QType::Chronometer);
  Ready();
  Answer(kLocal, false);
  Answer(kPlayer2, false);
  Frames(1);
  Answer(kLocal, true);
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, 0);
  EXPECT_EQ(Count(EventID::OnPlayerAnswered), 1u);
  EXPECT_EQ(Count(EventID::OnCompleteQuestion), 1u);
  ASSERT_TRUE(NextQuestionArrives());
  Frames(30);
  EXPECT_EQ(QuestionsSeen(), 2u) << "one completion schedules one next question";
  EXPECT_FALSE(Controller().isDecided);
  EXPECT_EQ(Controller().countAnswerSignal, 0);
}

// The count that ends a question as "both wrong" is of players, not of answers: a second wrong
// answer of one actor (repeated, or forged by a peer) neither ends the question nor shows a
// second time, and the other player can still win it.
TEST_F(MatchRules, EachPlayerCountsOncePerQuestion) {
  OpenMatch(Type::TwoPlayer, QType::Chronometer);
  Ready();
  Answer(kPlayer2, false);
  Answer(kPlayer2, false);
  Answer(kPlayer2, false);
  EXPECT_EQ(Count(EventID::OnPlayerAnswered), 0u);
  EXPECT_EQ(Count(EventID::OnResultUpdate), 1u);
  EXPECT_EQ(Controller().countAnswerSignal, 1);
  Answer(kLocal, true);
  ASSERT_EQ(Answered().size(), 1u);
  EXPECT_EQ(Answered().back().actorNumber, kLocal);
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, 1);
  EXPECT_EQ(PlayerData::_TempWrongAnswerPlayer2, 0);
}

// An answer names its question: one that arrives after the next question was created (a slow
// network) is not judged against that question, right or wrong, nor is one naming a question
// not yet seen; the question's own answers are judged as usual.
TEST_F(MatchRules, AnAnswerToAnotherQuestionIsNotJudged) {
  OpenMatch(Type::TwoPlayer, QType::Chronometer);
  Ready();
  Answer(kLocal, false);
  Answer(kPlayer2, false);
  ASSERT_TRUE(NextQuestionArrives());
  ASSERT_EQ(PlayerData::_TempQuestionIndex, 2);
  const QuestionMessage q = LastQuestion();
  const size_t mark = Events().size();
  for (const int index : {1, 3, 0}) {
    SCOPED_TRACE(index);
    Post(EventID::OnDecideResult, AnswerMessage{q.corrrectResult, true, kPlayer2, index});
    Post(EventID::OnDecideResult,
         AnswerMessage{q.CollectWrongResults().front(), false, kLocal, index});
  }
  // Only the answers themselves went by: nothing was decided, shown or completed.
  EXPECT_EQ(EventsSince(mark), std::vector<std::string>(6, "OnDecideResult"));
  EXPECT_FALSE(Controller().isDecided);
  EXPECT_EQ(PlayerData::_TempScorePlayer2, 0);
  Answer(kPlayer2, true);
  EXPECT_EQ(PlayerData::_TempScorePlayer2, 1);
}

TEST_F(MatchRules, LateAnswersAreDroppedInTraining) {
  OpenMatch(Type::Training, QType::Chronometer);
  Ready();
  Answer(kLocal, true);
  Answer(kLocal, true);  // a second tap on the same question
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, 1);
  EXPECT_EQ(PlayerData::LoadQuestionCount(Type::Training, QType::Chronometer), 1);
  ASSERT_TRUE(NextQuestionArrives());
  Frames(30);
  EXPECT_EQ(QuestionsSeen(), 2u);
}

// The master computes whether an answer is right from the question; the sender's flag is not
// trusted. Only the bot's own answers keep theirs.
TEST_F(MatchRules, MasterRecomputesCorrectness) {
  struct Case {
    const char* what;
    QType type;
    float shown;  // result1: the statement of a true/false question
    float tapped;
    bool claimed;
    bool right;
  };
  const Case cases[] = {
      {"four answers: a wrong value claimed right", QType::Chronometer, 12, 11, true, false},
      {"four answers: the right value claimed wrong", QType::Chronometer, 12, 12, false, true},
      {"true statement, true button", QType::Boolean, 12, 12, false, true},
      {"true statement, false button", QType::Boolean, 12, 11, true, false},
      {"false statement, false button", QType::Boolean, 11, 11, false, true},
      {"false statement, true button", QType::Boolean, 11, 12, true, false},
      {"true/false: a value of neither button", QType::Boolean, 12, 99, true, false},
      {"four answers: NaN", QType::Chronometer, 12, std::numeric_limits<float>::quiet_NaN(), true,
       false},
  };
  OpenMatch(Type::TwoPlayer, QType::Chronometer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modes().ChangeCurrentQuestionType(c.type);
    Post(EventID::OnCreateQuestion, Sum(c.shown));
    const size_t mark = Events().size();
    Tap(kPlayer2, c.tapped, c.claimed);
    const auto events = EventsSince(mark);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1], c.right ? "OnPlayerAnswered" : "OnResultUpdate");
    if (c.right) {
      EXPECT_TRUE(Answered().back().isCorrect);
    }
  }
}

TEST_F(MatchRules, BotAnswersKeepTheirFlag) {
  OpenMatch(Type::Online, QType::Boolean, /*bot=*/true);
  Post(EventID::OnCreateQuestion, Sum(11));  // a false statement
  Tap(kBot, 12, true);                       // the bot is right by giving the correct result
  ASSERT_EQ(Answered().size(), 1u);
  EXPECT_TRUE(Answered().back().isCorrect);
  EXPECT_EQ(PlayerData::_TempScorePlayer2, 1);
}

// A received question is checked before anything changes; unsound ones are dropped with a log
// line and the match goes on.
TEST_F(MatchRules, UnsoundQuestionsAreDroppedBeforeAnyChange) {
  OpenMatch(Type::TwoPlayer, QType::Chronometer);
  Ready();
  Answer(kLocal, true);  // the next question is now pending
  const float correct = LastQuestion().corrrectResult;
  engine::Log::SetEnabled(true);
  engine::LogCapture capture;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const QuestionMessage& bad :
       {QuestionMessage(5, 7, 12, 12, 11, 13, 22, 4), QuestionMessage(5, 7, 12, 12, 11, 13, 22, -1),
        QuestionMessage(nan, 7, 12, 12, 11, 13, 22, 0),
        QuestionMessage(5, 7, inf, 12, 11, 13, 22, 0),
        QuestionMessage(5, 7.5f, 12, 12, 11, 13, 22, 0),
        QuestionMessage(5, 7, 12, 3e9f, 11, 13, 22, 0)}) {
    Post(EventID::OnCreateQuestion, bad);
  }
  Post(EventID::OnCreateQuestion, std::string("not a question"));
  EXPECT_EQ(capture.Count("[QuestionController] Dropped an unsound question"), 6u);
  engine::Log::SetEnabled(false);
  EXPECT_EQ(PlayerData::_TempQuestionIndex, 1);
  EXPECT_EQ(PlayerData::_TempResults.size(), 1u);
  EXPECT_EQ(PlayerData::_TempResults.top().result, fmt::format("{}", correct))
      << "the row keeps the question's answer";
  EXPECT_EQ(Controller().tempCorrectResult, correct);
  const size_t before = QuestionsSeen();
  ASSERT_TRUE(NextQuestionArrives()) << "the pending next question was not cancelled";
  EXPECT_EQ(PlayerData::_TempQuestionIndex, 2);
  EXPECT_GT(QuestionsSeen(), before);
}

// The completion trace names the room, whose name is a private room's only key: it stays in
// the local debug log.
TEST_F(MatchRules, CompletionTraceStaysInTheLocalDebugLog) {
  OpenMatch(Type::TwoPlayer, QType::Chronometer);
  Ready();
  engine::Log::SetEnabled(true);
  engine::LogCapture capture;
  Answer(kLocal, true);
  engine::Log::SetEnabled(false);
  bool traced = false;
  for (const auto& line : capture.Lines()) {
    if (line.text.find("[QuestionController] Trace:") == std::string::npos) continue;
    traced = true;
    EXPECT_EQ(line.level, engine::LogLevel::Debug);
  }
  EXPECT_TRUE(traced);
}

// Each question completes once and each match ends once: statistics and rating are saved once.
TEST_F(MatchRules, QuestionsCompleteOnceAndMatchesEndOnce) {
  Modes().LoadProfiles(0);
  OpenMatch(Type::Online, QType::Chronometer, /*bot=*/true);
  BotMessage::botElo = 1000;
  Ready();
  Answer(kLocal, true);
  // Both duel clients raise the completion at time-up: the second one changes nothing.
  Post(EventID::OnCompleteQuestion, AnswerMessage{});
  EXPECT_EQ(PlayerData::LoadQuestionCount(Type::Online, QType::Chronometer), 1);
  ASSERT_TRUE(NextQuestionArrives());
  Frames(30);
  EXPECT_EQ(QuestionsSeen(), 2u);

  // The end arrives with a next question pending and then again from the other path.
  Answer(kLocal, true);
  Post(EventID::OnEndGame);
  Post(EventID::OnEndGame, kLocal);
  Frames(30);
  EXPECT_EQ(QuestionsSeen(), 2u) << "the pending next question died with the match";
  EXPECT_FALSE(Controller().IsMatchClockRunning());
  Controller().NextQuestion();
  Controller().CreateQuestion();
  EXPECT_EQ(QuestionsSeen(), 2u);
  EXPECT_EQ(PlayerData::LoadTotalMatch(Type::Online, QType::Chronometer), 1);
  EXPECT_EQ(PlayerData::LoadVictory(Type::Online, QType::Chronometer), 1);
  EXPECT_EQ(PlayerData::LoadDefeat(Type::Online, QType::Chronometer), 0);
  EXPECT_EQ(PlayerData::_TempAbandonActorNumber, 0) << "the second end was ignored";
  EXPECT_EQ(PlayerData::LoadElo(), 1010);
  EXPECT_EQ(BotMessage::botElo, 990);
}

// The match clock runs from the first question on every client, also on a master whose own
// ready signal is not the one that completes the count.
TEST_F(MatchRules, MatchClockStartsAtTheFirstQuestionOnEveryClient) {
  OpenMatch(Type::Online, QType::Chronometer);  // a duel between two people, seen by the master
  Post(EventID::OnSentEloValue, EloMessage{1000, 5, 2});
  Ready(kLocal);
  Ready(2);  // the peer's signal completes the count
  ASSERT_EQ(QuestionsSeen(), 1u);
  int frames = 0;
  auto step = [&](int n) {
    Frames(n);
    frames += n;
  };
  for (int question = 0; question < 3; ++question) {
    step(4);
    Answer(kLocal, true);
    const size_t seen = QuestionsSeen();
    while (QuestionsSeen() == seen) step(1);
  }
  step(128 - frames);  // 32 s of play in frames of 0.25 s
  Post(EventID::OnEndGame);
  EXPECT_FLOAT_EQ(Controller().timeSinceEnterMatch, 32.0f);
  EXPECT_FLOAT_EQ(PlayerData::_TempAverageSpeed, 5.62f);  // 3 / 32 x 60 = 5.625, ties to even
  EXPECT_FLOAT_EQ(PlayerData::LoadAverageSpeedCount(Type::Online, QType::Chronometer), 5.62f);
  EXPECT_EQ(PlayerData::_TempOpponentElo, 1000);
  EXPECT_EQ(PlayerData::_TempOpponentMatchCount, 5);
}

// The rating change reads the stored rating and match count; the opponent's change is shown
// from the other side; a bot keeps the opposite change.
TEST_F(MatchRules, RatingChangeFromTheStoredValues) {
  struct Case {
    int own, opponent, matches, opponentMatches, difficulty;
    bool bot, win;
    int delta, opponentDelta;
  };
  const Case cases[] = {
      {1000, 1000, 10, 10, 0, false, true, 10, -10},
      {1200, 1000, 10, 50, 0, false, false, -15, 8},  // the opponent's 7.6 rounds up
      {1000, 1000, 45, 45, 1, false, true, 8, -7},    // K 15: +7.5 -> 8, -7.5 -> -7
      {1000, 1000, 70, 0, 2, true, false, -5, 5},
      {1000, 1000, 70, 0, 0, true, false, -2, 2},  // -2.5 rounds up to -2
  };
  OpenMatch(Type::Online, QType::Chronometer);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << " vs " << c.opponent << " n " << c.matches);
    PlayerData::AddThenSaveElo(c.own - PlayerData::LoadElo());
    PlayerData::AddThenSaveTotalMatch(
        Type::Online, QType::Chronometer,
        c.matches - PlayerData::LoadTotalMatch(Type::Online, QType::Chronometer));
    Modes().IsBot = c.bot;
    BotMessage::botElo = c.opponent;
    PlayerData::_TempOpponentElo = c.opponent;
    PlayerData::_TempOpponentMatchCount = c.opponentMatches;
    EXPECT_EQ(Controller().CalculateNewDeltaElo(c.difficulty, c.win), c.delta);
    EXPECT_EQ(PlayerData::_TempPlayerDeltaElo, c.delta);
    EXPECT_EQ(PlayerData::_TempOpponentDeltaElo, c.opponentDelta);
    if (c.bot) {
      EXPECT_EQ(BotMessage::botElo, c.opponent - c.delta);
    }
  }
}

TEST_F(MatchRules, RatingNeverGoesBelowZeroAndGivingUpLoses) {
  PlayerData::AddThenSaveElo(5 - PlayerData::LoadElo());
  OpenMatch(Type::Online, QType::Chronometer, /*bot=*/true);
  BotMessage::botElo = 5;
  Ready();
  Answer(kLocal, true);  // ahead on points, then gives up
  Post(EventID::OnAbandon, kLocal);
  EXPECT_EQ(Count(EventID::OnEndGame), 1u);
  EXPECT_EQ(PlayerData::_TempAbandonActorNumber, kLocal);
  EXPECT_EQ(PlayerData::LoadDefeat(Type::Online, QType::Chronometer), 1);
  EXPECT_EQ(PlayerData::_TempPlayerDeltaElo, -10);
  EXPECT_EQ(PlayerData::LoadElo(), 0);
}

TEST_F(MatchRules, TheOpponentGoneWinsWhateverTheScores) {
  OpenMatch(Type::Online, QType::Chronometer, /*bot=*/true);
  BotMessage::botElo = 1000;
  Ready();
  Tap(kBot, LastQuestion().corrrectResult, true);
  Post(EventID::OnEndGame, kBot);  // 999: the opponent is gone
  EXPECT_EQ(PlayerData::LoadVictory(Type::Online, QType::Chronometer), 1);
  EXPECT_GT(PlayerData::_TempPlayerDeltaElo, 0);
}

TEST_F(MatchRules, PauseFreezesTheClockAndTheNextQuestion) {
  OpenMatch(Type::Training, QType::Chronometer);
  Ready();
  Answer(kLocal, true);
  Post(EventID::OnPause, true);
  const float clock = Controller().timeSinceEnterMatch;
  Frames(40);
  EXPECT_EQ(QuestionsSeen(), 1u);
  EXPECT_FLOAT_EQ(Controller().timeSinceEnterMatch, clock);
  Post(EventID::OnPause, false);
  EXPECT_TRUE(NextQuestionArrives());
  EXPECT_GT(Controller().timeSinceEnterMatch, clock);
}

// Outside training a score that reaches the points target ends the match 1 s after the question
// that reached it, however many questions are left.
TEST_F(MatchRules, ReachingThePointsTargetEndsTheMatch) {
  OverrideModeAsset("ModeContainer", R"({"modes": [{"id": 0, "questionTypeEntities": [
      {"type": 1, "numberOfQuestion": 3, "isInfiniteQuestion": true}]}]})");
  OpenMatch(Type::TwoPlayer, QType::Chronometer);
  Ready();
  for (int actor : {kLocal, kPlayer2, kPlayer2, kLocal}) {
    Answer(actor, true);
    ASSERT_TRUE(NextQuestionArrives());
  }
  Answer(kPlayer2, true);  // player 2 reaches 3
  EXPECT_EQ(Count(EventID::OnEndGame), 0u);
  ASSERT_TRUE(FramesUntil([&] { return Count(EventID::OnEndGame) == 1; }, 8));
  EXPECT_EQ(QuestionsSeen(), 5u);
  EXPECT_EQ(PlayerData::LoadDefeat(Type::TwoPlayer, QType::Chronometer), 1);
}

TEST_F(MatchRules, AnalyticsEventsOfAMatch) {
  std::vector<std::string> logged;
  MatchAnalytics::SetSink([&](std::string_view name) { logged.emplace_back(name); });
  for (Op op : {Op::Subtraction, Op::Multiplication, Op::Division}) {
    OperationEntity{op}.SetIsActivate(op == Op::Division);
  }
  Modes().LoadProfiles(0);
  OperationEntity{Op::Addition}.SetIsActivate(false);
  OpenMatch(Type::Training, QType::Boolean);
  Ready();
  EXPECT_EQ(logged, (std::vector<std::string>{"answer_truefalse", "operator_divide"}));
}

}  // namespace
}  // namespace matchtest

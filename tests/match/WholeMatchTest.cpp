#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "match/BotController.h"
#include "match/BotData.h"

namespace matchtest {
namespace {

using ModeEnums::Type;
using QType = QuestionEnums::Type;
using Op = OperationEnums::Operation;

using WholeMatch = MatchTest;

// A whole training run of four-answer questions: the road of events, the score, the statistics
// keys and the best score.
TEST_F(WholeMatch, TrainingMultipleChoiceRunsThirtyQuestionsToItsEnd) {
  OpenMatch(Type::Training, QType::Chronometer);
  EXPECT_EQ(Events(), (std::vector<std::string>{"OnSentEloValue"}));
  Ready();
  ASSERT_EQ(QuestionsSeen(), 1u);
  EXPECT_EQ(EventsSince(1), (std::vector<std::string>{"OnCowndownCompleted", "OnCreatedQuestion"}));

  for (int question = 1; question <= 30; ++question) {
    Frames(2);
    const size_t mark = Events().size();
    Answer(kLocal, question % 10 != 0);  // every tenth answer is wrong
    EXPECT_EQ(EventsSince(mark), (std::vector<std::string>{"OnDecideResult", "OnPlayerAnswered",
                                                           "OnCompleteQuestion"}));
    if (question < 30) {
      ASSERT_TRUE(NextQuestionArrives()) << question;
    }
  }
  ASSERT_TRUE(FramesUntil([&] { return Count(EventID::OnEndGame) == 1; }));
  Frames(20);
  EXPECT_EQ(Count(EventID::OnEndGame), 1u);
  EXPECT_EQ(QuestionsSeen(), 30u);
  EXPECT_TRUE(Controller().isEndGame);

  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, 27);
  EXPECT_EQ(PlayerData::_TempQuestionIndex, 30);
  EXPECT_EQ(PlayerData::_TempResults.size(), 30u);
  EXPECT_EQ(PlayerData::LoadQuestionCount(Type::Training, QType::Chronometer), 30);
  EXPECT_EQ(PlayerData::LoadCorrectAnswer(Type::Training, QType::Chronometer), 27);
  EXPECT_EQ(PlayerData::LoadWrongAnswer(Type::Training, QType::Chronometer), 3);
  EXPECT_EQ(PlayerData::LoadTotalMatch(Type::Training, QType::Chronometer), 1);
  EXPECT_EQ(PlayerData::LoadVictory(Type::Training, QType::Chronometer), 1);
  EXPECT_EQ(PlayerData::LoadBestScore(Type::Training, QType::Chronometer), 27);
  EXPECT_TRUE(PlayerData::_TempIsNewHighScore);
  EXPECT_EQ(PlayerData::LoadCorrectAnswersOperationBased(Op::Addition), 27);
  EXPECT_GT(PlayerData::_TempAverageSpeed, 0.0f);
  EXPECT_EQ(PlayerData::LoadElo(), 1000) << "training leaves the rating alone";
}

// Training true/false: the score grows by the seconds the question timer had run times 10, and
// the screen ends the run at the first wrong answer.
TEST_F(WholeMatch, TrainingTrueFalseRunsUntilTheScreenEndsIt) {
  OpenMatch(Type::Training, QType::Boolean);
  Ready();
  for (int question = 1; question <= 3; ++question) {
    PlayerData::_TempTimer = 3.5f;  // the HUD's timer has run 1.5 of its 5 seconds
    Answer(kLocal, true);
    ASSERT_TRUE(NextQuestionArrives());
  }
  Answer(kLocal, false);
  Post(EventID::OnEndGame);  // what the training screen does after a wrong true/false answer
  Frames(20);
  EXPECT_EQ(QuestionsSeen(), 4u) << "the pending next question dies with the match";
  EXPECT_FLOAT_EQ(PlayerData::_TempScoreLocalPlayer, 45.0f);
  EXPECT_EQ(PlayerData::LoadQuestionCount(Type::Training, QType::Boolean), 4);
  EXPECT_EQ(PlayerData::LoadCorrectAnswer(Type::Training, QType::Boolean), 3);
  EXPECT_EQ(PlayerData::LoadWrongAnswer(Type::Training, QType::Boolean), 1);
  EXPECT_EQ(PlayerData::LoadVictory(Type::Training, QType::Boolean), 1);
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore(Type::Training, QType::Boolean), 45.0f);
  EXPECT_EQ(PlayerData::LoadTotalMatch(Type::Training, QType::Chronometer), 0);
}

// An online match against a scripted bot on the offline client: the one ready signal counts
// for both sides, the bot gets every question, its answers arrive as actor 999, and the end
// moves the rating against the bot's.
TEST_F(WholeMatch, BotMatchWithAScriptedSecondPlayer) {
  Modes().LoadProfiles(1);  // difficulty 1: the rating factor is 20 x 1.5
  std::vector<BotMessage> botViews;
  static const char kKey = 0;
  Bus().RegisterEvent(EventID::OnBotActivated, nullptr,
                      EventCallback::Make(this, &kKey, [&](const std::any& payload) {
                        const auto* view = std::any_cast<BotMessage>(&payload);
                        ASSERT_NE(view, nullptr);
                        botViews.push_back(*view);
                        if (BotMessage::isEmpty) {  // what the bot does when it is met
                          BotMessage::botElo = 1000;
                          BotMessage::isEmpty = false;
                        }
                      }));
  int uploads = 0;
  int recorded = 0;
  MatchSeams::Of(Engine()).uploadElo = [&] { ++uploads; };
  MatchSeams::Of(Engine()).savePlayerQuestionInfo = [&](int, int, float, bool) { ++recorded; };

  OpenMatch(Type::Online, QType::Chronometer, /*bot=*/true);
  Ready();
  ASSERT_EQ(QuestionsSeen(), 1u) << "the bot is always ready";
  for (int question = 1; question <= 10; ++question) {
    ASSERT_EQ(botViews.size(), static_cast<size_t>(question));
    const BotMessage& view = botViews.back();
    EXPECT_EQ(view.currentQuestionIndex, question);
    EXPECT_EQ(view.totalQuestion, 10);
    EXPECT_EQ(view.correctResult, LastQuestion().corrrectResult);
    EXPECT_EQ(view.wrongResults, LastQuestion().CollectWrongResults());
    EXPECT_EQ(view.playerElo, 1000);
    Frames(3);
    if (question % 5 == 0 || question == 3) {  // the bot is quicker on three questions
      Tap(kBot, view.correctResult, true);
      Answer(kLocal, true);  // too late
    } else {
      Answer(kLocal, true);
    }
    if (question < 10) {
      ASSERT_TRUE(NextQuestionArrives());
    }
  }
  ASSERT_TRUE(FramesUntil([&] { return Count(EventID::OnEndGame) == 1; }));
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, 7);
  EXPECT_EQ(PlayerData::_TempScorePlayer2, 3);
  EXPECT_GE(BotMessage::botDifficultyIndex, 1);
  EXPECT_LE(BotMessage::botDifficultyIndex, 6);
  EXPECT_EQ(BotMessage::modeDifficultyIndex, 1);
  // Equal ratings, no earlier match, difficulty 1: a win is (1 - 0.5) x 30 = +15.
  EXPECT_EQ(PlayerData::LoadElo(), 1015);
  EXPECT_EQ(PlayerData::_TempPlayerDeltaElo, 15);
  EXPECT_EQ(PlayerData::_TempOpponentDeltaElo, -15);
  EXPECT_EQ(BotMessage::botElo, 985);
  EXPECT_TRUE(PlayerData::_TempIsPreviousBotLose);
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(recorded, 10);
  EXPECT_EQ(PlayerData::LoadVictory(Type::Online, QType::Chronometer), 1);
  EXPECT_EQ(PlayerData::LoadTotalMatch(Type::Online, QType::Chronometer), 1);
}

// The same road against the game's own bot: it thinks, answers as actor 999 and the match
// runs to its end. The player answers each question late, after the bot had its chance.
TEST_F(WholeMatch, BotMatchAgainstTheGamesBot) {
  BotController::InstallMatchSeams(Engine());  // what the game's boot does
  ASSERT_NE(BotController::Instance(), nullptr);
  OpenMatch(Type::Online, QType::Chronometer, /*bot=*/true);
  Ready();
  for (int question = 1; question <= 10; ++question) {
    const size_t decided = Answered().size();
    FramesUntil([&] { return Answered().size() > decided; }, 40);  // the bot's 10 s
    if (Answered().size() == decided) Answer(kLocal, true);
    if (question < 10) {
      ASSERT_TRUE(NextQuestionArrives()) << question;
    }
  }
  ASSERT_TRUE(FramesUntil([&] { return Count(EventID::OnEndGame) == 1; }));
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer + PlayerData::_TempScorePlayer2 +
                PlayerData::_TempWrongAnswerLocalPlayer,
            10.0f);
  EXPECT_GT(PlayerData::_TempScorePlayer2, 0.0f) << "the bot answered right at least once";
  EXPECT_FALSE(BotMessage::isEmpty) << "the bot was met and rated";
  EXPECT_EQ(PlayerData::LoadTotalMatch(Type::Online, QType::Chronometer), 1);
  EXPECT_EQ(PlayerData::_TempOpponentDeltaElo, -PlayerData::_TempPlayerDeltaElo);
  // The player's answers reached the bot's learning data (those under its 9.9 s limit).
  EXPECT_GT(BotData::GetBotInfo(0, PlayerData::LoadDifficulty()).count, 0);
}

// Two players on one device: player 2 taps as actor 222. Per question: who answers, in order,
// and whether right ('1' the local player right, '2' player 2 right, lower case wrong).
struct TwoPlayerScript {
  const char* name;
  std::vector<std::string> questions;
  float localScore, player2Score;
  bool victory;
};

class TwoPlayerMatch : public MatchTest, public testing::WithParamInterface<TwoPlayerScript> {};

TEST_P(TwoPlayerMatch, FirstCorrectAnswerWinsAndATieIsADefeat) {
  const TwoPlayerScript& script = GetParam();
  OpenMatch(Type::TwoPlayer, QType::Chronometer);
  Ready();
  int bothWrong = 0;
  int lost = 0;
  for (size_t i = 0; i < script.questions.size(); ++i) {
    const std::string& taps = script.questions[i];
    const size_t mark = Events().size();
    for (char tap : taps)
      Answer(tap == '1' || tap == 'a' ? kLocal : kPlayer2, tap == '1' || tap == '2');
    // One tap decides when right; a wrong first tap only shows the pick (OnResultUpdate) and
    // the second tap decides; a tap after the decision finds the question closed.
    const bool firstRight = taps[0] == '1' || taps[0] == '2';
    std::vector<std::string> expected{"OnDecideResult"};
    if (firstRight) {
      expected.insert(expected.end(), {"OnPlayerAnswered", "OnCompleteQuestion"});
      if (taps.size() == 2) expected.push_back("OnDecideResult");
      if (taps[0] == '2') ++lost;
    } else {
      expected.insert(expected.end(), {"OnResultUpdate", "OnDecideResult", "OnPlayerAnswered",
                                       "OnCompleteQuestion"});
      const bool secondRight = taps[1] == '1' || taps[1] == '2';
      if (!secondRight) ++bothWrong;
      if (taps[1] == '2') ++lost;
    }
    EXPECT_EQ(EventsSince(mark), expected) << "question " << i + 1 << " " << taps;
    if (i + 1 < script.questions.size()) {
      ASSERT_TRUE(NextQuestionArrives());
    }
  }
  ASSERT_TRUE(FramesUntil([&] { return Count(EventID::OnEndGame) == 1; }));
  EXPECT_EQ(PlayerData::_TempScoreLocalPlayer, script.localScore);
  EXPECT_EQ(PlayerData::_TempScorePlayer2, script.player2Score);
  EXPECT_EQ(PlayerData::_TempWrongAnswerLocalPlayer, bothWrong);
  EXPECT_EQ(PlayerData::_TempWrongAnswerPlayer2, bothWrong);
  EXPECT_EQ(PlayerData::LoadVictory(Type::TwoPlayer, QType::Chronometer), script.victory ? 1 : 0);
  EXPECT_EQ(PlayerData::LoadDefeat(Type::TwoPlayer, QType::Chronometer), script.victory ? 0 : 1);
  EXPECT_EQ(PlayerData::LoadCorrectAnswer(Type::TwoPlayer, QType::Chronometer), script.localScore);
  EXPECT_EQ(PlayerData::LoadWrongAnswer(Type::TwoPlayer, QType::Chronometer), bothWrong + lost);
  EXPECT_EQ(PlayerData::LoadElo(), 1000);
  const ResultModel& last = PlayerData::_TempResults.top();
  EXPECT_EQ(last.questionIndex, "10");
  EXPECT_EQ(last.localIcon, script.questions.back().find('1') != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TwoPlayerMatch,
    testing::Values(
        // 4 to 4: a wrong tap then the other's right one, both wrong, a right tap after the
        // question was decided.
        TwoPlayerScript{
            "Tie", {"1", "a2", "ab", "21", "1", "b1", "2", "ba", "1", "2"}, 4, 4, false},
        TwoPlayerScript{"Win", {"1", "2", "1", "1", "b1", "2", "1", "ab", "12", "a2"}, 6, 3, true}),
    [](const testing::TestParamInfo<TwoPlayerScript>& param) { return param.param.name; });

}  // namespace
}  // namespace matchtest

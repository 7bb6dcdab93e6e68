#include <gtest/gtest.h>

#include "MatchFixture.h"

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

}  // namespace
}  // namespace matchtest

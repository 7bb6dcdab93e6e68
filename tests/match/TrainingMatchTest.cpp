#include <gtest/gtest.h>

#include <functional>

#include "MatchFixture.h"
#include "engine/core/Signal.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/TrainingController.h"
#include "match/TrainingQuestionController.h"
#include "services/RewardedAdSeams.h"

namespace matchtest {
namespace {

using ModeEnums::Type;
using QType = QuestionEnums::Type;

// Training true/false with its one second chance. Each flow: whether the advertising facade
// exists and whether the player watches the advert after the first wrong answer; the player
// then answers wrong once more when the run goes on, and the screen ends the match.
struct SecondChanceCase {
  const char* name;
  bool facade;
  bool watchesAdvert;
  int questions;  // completed questions at the end
  int wrongAnswers;
};

class SecondChance : public MatchTest, public testing::WithParamInterface<SecondChanceCase> {};

TEST_P(SecondChance, AWrongAnswerIsHeldOnlyWhileTheSecondChanceIsOnOffer) {
  const SecondChanceCase& c = GetParam();
  engine::Signal<> advertCompleted;
  RewardedAdSeams& seams = RewardedAdSeams::Of(Engine());
  seams.advertisingExists = [&] { return c.facade; };
  seams.subscribeRewardedAdCompleted = [&](std::function<void()> handler) {
    return advertCompleted.Connect(std::move(handler));
  };

  auto* controller = OpenMatch<TrainingQuestionController>(Type::Training, QType::Boolean);
  Ready();
  Answer(kLocal, true);
  ASSERT_TRUE(NextQuestionArrives());
  const size_t completions = Count(EventID::OnCompleteQuestion);
  Answer(kLocal, false);
  if (c.facade) {
    // Offered: neither scored nor completed.
    EXPECT_TRUE(controller->IsSecondChanceOnOffer());
    EXPECT_EQ(Count(EventID::OnCompleteQuestion), completions);
    EXPECT_EQ(PlayerData::LoadWrongAnswer(Type::Training, QType::Boolean), 0);
    if (c.watchesAdvert) {
      ASSERT_EQ(advertCompleted.Count(), 1u);
      advertCompleted.Emit();
      EXPECT_EQ(Count(EventID::OnCompleteQuestion), completions + 1);
      ASSERT_TRUE(NextQuestionArrives());
      Answer(kLocal, false);  // the second chance is spent: this one ends the run
      EXPECT_FALSE(controller->IsSecondChanceOnOffer());
    }
  }
  Post(EventID::OnEndGame);  // what the screen does after the last wrong answer
  EXPECT_TRUE(controller->isEndGame);
  EXPECT_EQ(PlayerData::LoadQuestionCount(Type::Training, QType::Boolean), c.questions);
  EXPECT_EQ(PlayerData::LoadWrongAnswer(Type::Training, QType::Boolean), c.wrongAnswers);
  EXPECT_EQ(PlayerData::LoadCorrectAnswer(Type::Training, QType::Boolean), 1);
  EXPECT_EQ(PlayerData::LoadTotalMatch(Type::Training, QType::Boolean), 1);
  Engine().Destroy(&controller->gameObject());
  Frame();
  EXPECT_EQ(advertCompleted.Count(), 0u) << "unsubscribed when disabled";
}

INSTANTIATE_TEST_SUITE_P(Flows, SecondChance,
                         testing::Values(SecondChanceCase{"NoAdverts", false, false, 2, 1},
                                         SecondChanceCase{"AdvertDeclined", true, false, 2, 1},
                                         SecondChanceCase{"AdvertWatched", true, true, 3, 1}),
                         [](const testing::TestParamInfo<SecondChanceCase>& param) {
                           return param.param.name;
                         });

// The training and two-player mode controllers set their mode, switch the bot off and run the
// client offline.
using LocalModes = MatchTest;

TEST_F(LocalModes, ControllersSetTheirModeOffline) {
  Modes().IsBot = true;
  auto* training = Engine().CreateObject("Training")->AddComponent<TrainingController>();
  EXPECT_EQ(Modes().CurrentMode, Type::Training);
  EXPECT_FALSE(Modes().IsBot);
  Frame();
  EXPECT_TRUE(GameServices::Realtime().IsConnected());
  EXPECT_TRUE(GameServices::Realtime().OfflineMode());
  training->SendEvent();
  EXPECT_EQ(Count(EventID::OnCountdownCompleted), 1u);

  Modes().IsBot = true;
  Engine().CreateObject("TwoPlayer")->AddComponent<TwoPlayerController>();
  EXPECT_EQ(Modes().CurrentMode, Type::TwoPlayer);
  EXPECT_FALSE(Modes().IsBot);
}

}  // namespace
}  // namespace matchtest

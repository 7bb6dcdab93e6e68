#include <gtest/gtest.h>

#include <cmath>

#include "core/PlayerData.h"
#include "engine/ui/Button.h"
#include "engine/ui/PieChart.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VirtualList.h"
#include "profile/StatisticScreens.h"
#include "tests/profile/ProfileFixture.h"

namespace {

using Mode = ModeEnums::Type;
using QType = QuestionEnums::Type;
using Op = OperationEnums::Operation;

class StatisticScreenTest : public profiletest::ProfileTest {
 protected:
  void OpenStatistics() {
    Boot();
    ASSERT_EQ(Scene(), "SceneStartMenu");
    Click("StartMenu/FooterMenu/StatsBtn");
    ASSERT_EQ(Scene(), "SceneStatistic");
  }
  // The item index of the card whose centre is at the middle of the list.
  static int CentredCard(const ModeStatsView& cards) {
    const float middle = cards.GetComponent<engine::RectTransform>()->ScreenRect().Center().x;
    for (const auto& [index, row] : cards.list->BoundRows()) {
      const float centre = row->GetComponent<engine::RectTransform>()->ScreenRect().Center().x;
      if (std::fabs(centre - middle) < 2) return index;
    }
    return -1;
  }
  engine::PieChart* Pie() {
    auto* graph = Engine().FindObjectOfType<PieGraph>();
    return graph ? graph->pie.get() : nullptr;
  }
};

TEST_F(StatisticScreenTest, GeneralPageShowsTheStoredCountsAndItsThreeViews) {
  GameServices::Prefs();
  PlayerData::AddThenSaveTotalMatch(Mode::Online, QType::Boolean, 3);
  PlayerData::AddThenSaveTotalMatch(Mode::Online, QType::Chronometer, 2);
  PlayerData::AddThenSaveVictory(Mode::Online, QType::Chronometer, 4);
  PlayerData::AddThenSaveTotalMatch(Mode::TwoPlayer, QType::Boolean, 7);
  PlayerData::AddThenSaveTotalMatch(Mode::Training, QType::Minigame2048, 1);
  PlayerData::SaveBestScore(12.25f, Mode::Training, QType::Chronometer);
  PlayerData::SaveBestScore(9.5f, Mode::Training, QType::Boolean);
  OpenStatistics();
  const std::string card = "Statistic/GeneralCard/";
  EXPECT_EQ(Read("Statistic/Title"), "Statistics");
  EXPECT_EQ(Read(card + "OnlineSection/GamePlayed/Value"), "5");
  EXPECT_EQ(Read(card + "OnlineSection/GameWon/Value"), "4");
  EXPECT_EQ(Read(card + "TwoPlayerSection/GamePlayed/Value"), "7");
  EXPECT_EQ(Read(card + "TrainingSection/GamePlayed/Value"), "1");
  EXPECT_EQ(Read(card + "TrainingSection/BestScore/Value"), "12.2");

  auto* stats = Engine().FindObjectOfType<StatsGeneral>();
  ASSERT_NE(stats, nullptr);
  struct View {
    const char* tab;
    bool online, twoPlayer, training;
    int active;
  };
  const View views[] = {{"Statistic/OnlineGoBtn", true, false, false, 1},
                        {"Statistic/TrainingGoBtn", false, false, true, 2},
                        {"Statistic/GeneralGoBtn", true, true, true, 0}};
  for (const View& v : views) {
    SCOPED_TRACE(v.tab);
    Click(v.tab);
    EXPECT_EQ(stats->OnlineSection->activeSelf(), v.online);
    EXPECT_EQ(stats->onlineTitle->gameObject().activeInHierarchy(), v.online);
    EXPECT_EQ(stats->TwoPlayerSection->activeSelf(), v.twoPlayer);
    EXPECT_EQ(stats->TrainingSection->activeSelf(), v.training);
    engine::Button* tabs[] = {stats->GeneralGoBtn.get(), stats->OnlineGoBtn.get(),
                              stats->TrainingGoBtn.get()};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(tabs[i]->GetComponent<engine::UiImage>()->color(),
                i == v.active ? stats->ActiveColor : stats->DeactiveColor)
          << i;
    }
  }
  EXPECT_NE(stats->ActiveColor, stats->DeactiveColor);
  stats->ChangePanel(3);  // no such view: nothing changes
  EXPECT_TRUE(stats->TwoPlayerSection->activeSelf());

  Click("HomeButton");
  EXPECT_EQ(Scene(), "SceneStartMenu");
}

TEST_F(StatisticScreenTest, ModeCardsGiveRatioOrHighScoreAndSpeedFromTheStore) {
  GameServices::Prefs();
  // Online multiple choice: 1 win, 3 defeats (0.25 shows as 0.2), 2 matches, speeds summing 4.5.
  PlayerData::AddThenSaveVictory(Mode::Online, QType::Chronometer, 1);
  PlayerData::AddThenSaveDefeat(Mode::Online, QType::Chronometer, 3);
  PlayerData::AddThenSaveTotalMatch(Mode::Online, QType::Chronometer, 2);
  PlayerData::AddThenSaveTotalScore(Mode::Online, QType::Chronometer, 25);
  PlayerData::AddThenSaveTotalAverageSpeed(Mode::Online, QType::Chronometer, 4.5f);
  PlayerData::SaveBestScore(8, Mode::Training, QType::Chronometer);
  PlayerData::SaveBestScore(14.5f, Mode::Training, QType::Boolean);
  PlayerData::AddThenSaveTotalMatch(Mode::Training, QType::Boolean, 4);
  PlayerData::AddThenSaveTotalAverageSpeed(Mode::Training, QType::Boolean, 9);

  const ModeModel online = ModeModel::For(Mode::Online);
  EXPECT_EQ(online.titleMode, "Online");
  EXPECT_EQ(online.chronometerTitle, "Multiple Choice");
  EXPECT_EQ(online.chronometerRatioDesc, "Win ratio: 0.2");
  EXPECT_EQ(online.chronometerAverageScore, "Average score: 12.5");
  EXPECT_EQ(online.chronometerAverageSpeed, "Average speed: 2.2 / min");  // 2.25, half to even
  // Nothing played: the ratio reads 1.0 and the averages divide by 1.
  EXPECT_EQ(online.booleanRatioDesc, "Win ratio: 1.0");
  EXPECT_EQ(online.booleanAverageScore, "Average score: 0");
  EXPECT_EQ(online.booleanAverageSpeed, "Average speed: 0.0 / min");

  const ModeModel training = ModeModel::For(Mode::Training);
  EXPECT_EQ(training.chronometerRatioDesc, "High score: 8");
  EXPECT_EQ(training.booleanRatioDesc, "High score: 14.5");
  EXPECT_EQ(training.booleanAverageSpeed, "Average speed: 2.2 / min");

  OpenStatistics();
  auto* cards = Engine().FindObjectOfType<ModeStatsView>();
  ASSERT_NE(cards, nullptr);
  ASSERT_EQ(cards->Data.size(), 3u);
  engine::GameObject* first = cards->list->RowFor(0);
  ASSERT_NE(first, nullptr);
  ModeViewHolder holder;
  holder.CollectViews(*first);
  ASSERT_NE(holder.booleanAverageSpeed.get(), nullptr);
  EXPECT_EQ(holder.titleMode->text, "Online");
  EXPECT_EQ(holder.chronometerRatioDesc->text, "Win ratio: 0.2");
  EXPECT_EQ(holder.titleMode->style, engine::kStyleBold);
  EXPECT_EQ(holder.booleanRatioDesc->style, engine::kStyleNormal);

  // The next button throws the list on to the following card.
  Click("Statistic/NextButton");
  Frames(150);  // the glide, then the snap
  EXPECT_EQ(CentredCard(*cards), 1);
  Click("Statistic/NextButton");
  Frames(150);
  EXPECT_EQ(CentredCard(*cards), 2);
}

TEST_F(StatisticScreenTest, ChartSlicesAreWholePercentagesWithHalvesToEven) {
  struct Case {
    int counts[4];
    float slices[4];
  };
  const Case cases[] = {{{3, 1, 0, 0}, {75, 25, 0, 0}},
                        {{1, 0, 7, 0}, {12, 0, 88, 0}},  // 12.5 and 87.5
                        {{0, 0, 0, 0}, {0, 0, 0, 0}},    // nothing answered yet: 0 / 0
                        {{1, 1, 1, 0}, {33, 33, 33, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.counts[0] << "," << c.counts[1] << "," << c.counts[2]);
    PieGraph graph;
    engine::PieChart chart;
    graph.pie = &chart;
    GameServices::Prefs();
    for (int op = 0; op < 4; ++op) {
      const auto o = static_cast<Op>(op);
      PlayerData::AddThenSaveOperationCorrectCount(
          o, c.counts[op] - PlayerData::LoadCorrectAnswersOperationBased(o));
    }
    graph.Start();
    const char* names[] = {"Addition", "Substraction", "Multiplication", "Division"};
    for (int op = 0; op < 4; ++op) EXPECT_EQ(chart.Value(names[op]), c.slices[op]) << names[op];
  }
}

TEST_F(StatisticScreenTest, ScreenRendersWithAChart) {
  GameServices::Prefs();
  PlayerData::AddThenSaveTotalMatch(Mode::Online, QType::Boolean, 12);
  PlayerData::AddThenSaveVictory(Mode::Online, QType::Boolean, 8);
  PlayerData::AddThenSaveDefeat(Mode::Online, QType::Boolean, 4);
  PlayerData::AddThenSaveTotalMatch(Mode::TwoPlayer, QType::Chronometer, 3);
  PlayerData::AddThenSaveTotalMatch(Mode::Training, QType::Boolean, 20);
  PlayerData::SaveBestScore(31.5f, Mode::Training, QType::Boolean);
  PlayerData::AddThenSaveOperationCorrectCount(Op::Addition, 40);
  PlayerData::AddThenSaveOperationCorrectCount(Op::Subtraction, 25);
  PlayerData::AddThenSaveOperationCorrectCount(Op::Multiplication, 20);
  PlayerData::AddThenSaveOperationCorrectCount(Op::Division, 15);
  OpenStatistics();
  ASSERT_NE(Pie(), nullptr);
  EXPECT_EQ(Pie()->Value("Addition"), 40);
  Save("statistics.png");
  Click("Statistic/TrainingGoBtn");
  Save("statistics_training.png");
}

}  // namespace

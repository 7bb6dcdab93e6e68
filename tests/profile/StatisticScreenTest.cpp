/*
 * Checks the statistics scene from the stored figures to the pixels. Tests of figures save counts,
 * scores and speeds before they open the scene from the start menu; the general card, the mode
 * cards and the pie chart then have to show them, rounded with halves to even. The tabs filter
 * both the general card's sections and the list of mode cards below. The arrows page through that
 * list, so the tests run some frames for a scroll to settle before they measure positions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/locale/Localization.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/PieChart.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VirtualList.h"
#include "profile/StatisticScreens.h"
#include "tests/profile/ProfileFixture.h"
#include "uikit/GamePalette.h"

namespace {

using Mode = ModeEnums::Type;
using QType = QuestionEnums::Type;
using Op = OperationEnums::Operation;

class StatisticScreenTest : public profiletest::ProfileTest {
 protected:
  // Figures the scene should show have to be saved before this call. A failed ASSERT in here
  // leaves this function, not the test that called it, so the tests still check the objects they
  // look up afterwards.
  void OpenStatistics() {
    Boot();
    ASSERT_EQ(Scene(), "SceneStartMenu");
    Click("StartMenu/FooterMenu/StatsBtn");
    ASSERT_EQ(Scene(), "SceneStatistic");
  }
  // The item index of the card whose centre is at the middle of the list.
  static int CentredCard(const ModeStatsView& cards) {
    // Compares centres in screen space, with a slack of less than 2. BoundRows gives just the rows
    // bound at the moment; -1 means no card is centred, as halfway through a scroll.
    const float middle = cards.GetComponent<engine::RectTransform>()->ScreenRect().Center().x;
    for (const auto& [index, row] : cards.list->BoundRows()) {
      const float centre = row->GetComponent<engine::RectTransform>()->ScreenRect().Center().x;
      if (std::fabs(centre - middle) < 2) return index;
    }
    return -1;
  }
  // Lays the label's text out again in the box it has on screen, so a test can read the line
  // count, the size used and whether it fits. Boxes are brought up to date first, since a stale
  // width could give other line breaks.
  std::shared_ptr<const engine::TextLayout> Layout(const engine::Text& label) {
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::RectF r = label.GetComponent<engine::RectTransform>()->ScreenRect();
    return label.Layout(engine::UiSystem::Of(Engine()).Text(), &GameServices::Localization(), r.w,
                        r.h);
  }
  engine::PieChart* Pie() {
    auto* graph = Engine().FindObjectOfType<PieGraph>();
    return graph ? graph->pie.get() : nullptr;
  }
};

TEST_F(StatisticScreenTest, GeneralPageShowsTheStoredCountsAndItsThreeViews) {
  GameServices::Prefs();
  // Figures of one mode add up over its question types: Online played is 3 + 2 = 5. The best score
  // takes the larger of 12.25 and 9.5 and shows it as 12.2, the half going to the even digit.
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
  // active is an index into tabs below, so it follows the order General, Online, Training and not
  // the order of views. General comes last, so each section has to come back after being hidden.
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
  // With equal colours the loop above would pass whichever tab was lit.
  EXPECT_NE(stats->ActiveColor, stats->DeactiveColor);
  stats->ChangePanel(3);  // no such view: nothing changes
  // This section shows on the general view alone, so it would be gone if the call had switched to
  // either other view.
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

  // The model is built straight from the store, with no scene open, so a wrong figure here is one
  // of arithmetic or wording and not of layout.
  const ModeModel online = ModeModel::For(Mode::Online);
  EXPECT_EQ(online.titleMode, "Online");
  EXPECT_EQ(online.chronometerTitle, "Multiple Choice");
  EXPECT_EQ(online.chronometerRatioDesc, "Win ratio: 0.2");
  EXPECT_EQ(online.chronometerAverageScore, "Average score: 12.5");
  EXPECT_EQ(online.chronometerAverageSpeed, "Average speed: 2.2 / min");  // 2.25, half to even
  // Nothing played: the ratio reads 1.0 and the averages divide by 1.
  EXPECT_EQ(online.booleanRatioDesc, "Win ratio: 1.0");
  // Scores drop a zero fraction (0 and 8, but 12.5), while ratios and speeds keep one decimal
  // (1.0, 0.0).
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

  // Every line of figures is one line that fits its box, "Average speed" included.
  for (engine::GameObject* card : {cards->list->RowFor(0)}) {
    ModeViewHolder h;
    h.CollectViews(*card);
    for (const auto& label :
         {h.chronometerRatioDesc, h.chronometerAverageScore, h.chronometerAverageSpeed,
          h.booleanRatioDesc, h.booleanAverageScore, h.booleanAverageSpeed}) {
      SCOPED_TRACE(label->text);
      const auto layout = Layout(*label);
      EXPECT_EQ(layout->lines.size(), 1u);
      // One line alone isn't enough: a single line may still be too large for its box.
      EXPECT_TRUE(layout->fits);
    }
  }
}

// The general card's rows read in the language's direction: in Arabic each label leads from
// the right, its figure closes at the left, and the section titles start at the right.
TEST_F(StatisticScreenTest, TheGeneralCardReadsInTheLanguagesDirection) {
  Boot();
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    // The language is set on the start menu, before the scene opens, and HomeButton leads back at
    // the end, so each pass opens the scene in its own language.
    SetLanguage(code);
    Click("StartMenu/FooterMenu/StatsBtn");
    ASSERT_EQ(Scene(), "SceneStatistic");
    Frames(2);
    const bool mirrored = std::string(code) == "ar";
    const std::string row = "Statistic/GeneralCard/OnlineSection/GameWon/";
    // ASSERT_NE can't be used in a lambda that returns a value, so a missing object is reported by
    // EXPECT_NE and counts as 0.
    auto x = [this](const std::string& path) {
      engine::GameObject* object = Driver().Find(path);
      EXPECT_NE(object, nullptr) << path;
      return object ? object->GetComponent<engine::RectTransform>()->anchoredPosition().x : 0;
    };
    // One comparison serves both directions: in English the title must not be to the right of the
    // value, in Arabic it must be.
    EXPECT_EQ(x(row + "Title") > x(row + "Value"), mirrored);
    EXPECT_EQ(x("Statistic/GeneralGoBtn") > x("Statistic/TrainingGoBtn"), mirrored);
    const auto* title = Driver().Find("Statistic/GeneralCard/OnlineSection/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->alignment,
              mirrored ? engine::TextAlign::MiddleRight : engine::TextAlign::MiddleLeft);
    Click("HomeButton");
  }
}

// In a script with tall lines (Arabic) the figures keep their size: only a longer text shrinks.
TEST_F(StatisticScreenTest, FiguresKeepTheirSizeInEveryScript) {
  Boot();
  for (const char* code : {"en", "ar", "th"}) {
    SCOPED_TRACE(code);
    SetLanguage(code);
    Click("StartMenu/FooterMenu/StatsBtn");
    ASSERT_EQ(Scene(), "SceneStatistic");
    auto* cards = Engine().FindObjectOfType<ModeStatsView>();
    ASSERT_NE(cards, nullptr);
    ModeViewHolder h;
    h.CollectViews(*cards->list->RowFor(0));
    for (const auto& label : {h.chronometerRatioDesc, h.chronometerAverageSpeed,
                              h.booleanAverageScore, h.booleanAverageSpeed}) {
      const auto layout = Layout(*label);
      // fontSize is the size the layout ended with, so a text shrunk for its line height would
      // come out below 22.
      EXPECT_EQ(layout->fontSize, 22) << label->text;
      EXPECT_EQ(layout->lines.size(), 1u) << label->text;
    }
    Click("HomeButton");
  }
}

// The arrows page one card on or back; each shows only where there is a card to go to, and
// the keys do the same.
TEST_F(StatisticScreenTest, TheArrowsPageThroughTheCardsBothWays) {
  OpenStatistics();
  auto* cards = Engine().FindObjectOfType<ModeStatsView>();
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(CentredCard(*cards), 0);
  EXPECT_FALSE(Active("Statistic/PrevButton")) << "nothing before the first card";
  EXPECT_TRUE(Active("Statistic/NextButton"));
  // Steps build on each other: the cards go 0, 1, 2, 1, 0, 1, which meets both ends and hides each
  // arrow once. prev and next tell which arrows must show after the step.
  struct Step {
    const char* button;  // empty: a key
    const char* key;
    int card;
    bool prev, next;
  };
  const Step steps[] = {{"Statistic/NextButton", "", 1, true, true},
                        {"Statistic/NextButton", "", 2, true, false},
                        {"Statistic/PrevButton", "", 1, true, true},
                        {"", "Left", 0, false, true},
                        {"", "Right", 1, true, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.button << step.key << " -> " << step.card);
    if (*step.button) {
      Click(step.button);
    } else {
      Driver().PressKey(step.key);
    }
    // The scroll has to settle first, as CentredCard allows a miss of less than 2.
    Frames(60);
    EXPECT_EQ(CentredCard(*cards), step.card);
    EXPECT_EQ(cards->Page(), step.card);
    EXPECT_EQ(Active("Statistic/PrevButton"), step.prev);
    EXPECT_EQ(Active("Statistic/NextButton"), step.next);
  }
}

// The Online and Training views show their own mode's card alone; the general view all of them.
TEST_F(StatisticScreenTest, TheViewsChangeTheCardsBelowToo) {
  GameServices::Prefs();
  PlayerData::SaveBestScore(14.5f, Mode::Training, QType::Boolean);
  OpenStatistics();
  auto* cards = Engine().FindObjectOfType<ModeStatsView>();
  ASSERT_NE(cards, nullptr);
  // Paged on to the second card first, so the change of view has to bring the list back to its
  // start.
  Click("Statistic/NextButton");
  Frames(60);
  struct View {
    const char* tab;
    std::vector<std::string> titles;
  };
  const View views[] = {{"Statistic/OnlineGoBtn", {"Online"}},
                        {"Statistic/TrainingGoBtn", {"Training"}},
                        {"Statistic/GeneralGoBtn", {"Online", "Training", "Two Players"}}};
  for (const View& v : views) {
    SCOPED_TRACE(v.tab);
    Click(v.tab);
    Frames(30);
    ASSERT_EQ(cards->list->ItemCount(), static_cast<int>(v.titles.size()));
    for (size_t i = 0; i < v.titles.size(); ++i) EXPECT_EQ(cards->Data[i].titleMode, v.titles[i]);
    EXPECT_EQ(CentredCard(*cards), 0);
    ModeViewHolder shown;
    shown.CollectViews(*cards->list->RowFor(0));
    EXPECT_EQ(shown.titleMode->text, v.titles[0]);
    EXPECT_FALSE(Active("Statistic/PrevButton"));
    EXPECT_EQ(Active("Statistic/NextButton"), v.titles.size() > 1);
  }
  // Row 0 last held the Online card; it has to be filled again with Training's figures when the
  // list shrinks to one.
  Click("Statistic/TrainingGoBtn");
  Frames(30);
  ModeViewHolder training;
  training.CollectViews(*cards->list->RowFor(0));
  EXPECT_EQ(training.booleanRatioDesc->text, "High score: 14.5");
}

TEST_F(StatisticScreenTest, ChartSlicesAreWholePercentagesWithHalvesToEven) {
  struct Case {
    int counts[4];
    float slices[4];
  };
  // Each slice is rounded by itself, so the sum need not be 100: three equal counts give 33 each,
  // 99 in all. 1 of 8 is 12.5 and goes down to 12, 7 of 8 is 87.5 and goes up to 88.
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
      // The call below adds to the stored count, so it is given the difference: in the second case
      // Addition goes from 3 to 1 by adding -2. The cast needs the operations numbered 0 to 3 in
      // the order of names below.
      const auto o = static_cast<Op>(op);
      PlayerData::AddThenSaveOperationCorrectCount(
          o, c.counts[op] - PlayerData::LoadCorrectAnswersOperationBased(o));
    }
    // Start is called by hand, as these objects are plain locals that no scene runs.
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
  // The four counts add up to 100, so each percentage equals its count and Addition reads 40.
  PlayerData::AddThenSaveOperationCorrectCount(Op::Addition, 40);
  PlayerData::AddThenSaveOperationCorrectCount(Op::Subtraction, 25);
  PlayerData::AddThenSaveOperationCorrectCount(Op::Multiplication, 20);
  PlayerData::AddThenSaveOperationCorrectCount(Op::Division, 15);
  OpenStatistics();
  ASSERT_NE(Pie(), nullptr);
  EXPECT_EQ(Pie()->Value("Addition"), 40);
  Save("statistics.png");
  // Where the next card peeks in at the right: a card, under the ">" arrow, on the general view;
  // the background on the training view, which shows its own card alone and no arrow.
  engine::UiSystem::Of(Engine()).UpdateLayout();
  const engine::RectF list =
      Driver().Find("Statistic/ModeStats")->GetComponent<engine::RectTransform>()->ScreenRect();
  // Above the card's title, which the screen's smaller scale brings under this corner.
  const int peekX = static_cast<int>(list.Right() - 10);
  const int peekY = static_cast<int>(list.y + 10);
  const int middleX = static_cast<int>(list.Center().x);
  EXPECT_EQ(PixelAt(RenderedFrame(), peekX, peekY), GamePalette::kCard);
  Click("Statistic/TrainingGoBtn");
  Frames(30);
  Save("statistics_training.png");
  // One image serves both samples. The second, at the same height in the middle, proves that this
  // row does cross a card, so the first differs because no card is there and not because the row
  // lies above them all.
  const engine::Image training = RenderedFrame();
  EXPECT_NE(PixelAt(training, peekX, peekY), GamePalette::kCard) << "no second card";
  EXPECT_EQ(PixelAt(training, middleX, peekY), GamePalette::kCard) << "the training card";
}

}  // namespace

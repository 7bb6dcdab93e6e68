#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/CoreFixture.h"
#include "core/GameMessages.h"
#include "match/Countdown.h"

namespace {

class CountdownTest : public coretest::CoreTest {
 protected:
  CountdownTest() {
    countdown = Engine().CreateObject("Countdown")->AddComponent<Countdown>();
    GameMessages::AddListener(Countdown::COUNTDOWN_END_EVENT, nullptr,
                              [this](const GameMessage& message) {
                                ends.push_back(Now());
                                source = message.source.get();
                              });
    countdown->setLabel = [this](const std::string& text) { shown.emplace_back(Now(), text); };
  }
  double Now() { return Engine().Time().time(); }

  Countdown* countdown = nullptr;
  std::vector<std::pair<double, std::string>> shown;
  std::vector<double> ends;
  engine::GameObject* source = nullptr;
};

TEST_F(CountdownTest, ShowsOneStepASecondAndEndsAtFourSeconds) {
  countdown->StartCountdown();
  Frames(60 * 5, 0.1);
  ASSERT_EQ(shown.size(), 4u);
  const double first = shown[0].first;
  const std::pair<double, const char*> expected[] = {{0, "3"}, {1, "2"}, {2, "1"}, {3, "GO!"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i].second, expected[i].second);
    EXPECT_NEAR(shown[i].first - first, expected[i].first, 1e-6) << i;
  }
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0] - first, 4.0, 1e-6);
  EXPECT_EQ(source, &countdown->gameObject());
}

TEST_F(CountdownTest, KilledCountdownRestartsAtThree) {
  countdown->StartCountdown();
  Frames(16, 0.1);
  EXPECT_EQ(countdown->text(), "2");
  countdown->KillCountdown();
  EXPECT_EQ(countdown->text(), "");
  Frames(50, 0.1);
  EXPECT_TRUE(ends.empty()) << "a killed countdown does not end";
  countdown->StartCountdown();
  Frame(0.1);
  EXPECT_EQ(countdown->text(), "3");
}

}  // namespace

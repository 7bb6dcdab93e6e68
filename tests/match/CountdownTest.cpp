/*
 * Drives a Countdown frame by frame and checks what its label shows and when its end message
 * comes. The fixture puts the label and the countdown on one object and listens for the end event,
 * noting its time and sender. Each test starts the countdown, steps frames of 0.1 s and then reads
 * the recorded label changes and end times.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/GameMessages.h"
#include "engine/text/RichText.h"
#include "engine/ui/Text.h"
#include "match/Countdown.h"
#include "tests/core/CoreFixture.h"

namespace {

// The countdown with its label; every frame the label's text is sampled.
class CountdownTest : public coretest::CoreTest {
 protected:
  CountdownTest() {
    engine::GameObject* object = Engine().CreateObject("Countdown");
    label = object->AddComponent<engine::Text>();
    countdown = object->AddComponent<Countdown>();
    GameMessages::AddListener(Countdown::COUNTDOWN_END_EVENT, nullptr,
                              [this](const GameMessage& message) {
                                ends.push_back(Now());
                                source = message.source.get();
                              });
  }
  double Now() { return Engine().Time().time(); }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame(0.1);
      // Only a changed text is stored, with the time it was first seen, so the 60 frames of the
      // first test shrink to four entries.
      if (shown.empty() || shown.back().second != label->text)
        shown.emplace_back(Now(), label->text);
    }
  }

  engine::Text* label = nullptr;
  Countdown* countdown = nullptr;
  std::vector<std::pair<double, std::string>> shown;
  std::vector<double> ends;
  engine::GameObject* source = nullptr;
};

TEST_F(CountdownTest, ShowsOneStepASecondAndEndsAtFourSeconds) {
  countdown->StartCountdown();
  // Six seconds run past the end at four, so a later text change or a second end message would
  // break the counts.
  Step(60);
  ASSERT_EQ(shown.size(), 4u);
  const double first = shown[0].first;
  const std::pair<double, const char*> expected[] = {{0, "3"}, {1, "2"}, {2, "1"}, {3, "GO!"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i].second, expected[i].second);
    EXPECT_NEAR(shown[i].first - first, expected[i].first, 1e-6) << i;
  }
  EXPECT_EQ(label->style, engine::kStyleBold);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0] - first, 4.0, 1e-6);
  EXPECT_EQ(source, &countdown->gameObject());
}

TEST_F(CountdownTest, KilledCountdownRestartsAtThree) {
  countdown->StartCountdown();
  // 1.6 s lies well between the steps at 1 s and 2 s, so small timing errors cannot change the
  // text.
  Step(16);
  EXPECT_EQ(label->text, "2");
  countdown->KillCountdown();
  EXPECT_EQ(label->text, "");
  Step(50);
  EXPECT_TRUE(ends.empty()) << "a killed countdown does not end";
  countdown->StartCountdown();
  Step(1);
  EXPECT_EQ(label->text, "3");
}

}  // namespace

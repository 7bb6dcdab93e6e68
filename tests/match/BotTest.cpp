/*
 * Checks how long the bot thinks, how strong it is and what it answers. Choosing a bot fills
 * static fields of BotMessage that later decisions depend on, so tests that set them hold a guard
 * that clears them before and after. Exact values are checked with scripted draws, whose order
 * matters, and bounds or shares with a seeded generator. The last tests run the component over
 * engine frames, from its activation to the answer it posts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedRandom.h"
#include "TestRandom.h"
#include "core/EventDispatcher.h"
#include "match/Bot.h"
#include "match/BotBrain.h"
#include "match/BotMessage.h"
#include "tests/core/CoreFixture.h"

namespace {

using EventEnums::EventID;

// The class-level bot starts unchosen in every test.
class BotStateGuard {
 public:
  BotStateGuard() { Reset(); }
  ~BotStateGuard() { Reset(); }
  static void Choose(int level, int difficulty) {
    BotMessage::botDifficultyIndex = level;
    BotMessage::modeDifficultyIndex = difficulty;
    BotMessage::isEmpty = false;
  }

 private:
  static void Reset() {
    // With isEmpty true the next ChooseBot picks a new bot; one left over from another test would
    // be kept instead.
    BotMessage::isEmpty = true;
    BotMessage::botDifficultyIndex = 0;
    BotMessage::modeDifficultyIndex = 0;
    BotMessage::botElo = 0;
  }
};

TEST(Bot, MinAnswerTimeGrowsWithTheDigitsOfTheOperands) {
  struct Case {
    int operation;
    float a, b;
    float expected;
  };
  // Addition and subtraction share their times, and multiplication and division share slower ones.
  // How the digits are split counts too: 100 and 9 have four digits like 12 and 34 but need 0.73
  // s, not 0.85 s.
  const Case cases[] = {
      {0, 12, 34, 0.85431f},
      {1, 12, 34, 0.85431f},
      {2, 12, 34, 1.49365f},
      {3, 12, 34, 1.49365f},
      {0, 5, 7, 0.48931f},
      {2, 5, 7, 0.71165f},
      {0, 100, 9, 0.73265f},
      {0, 999, 10, 1.09765f},
      {3, 1000, 10, 2.36965f},
      // An operand of 0 or below counts as one digit.
      {0, 0, 7, 0.48931f},
      {1, -3, 7, 0.48931f},
      {2, 0, 0, 0.71165f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Bot::GetMinAnswerTime(c.operation, c.a, c.b, 0), c.expected, 1e-5)
        << c.operation << ": " << c.a << ", " << c.b;
  }
}

TEST(Bot, ResponseTimesFollowTheLevelAndTheRecord) {
  struct Case {
    std::string what;
    bool fromRecord;
    int level, difficulty;
    float avgResponse;
    std::vector<float> draws;
    float expected;
  };
  // Draws are listed in the order they are taken. At level 4 the first decides whether the rare
  // special range applies, the next picks the band and the last the position in its range. Levels
  // 1 and 7 skip the special check and take two. A special draw also needs two, as no band is
  // picked.
  const Case cases[] = {
      // Level 4 in band 4 answers in 0.66 to 1.34 times the player's average.
      {"record level 4 low", true, 4, 0, 2, {0.5f, 0.5f, 0}, 2 * 0.6587f},
      {"record level 4 high", true, 4, 0, 2, {0.5f, 0.5f, 1}, 2 * 1.3413f},
      // Level 1 takes 1.16 to 1.84 times.
      {"record level 1 low", true, 1, 0, 3, {0.5f, 0}, 3 * 1.1587f},
      {"record level 1 high", true, 1, 0, 3, {0.5f, 1}, 3 * 1.8413f},
      {"record special", true, 4, 0, 3, {0.01f, 1}, 3 * 0.4986f},
      // Base: band 4 at level 4 and difficulty 0: 1.5 to 2.0 s.
      {"base level 4 low", false, 4, 0, 0, {0.5f, 0.5f, 0}, 1.5f},
      {"base level 4 high", false, 4, 0, 0, {0.5f, 0.5f, 1}, 2.0f},
      // Band 7 at level 1, difficulty 2: 2.0 + 1.5 + 0.25 .. 2.25 + 1.5 + 0.25.
      {"base slow", false, 1, 2, 0, {0.9999f, 0}, 3.75f},
      // Band 1 at level 7, difficulty 1: 1.75 - 1.5 .. 2.0 - 1.5.
      {"base fast", false, 7, 1, 0, {0, 1}, 0.5f},
      {"base special", false, 4, 2, 0, {0.02f, 0}, 1.5f},
  };
  for (const Case& c : cases) {
    ScriptedRandom random(c.draws);
    const float seconds = c.fromRecord ? Bot::DDAAlgorithm(c.avgResponse, c.level, random)
                                       : Bot::baseAIResponse(c.level, c.difficulty, random);
    EXPECT_NEAR(seconds, c.expected, 1e-4) << c.what;
    EXPECT_TRUE(random.Done()) << c.what;
  }
}

// The bot's rating: the win rate bucket is taken in single precision, so a ratio of 0.7 stored
// as a float is the 70s bucket (in double precision 69.99999 would fall into the 60s).
TEST(Bot, RatingIsDrawnAroundThePlayersInSinglePrecision) {
  struct Case {
    std::string what;
    float ratio;
    int matches, elo, levelDraw;
    float position;
    int expectedLevel, expectedElo;
  };
  // The rows at level 4 and position 0 show the shift: win rates of 50, 70 and 90 give 69, 49 and
  // 29 below the player's rating, one point for each percent. At level 6, 195.44 less the shift of
  // 100 for a 50 percent rate leaves 95.44, so the rating becomes 1095.
  const Case cases[] = {
      {"70 percent", 0.7f, 10, 1000, 50, 0, 4, 1000 - 49},
      {"90 percent", 0.9f, 25, 1000, 50, 0, 4, 1000 - 29},
      {"90 percent, top of the range", 0.9f, 25, 1000, 50, 1, 4, 1000 + 108},
      // Below 10 matches the win rate counts as 50.
      {"new player", 0.9f, 9, 1000, 50, 0, 4, 1000 - 69},
      // A whole-number draw of 98 meets level 6: offsets 195.44 to 199.72 before the shift.
      {"level 6", 0.5f, 10, 1000, 98, 0, 6, 1000 + 95},
      // Rated 30 with no win against a level-1 bot: offset -150, rating clamped at 0.
      {"clamped", 0.0f, 12, 30, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    BotStateGuard guard;
    ScriptedRandom random({c.position}, {c.levelDraw});
    Bot::ChooseBot(2, c.ratio * 100.0f, c.matches, c.elo, random);
    EXPECT_FALSE(BotMessage::isEmpty) << c.what;
    EXPECT_EQ(BotMessage::modeDifficultyIndex, 2) << c.what;
    EXPECT_EQ(BotMessage::botDifficultyIndex, c.expectedLevel) << c.what;
    EXPECT_EQ(BotMessage::botElo, c.expectedElo) << c.what;
    EXPECT_TRUE(random.Done()) << c.what;
  }
  // A chosen bot is kept: rematches meet the same level and rating.
  BotStateGuard guard;
  ScriptedRandom first({0}, {50});
  Bot::ChooseBot(0, 50, 10, 1000, first);
  const int elo = BotMessage::botElo;
  // The script is empty because the second call may not draw, and its difficulty of 1 must not
  // replace the 0 already chosen.
  ScriptedRandom none({});
  Bot::ChooseBot(1, 90, 10, 1500, none);
  EXPECT_EQ(BotMessage::botElo, elo);
  EXPECT_EQ(BotMessage::modeDifficultyIndex, 0);
}

TEST(Bot, LevelSharesOverManyDraws) {
  BotStateGuard guard;
  SeededRandom random(99);
  int counts[8] = {};
  const int draws = 50000;
  for (int i = 0; i < draws; ++i) {
    // Without this the first bot would be kept and all draws would count for one level.
    BotMessage::isEmpty = true;
    Bot::ChooseBot(0, 50, 20, 1000, random);
    ASSERT_GE(BotMessage::botDifficultyIndex, 1);
    ASSERT_LE(BotMessage::botDifficultyIndex, 7);
    counts[BotMessage::botDifficultyIndex]++;
  }
  // The level comes from a whole number from 0 to 99, so each share is the count of numbers in its
  // band: 69 of the 100 fall in band 4.
  const double expected[8] = {0, 0.01, 0.02, 0.13, 0.69, 0.13, 0.02, 0};
  for (int level = 1; level <= 7; ++level) {
    EXPECT_NEAR(counts[level] / static_cast<double>(draws), expected[level], 0.006) << level;
  }
  // Band 7 begins beyond 99, out of reach of the draw. The tolerance above would still let 300
  // such bots pass.
  EXPECT_EQ(counts[7], 0);
}

// Builds the message a decision is made from. The recorded count selects the source: with 0 the
// tests below follow the base tables, with 30 the player's averages, given in seconds and percent.
BotMessage Question(int operation, float a, float b, float correct, std::vector<float> wrong,
                    int recorded, float avgTime, float avgCorrect) {
  BotMessage message;
  message.operatorIndex = operation;
  message.number1 = a;
  message.number2 = b;
  message.correctResult = correct;
  message.wrongResults = std::move(wrong);
  message.playerQuestionCount = recorded;
  message.playerAverageResponseTime = avgTime;
  message.playerAverageCorrectAnswer = avgCorrect;
  message.currentQuestionIndex = 1;
  return message;
}

TEST(Bot, ThinkingTimeIsNeverBelowTheMinimumNorAboveTheCap) {
  BotStateGuard guard;
  SeededRandom random(5);
  for (int level = 1; level <= 7; ++level) {
    for (int difficulty = 0; difficulty <= 3; ++difficulty) {
      BotStateGuard::Choose(level, difficulty);
      for (int i = 0; i < 400; ++i) {
        const int operation = i % 4;
        const float a = static_cast<float>(random.Range(1, 9999));
        const float b = static_cast<float>(random.Range(1, 999));
        const bool recorded = i % 2 == 0;
        // Averages from 0.05 to 30 s push the raw time below the minimum and above the cap, so
        // both limits are exercised.
        const float avg = random.Range(0.05f, 30.0f);
        const auto decision =
            Bot::Decide(Question(operation, a, b, a + b, {a + b + 1, a + b - 1, a + b + 10},
                                 recorded ? 50 : 3, avg, 60),
                        random);
        const float minimum = Bot::GetMinAnswerTime(operation, a, b, a + b);
        ASSERT_GE(decision.thinkingTime, minimum);
        ASSERT_GE(decision.thinkingTime, Bot::kReadingTime);
        // The minimum outranks the cap of 9.2 s should it ever be larger. The small margin covers
        // float rounding.
        ASSERT_LE(decision.thinkingTime, std::max(minimum, 9.2f) + 1e-5f);
      }
    }
  }
}

TEST(Bot, SlowResponsesAreCappedAtNineSecondsPlusReading) {
  BotStateGuard guard;
  BotStateGuard::Choose(1, 0);
  // Level 1 in band 7 of a 20 s record would take 40 s; then a right answer (c = 0).
  ScriptedRandom random({0.9999f, 1, 0.5f, 0.5f}, {0});
  const auto decision = Bot::Decide(Question(0, 2, 3, 5, {6, 4, 7}, 30, 20, 50), random);
  EXPECT_FLOAT_EQ(decision.thinkingTime, 9.2f);
  EXPECT_TRUE(random.Done());
}

// p >= c: with a 15 % chance the bot is right on draws 0 to 15 (16 of 100), with 100 % always.
TEST(Bot, AnswersRightWhenTheChanceReachesTheDraw) {
  struct Case {
    int level, draw;
    std::vector<float> chanceDraws;
    std::vector<int> wholes;
    float expectedAnswer;
    bool expectedRight;
  };
  // The time is drawn before the chance, so these come first in each script. Levels 1 and 7 take
  // two draws there; level 4 could need a third.
  const std::vector<float> responseDraws = {0.5f, 0.5f};
  const Case cases[] = {
      {1, 15, {0.9999f, 0}, {15}, 42, true},      // chance clamped to 15
      {1, 16, {0.9999f, 0}, {16, 1}, 40, false},  // the second wrong result
      {1, 99, {0.9999f, 0}, {99, 2}, 47, false},
      {7, 99, {0, 1}, {99}, 42, true},  // chance 100
  };
  for (const Case& c : cases) {
    BotStateGuard guard;
    BotStateGuard::Choose(c.level, 2);
    std::vector<float> draws = responseDraws;
    draws.insert(draws.end(), c.chanceDraws.begin(), c.chanceDraws.end());
    ScriptedRandom random(draws, c.wholes);
    // The right answer 42.7 is given as 42, its fraction cut off. After a wrong decision a second
    // whole number is the index into the wrong results, so 1 gives 40 and 2 gives 47.
    const auto decision = Bot::Decide(Question(0, 20, 22, 42.7f, {43.9f, 40, 47}, 0, 0, 0), random);
    EXPECT_EQ(decision.answer.isCorrect, c.expectedRight) << c.draw;
    EXPECT_FLOAT_EQ(decision.answer.answerNumber, c.expectedAnswer) << c.draw;
    EXPECT_EQ(decision.answer.actorNumber, 999);
    EXPECT_TRUE(random.Done()) << c.draw;
  }
}

class BotComponentTest : public coretest::CoreTest {
 protected:
  BotComponentTest() {
    // Collects the posted answers and the engine time of the latest. The pointer form of any_cast
    // yields null for a payload of another type, which is then ignored.
    EventDispatcher::Instance().RegisterEvent(
        EventID::OnDecideResult, nullptr,
        EventCallback::Make(this, &kKey, [this](const std::any& payload) {
          if (const auto* answer = std::any_cast<AnswerMessage>(&payload)) {
            answers.push_back(*answer);
            answeredAt = Engine().Time().time();
          }
        }));
    bot = Engine().CreateObject("Bot")->AddComponent<Bot>();
    // The guard member was built before this body ran, so its reset cannot undo the choice.
    BotStateGuard::Choose(4, 0);
  }

  void Post(EventID id, const std::any& payload) {
    EventDispatcher::Instance().PostEvent(id, nullptr, payload);
  }
  BotMessage Message() { return Question(2, 12, 34, 408, {410, 406, 418}, 0, 0, 0); }

  static inline const char kKey = 0;
  BotStateGuard guard;
  Bot* bot = nullptr;
  std::vector<AnswerMessage> answers;
  std::optional<double> answeredAt;
};

TEST_F(BotComponentTest, AnswersOnceAfterThinking) {
  Frame();
  const double start = Engine().Time().time();
  Post(EventID::OnBotActivated, Message());
  // Twelve seconds at 60 frames each exceed the longest thinking time, so a second answer would
  // show up as well.
  Frames(60 * 12);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].actorNumber, 999);
  const double thought = *answeredAt - start;
  EXPECT_GE(thought, Bot::GetMinAnswerTime(2, 12, 34, 408));
  EXPECT_LE(thought, 9.2 + 2.0 / 60);
}

TEST_F(BotComponentTest, CompletedQuestionStopsTheThinking) {
  Post(EventID::OnBotActivated, Message());
  // Half a second is less than the 1.49 s minimum for 12 x 34, so the bot is still thinking when
  // the question ends.
  Frames(30);
  Post(EventID::OnCompleteQuestion, AnswerMessage{408, true, 1});
  Frames(60 * 12);
  EXPECT_TRUE(answers.empty());
}

TEST_F(BotComponentTest, PauseHoldsTheThinkingUntilResumed) {
  Post(EventID::OnBotActivated, Message());
  Frames(30);
  Post(EventID::OnPause, true);
  Frames(60 * 20);
  EXPECT_TRUE(answers.empty());
  Post(EventID::OnPause, false);
  Frames(60 * 12);
  EXPECT_EQ(answers.size(), 1u);
  // Engine time runs on through the pause, so the answer comes no earlier than the 20 paused
  // seconds plus the minimum.
  EXPECT_GE(*answeredAt, 20.0 + Bot::GetMinAnswerTime(2, 12, 34, 408));
}

}  // namespace

// The alternative model answers after its own duration with the chance its brain's factors
// give: all three factors sure of the answer, or all three sure against it.
TEST_F(BotComponentTest, TheAlternativeModelAnswersWithItsBrainsChanceAfterItsDuration) {
  auto* brain = bot->gameObject().AddComponent<BotBrain>();
  for (const bool sure : {true, false}) {
    SCOPED_TRACE(sure ? "sure" : "against");
    answers.clear();
    // A z of 100 counts each score in full. Three times 34.33 is 103, above every draw, and three
    // times -1 is -3, below every draw, so the outcome is certain.
    const float score = sure ? 100.0f / 3 + 1 : -1.0f;
    for (BotBrainFactor* f :
         {&brain->playerRankIndex, &brain->questionLeftIndex, &brain->scoreDistanceIndex}) {
      f->x = 100;  // every value is at most x: the first range counts
      f->z = 100;
      f->scores[0] = {score, score};
    }
    const double start = Engine().Time().time();
    bot->EnumeratorThinking(1.5, 3, 4, 5, 408, {410, 406});
    // 60 frames are one second, short of the 1.5 s duration; the next 60 pass it.
    Frames(60);
    EXPECT_TRUE(answers.empty()) << "not before its duration";
    Frames(60);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_GE(*answeredAt - start, 1.5);
    EXPECT_EQ(answers[0].isCorrect, sure);
    if (sure) {
      EXPECT_FLOAT_EQ(answers[0].answerNumber, 408);
    } else {
      EXPECT_TRUE(answers[0].answerNumber == 410 || answers[0].answerNumber == 406);
    }
    EXPECT_EQ(answers[0].actorNumber, 999);
  }
}

/*
 * Plays the computer opponent: it turns a question into a thinking time and an answer, waits, then
 * posts the answer on the event bus. An activation event leads through Execute to Decide, which
 * makes the random draws at once; only the delivery is delayed, by a coroutine under one scheduler
 * tag that later events kill, pause or resume. The bot's level and rating live in static fields of
 * BotMessage, guarded by its isEmpty flag, so they last from question to question. A second path,
 * ThinkWithFactors, waits first and draws afterwards.
 */
#include "match/Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/EventDispatcher.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "match/BotBrain.h"
#include "match/BotMessage.h"
#include "match/RandomSource.h"

namespace {

using EventEnums::EventID;

// Percent: a level-4 bot whose draw is at or below this takes a rare special range.
constexpr float kSpecialDrawLimit = 2.14f;
// BotBrain::Think switches models at the same count (more than 9), so change both together.
constexpr int kRecordedAnswersNeeded = 10;
// Win rate assumed for a player with too few matches to have a meaningful one.
constexpr float kDefaultWinrate = 50.0f;
constexpr int kMatchesForWinrate = 10;

// How much faster each level answers than the player's own average (a shift of the band, in
// percent of that average); any other level is the fastest.
float TimeShift(int level) {
  switch (level) {
    case 1:
      return 0.0f;
    case 2:
      return -16.66f;
    case 3:
      return -33.33f;
    case 4:
      return -50.0f;
    case 5:
      return -66.67f;
    case 6:
      return -80.34f;
    default:
      return -100.0f;
  }
}

// The rating offsets of each level, before the win-rate shift.
std::pair<float, float> RatingOffsets(int level) {
  // The bands meet end to end from 0 to 200. GetDeltaElo then moves them down, so they are not
  // final offsets by themselves.
  switch (level) {
    case 1:
      return {0.0f, 0.28f};
    case 2:
      return {0.28f, 4.56f};
    case 3:
      return {4.56f, 31.74f};
    case 4:
      return {31.74f, 168.26f};
    case 5:
      return {168.26f, 195.44f};
    case 6:
      return {195.44f, 199.72f};
    default:
      return {199.72f, 200.0f};
  }
}

// Decimal digits of an operand; anything below 1 (0, negatives, non-finite values included)
// counts as one digit.
int DigitCount(float value) {
  // Written as a negated comparison so that NaN also ends here; infinity is caught by isfinite
  // before the integer cast, which could not hold it.
  if (!(value >= 1.0f) || !std::isfinite(value)) return 1;
  // The fraction is dropped first: 12.7 becomes 12 and counts as 2 digits.
  auto whole = static_cast<int64_t>(value);
  int digits = 0;
  while (whole > 0) {
    whole /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

Bot::Bot() = default;
Bot::~Bot() = default;

void Bot::Awake() {
  random_ = std::make_unique<EngineRandomSource>(engine().Random());
}

void Bot::OnEnable() {
  using namespace EventDispatcherExtension;
  RegisterListener<&Bot::HandleBotActivated>(this, EventID::OnBotActivated);
  RegisterListener<&Bot::HandleCompleteQuestion>(this, EventID::OnCompleteQuestion);
  RegisterListener<&Bot::HandlePause>(this, EventID::OnPause);
}

// Removes the same three listeners that OnEnable registered and kills a pending thought, so no
// answer is posted for a disabled bot.
void Bot::OnDisable() {
  using namespace EventDispatcherExtension;
  RemoveListener<&Bot::HandleBotActivated>(this, EventID::OnBotActivated);
  RemoveListener<&Bot::HandleCompleteQuestion>(this, EventID::OnCompleteQuestion);
  RemoveListener<&Bot::HandlePause>(this, EventID::OnPause);
  engine().Scheduler().Kill(COROUTINE_BRAIN_PROCESS_TAG);
}

void Bot::HandleBotActivated(const std::any& payload) {
  // A payload of another type is ignored.
  if (const auto* message = std::any_cast<BotMessage>(&payload)) Execute(*message);
}

// The question is over, so an answer still being thought about must not arrive late.
void Bot::HandleCompleteQuestion(const std::any& /*payload*/) {
  engine().Scheduler().Kill(COROUTINE_BRAIN_PROCESS_TAG);
}

void Bot::HandlePause(const std::any& payload) {
  const auto* paused = std::any_cast<bool>(&payload);
  if (!paused) return;
  if (*paused) {
    engine().Scheduler().Pause(COROUTINE_BRAIN_PROCESS_TAG);
  } else {
    engine().Scheduler().Resume(COROUTINE_BRAIN_PROCESS_TAG);
  }
}

void Bot::Execute(const BotMessage& message) {
  // Covers a call that comes before Awake has made the source.
  if (!random_) random_ = std::make_unique<EngineRandomSource>(engine().Random());
  const Decision decision = Decide(message, *random_);
  // Both streak arguments are fixed at 1, so the rules for a streak of 4 in GetNextEmotion do not
  // apply to calls from here.
  PlayerData::_TempBotEmotion = BotBrain::GetNextEmotion(
      message.botScore, message.playerScore, 1, 1, PlayerData::_TempMatchWithBotCount,
      PlayerData::_TempIsPreviousBotLose, *random_);
  // Kill comes before Start: both use the same tag, and the reverse order would end the new
  // thought as well.
  engine().Scheduler().Kill(COROUTINE_BRAIN_PROCESS_TAG);
  engine().Scheduler().Start(Thinking(decision.thinkingTime, decision.answer),
                             COROUTINE_BRAIN_PROCESS_TAG, this, engine::Segment::Update);
}

// Combines the time model, the reading minimum and the accuracy model for one question. The draws
// come from one source in a fixed order, so moving a call changes the results of a seeded source.
Bot::Decision Bot::Decide(const BotMessage& message, RandomSource& random) {
  const float response = Response(BotMessage::botDifficultyIndex, BotMessage::modeDifficultyIndex,
                                  message.playerAverageResponseTime, message.playerQuestionCount,
                                  message.playerWinRate, message.playerElo,
                                  message.currentQuestionIndex, message.playerMatchCount, random);
  const float minimum = GetMinAnswerTime(message.operatorIndex, message.number1, message.number2,
                                         message.correctResult);
  Decision decision;
  // The cap on the response applies before reading time is added, so a modelled time is at most
  // 9.0 + 0.2 = 9.2 seconds. The minimum is not capped and can exceed that for long operands.
  decision.thinkingTime = std::max(minimum, response + kReadingTime);
  engine::Log::Debugf("[Bot] Duration think: {}", decision.thinkingTime);

  // The bot is right when its chance p reaches this draw of 0 to 99. With p = 80 the draws 0 to 80
  // succeed, 81 out of 100.
  const int c = random.Range(0, 99);
  const float p = message.playerQuestionCount >= kRecordedAnswersNeeded
                      ? BotBrain::DDAAlgorithm(message.playerAverageCorrectAnswer,
                                               BotMessage::botDifficultyIndex, random)
                      : BotBrain::baseAIRatio(BotMessage::botDifficultyIndex,
                                              BotMessage::modeDifficultyIndex, random);
  float answer = message.correctResult;
  bool right = p >= static_cast<float>(c);
  if (!right) {
    if (message.wrongResults.empty()) {
      // A question without distractors still gets a wrong pick, never the right one.
      engine::Log::Warning("[Bot] The question has no wrong results");
      answer = message.correctResult + 1.0f;
    } else {
      const int last = static_cast<int>(message.wrongResults.size()) - 1;
      answer = message.wrongResults[static_cast<size_t>(random.Range(0, last))];
    }
  }
  // Drops any fraction towards zero, so 7.9 is sent as 7. Correctness comes from the draw above,
  // not from comparing this number.
  decision.answer.answerNumber = std::trunc(answer);
  decision.answer.isCorrect = right;
  decision.answer.actorNumber = kActorNumber;
  decision.answer.questionIndex = message.currentQuestionIndex;
  return decision;
}

// The answer is taken by value so that it lives in the coroutine through the wait, after Execute
// has returned.
engine::Routine Bot::Thinking(double seconds, AnswerMessage answer) {
  co_await engine::Wait(seconds);
  // Cleared before the post, so that a listener starting the next thought under this tag does not
  // have it killed here.
  engine().Scheduler().Kill(COROUTINE_BRAIN_PROCESS_TAG);
  EventDispatcherExtension::PostEvent(this, EventID::OnDecideResult, this, answer);
}

void Bot::EnumeratorThinking(double duration, float playerRank, float questionLeft,
                             float scoreDistance, float correctResult,
                             std::vector<float> wrongResult) {
  // The wrong results are moved into the coroutine, which needs them after this call has returned.
  engine().Scheduler().Start(ThinkWithFactors(duration, playerRank, questionLeft, scoreDistance,
                                              correctResult, std::move(wrongResult)),
                             COROUTINE_BRAIN_PROCESS_TAG, this, engine::Segment::Update);
}

engine::Routine Bot::ThinkWithFactors(double duration, float playerRank, float questionLeft,
                                      float scoreDistance, float correctResult,
                                      std::vector<float> wrongResult) {
  engine::Log::Debugf("[Bot] Duration think: {}", duration);
  co_await engine::Wait(duration);
  if (!random_) random_ = std::make_unique<EngineRandomSource>(engine().Random());
  // Supplies default factors when the object carries no BotBrain component.
  const BotBrain fallback;
  const BotBrain* brain = GetComponent<BotBrain>();
  const int c = random_->Range(0, 99);
  const float p =
      (brain ? *brain : fallback).Think(playerRank, questionLeft, scoreDistance, *random_);
  AnswerMessage answer;
  answer.isCorrect = p >= static_cast<float>(c);
  float picked = correctResult;
  if (!answer.isCorrect) {
    // Without wrong results the wrong pick is still never the right one.
    picked = wrongResult.empty() ? correctResult + 1.0f
                                 : wrongResult[static_cast<size_t>(random_->Range(
                                       0, static_cast<int>(wrongResult.size()) - 1))];
  }
  answer.answerNumber = std::trunc(picked);
  answer.actorNumber = kActorNumber;
  engine().Scheduler().Kill(COROUTINE_BRAIN_PROCESS_TAG);
  EventDispatcherExtension::PostEvent(this, EventID::OnDecideResult, this, answer);
}

void Bot::ChooseBot(int modeDifficulty, float playerWinrate, int playerMatchCount, int playerElo,
                    RandomSource& random) {
  // A chosen bot is kept; the flag is cleared only after level and rating are both set.
  if (!BotMessage::isEmpty) return;
  BotMessage::modeDifficultyIndex = modeDifficulty;
  BotMessage::botDifficultyIndex =
      BotMessage::GetDifficultyFromRatio(static_cast<float>(random.Range(0, 99)));
  const float winrate = playerMatchCount < kMatchesForWinrate ? kDefaultWinrate : playerWinrate;
  // Only the side effect on BotMessage::botElo is wanted; the returned offset is dropped.
  GetDeltaElo(winrate, playerElo, BotMessage::botDifficultyIndex, playerMatchCount, random);
  BotMessage::isEmpty = false;
  engine::Log::Debugf("[Bot] New bot: level {}, rating {}", BotMessage::botDifficultyIndex,
                      BotMessage::botElo);
}

float Bot::Response(int botDiff, int modeDiff, float avgResponse, int playerQCount,
                    float playerWinrate, int playerELO, int /*tempQuestIndex*/, int matchCount,
                    RandomSource& random) {
  float response = playerQCount >= kRecordedAnswersNeeded
                       ? DDAAlgorithm(avgResponse, botDiff, random)
                       : baseAIResponse(botDiff, modeDiff, random);
  // Reached without a chosen bot, this sets a rating for the level passed in; unlike ChooseBot, it
  // does not draw a level.
  if (BotMessage::isEmpty) {
    const float winrate = matchCount < kMatchesForWinrate ? kDefaultWinrate : playerWinrate;
    GetDeltaElo(winrate, playerELO, botDiff, matchCount, random);
    BotMessage::isEmpty = false;
  }
  return std::min(response, kMaxResponse);
}

float Bot::baseAIResponse(int botDiff, int modeDiff, RandomSource& random) {
  // The draw is made only for level 4, because && stops early for the others.
  if (botDiff == 4 && random.Range(0.0f, 100.0f) <= kSpecialDrawLimit) {
    switch (modeDiff) {
      case 1:
        return random.Range(1.25f, 1.5f);
      case 2:
        return random.Range(1.5f, 1.75f);
      default:
        return random.Range(1.0f, 1.25f);
    }
  }
  const int band = BotMessage::GetDifficultyFromRatio(random.Range(0.0f, 100.0f));
  float lo = 1.5f;
  float hi = 1.75f;
  if (modeDiff == 1) {
    lo = 1.75f;
    hi = 2.0f;
  } else if (modeDiff == 2) {
    lo = 2.0f;
    hi = 2.25f;
  }
  // A higher level shortens the range and a higher drawn band lengthens it, by 0.25 s a step. With
  // modeDiff 1, botDiff 2 and band 4 the shift is 0.5, giving 2.25 to 2.5, and the band-4 rule
  // below widens it to 2.75.
  const float shift = 0.25f * static_cast<float>(band - botDiff);
  lo += shift;
  hi += shift;
  // Band 4 is twice as wide, so higher bands move up by the same 0.25 to start where the one
  // before ends.
  if (band >= 5) {
    lo += 0.25f;
    hi += 0.25f;
  } else if (band == 4) {
    hi += 0.25f;
  }
  return random.Range(lo, hi);
}

// Scales the player's average time by a drawn percentage. For an average of 4 s and band 4, level
// 1 gives 115.87% to 184.13%, about 4.63 to 7.37 s, while level 7 gives 15.87% to 84.13%, about
// 0.63 to 3.37 s.
float Bot::DDAAlgorithm(float avgResponse, int botDiff, RandomSource& random) {
  if (botDiff == 4 && random.Range(0.0f, 100.0f) <= kSpecialDrawLimit) {
    return random.Range(47.72f, 49.86f) * avgResponse / 100.0f;
  }
  const auto band = BotBrain::GetMinMaxOfIntervalIndex(
      BotMessage::GetDifficultyFromRatio(random.Range(0.0f, 100.0f)));
  const float shift = TimeShift(botDiff);
  const float drawn = random.Range(band.first + shift, band.second + shift);
  return (drawn + 100.0f) * avgResponse / 100.0f;
}

// Grows with the digit counts j and k. For 12 and 3 (j = 2, k = 1), operators 0 and 1 give 14.6 /
// 60 + 0.37, about 0.61 s; the others give 41.28 / 60 + 0.37, about 1.06 s.
float Bot::GetMinAnswerTime(int operatorIndex, float number1, float number2,
                            float /*correctAnswer*/) {
  const auto j = static_cast<float>(DigitCount(number1));
  const auto k = static_cast<float>(DigitCount(number2));
  if (operatorIndex == 0 || operatorIndex == 1) return (j * k * 7.3f) / 60.0f + 0.36764708f;
  return (j * k * 5.64f + (j + k - 1.0f) * 15.0f) / 60.0f + 0.36764708f;
}

int Bot::GetDeltaElo(float playerWinrate, int playerElo, int botDiff, int /*matchCount*/,
                     RandomSource& random) {
  // Single precision throughout: a win ratio of 0.7 read as 70 must land in the 70s bucket.
  const float tens = std::floor(playerWinrate / 10.0f);
  // Each full ten percent of win rate raises the band by 10. At 50 to 59 the shift is -100, so
  // level 4 spans -68.26 to 68.26, centred on the player's rating.
  const float w = tens * 10.0f - 150.0f;
  const auto offsets = RatingOffsets(botDiff);
  const float drawn = random.Range(offsets.first + w, offsets.second + w);
  const int offset = static_cast<int>(std::floor(drawn));
  // The stored rating stops at 0, but the returned offset is not adjusted: rating 30 with offset
  // -68 stores 0 and returns -68.
  BotMessage::botElo = std::max(0, offset + playerElo);
  return offset;
}

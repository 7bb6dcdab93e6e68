/*
 * Runs a quiz match as a chain of events, in which most handlers do their step and the master
 * raises the next one. Ready signals lead to a question, its answers to a decision, the decision
 * to scoring and completion, and completion after a short wait to the next question or the end.
 * Since events go to all receivers, each client updates its own counters from the same messages.
 * Running totals live partly in the members and partly in the static PlayerData fields, which the
 * final statistics read. Flags for open, completed, decided and ended guard the steps against late
 * or repeated events.
 */
#include "match/QuestionController.h"

#include <charconv>
#include <string_view>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/OperationEnums.h"
#include "core/PlayerData.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/ResultModel.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/BotMessage.h"
#include "match/MatchAnalytics.h"
#include "match/MatchRating.h"
#include "match/MatchSeams.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "services/AnalyticsEvents.h"

using EventEnums::EventID;
using hosted::realtime::ReceiverGroup;

namespace {

// The actor number carried by the bot's answers. It has this meaning only while a bot match is on,
// which HandleDecideResult checks as well.
constexpr int kBotActor = 999;

// The age category id is a whole number held as text; anything else reads as -1 (no band).
int ParseAgeId(std::string_view text) {
  int value = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "12" gives 12, but "12a" parses without an error and stops before the
  // end, so it gives -1. Empty text, a leading space and a number too large for int also give -1.
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

// Every match event is sent reliably.
bool Raise(const engine::Component* caller, EventID id, const std::any& payload,
           ReceiverGroup receivers) {
  // Callers here ignore the returned bool, so an event that was not raised has no fallback in this
  // class.
  return RealtimeNetworkExtension::RaiseEvent(
      caller, id, payload, hosted::realtime::SendOptions::SendReliable(), receivers);
}

int LocalActor() {
  return GameServices::Realtime().LocalPlayer().actorNumber;
}

std::string RoomName() {
  // CurrentRoom is null outside a room, and the name is then empty.
  const auto* room = GameServices::Realtime().CurrentRoom();
  return room ? room->name : std::string();
}

}  // namespace

QuestionController::QuestionController() = default;
QuestionController::~QuestionController() = default;

// Created on first use and then kept, so the draw of the operation, the question generator and the
// bot's difficulty all take their numbers from one source.
RandomSource& QuestionController::Random() {
  if (!random_) random_ = std::make_unique<EngineRandomSource>(engine().Random());
  return *random_;
}

void QuestionController::OnEnable() {
  RealtimeCallbacks::OnEnable();
  // Runs before the listeners are registered, so a handler's writes to the PlayerData fields
  // cannot be undone by this reset.
  PlayerData::ResetTemp();
  EventDispatcherExtension::RegisterListener<&QuestionController::HandlePlayerAnswered>(
      this, EventID::OnPlayerAnswered);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandleOnCompleteQuestion>(
      this, EventID::OnCompleteQuestion);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandleOnTimeUp>(
      this, EventID::OnTimeUp);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandleOnEndGame>(
      this, EventID::OnEndGame);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandleCreateQuestion>(
      this, EventID::OnCreateQuestion);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandleCountdownCompleted>(
      this, EventID::OnCountdownCompleted);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandleAbandon>(
      this, EventID::OnAbandon);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandleDecideResult>(
      this, EventID::OnDecideResult);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandlePause>(this,
                                                                               EventID::OnPause);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandleChangedQuestionType>(
      this, EventID::OnChangedQuestionType);
  EventDispatcherExtension::RegisterListener<&QuestionController::HandleOnEloValueCame>(
      this, EventID::OnSentEloValue);
}

// Mirrors OnEnable: each listener registered there needs its removal here with the same method and
// event, or the event system would still hold a disabled controller.
void QuestionController::OnDisable() {
  EventDispatcherExtension::RemoveListener<&QuestionController::HandlePlayerAnswered>(
      this, EventID::OnPlayerAnswered);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandleOnCompleteQuestion>(
      this, EventID::OnCompleteQuestion);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandleOnTimeUp>(this,
                                                                                EventID::OnTimeUp);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandleOnEndGame>(
      this, EventID::OnEndGame);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandleCreateQuestion>(
      this, EventID::OnCreateQuestion);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandleCountdownCompleted>(
      this, EventID::OnCountdownCompleted);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandleAbandon>(this,
                                                                               EventID::OnAbandon);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandleDecideResult>(
      this, EventID::OnDecideResult);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandlePause>(this,
                                                                             EventID::OnPause);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandleChangedQuestionType>(
      this, EventID::OnChangedQuestionType);
  EventDispatcherExtension::RemoveListener<&QuestionController::HandleOnEloValueCame>(
      this, EventID::OnSentEloValue);
  // Both routines use this controller's members while they run, so they are stopped together with
  // the listeners.
  engine().Scheduler().Kill(COROUTINE_AVERAGE_SPEED_TAG);
  engine().Scheduler().Kill(COROUTINE_WATCHING_TAG);
  RealtimeCallbacks::OnDisable();
}

void QuestionController::Start() {
  const ModeEnums::Type mode = ModeControllerExtension::GetCurrentMode(this);
  const QuestionEnums::Type type = ModeControllerExtension::GetCurrentQuestionType(this);
  EloMessage elo;
  elo.EloValue = PlayerData::LoadElo();
  elo.matchCount = PlayerData::LoadTotalMatch(mode, type);
  elo.actorNumber = LocalActor();
  // Each client announces its own rating and match count at the start. The message comes back to
  // the sender too, and HandleOnEloValueCame drops that copy by actor number.
  Raise(this, EventID::OnSentEloValue, elo, ReceiverGroup::All);
  if (MatchAnalytics::ServiceExists()) {
    MatchAnalytics::LogEvent(AnalyticsEvents::Answer(QuestionEnums::GetTypeLogString(type)));
  }
  InitParameters();
  // The MatchSeams hooks may be unset, so each one is tested before it is called.
  if (ModeControllerExtension::IsBotEnabled(this) && MatchSeams::Current().showBotEmotion) {
    MatchSeams::Current().showBotEmotion(true);
  }
}

// Runs from Start and again when the question type changes. It clears the end flag alone; scores,
// question index and match clock keep their values.
void QuestionController::InitParameters() {
  isEndGame = false;
}

void QuestionController::HandleOnEloValueCame(const std::any& payload) {
  // The pointer form of any_cast gives null for an empty payload or another type, so a malformed
  // event is dropped instead of throwing. The other handlers that read a payload rely on the same
  // check.
  const auto* message = std::any_cast<EloMessage>(&payload);
  if (!message || RealtimeNetworkExtension::IsLocalPlayer(this, message->actorNumber)) return;
  // Kept until the end of the match, when CalculateNewDeltaElo needs the opponent's rating and
  // match count to work out both changes.
  PlayerData::_TempOpponentElo = message->EloValue;
  PlayerData::_TempOpponentMatchCount = message->matchCount;
}

void QuestionController::HandleCountdownCompleted(const std::any& payload) {
  const auto* actor = std::any_cast<int>(&payload);
  if (!actor) return;
  engine::Log::Debug("Handle Count Down Completed");
  countForReady += 1;
  engine::Log::Debugf("[QuestionController] Count for Ready: ID {} compare to local ID {} ", *actor,
                      LocalActor());
  if (isSkipCountdown) return;
  // An online match needs two ready signals. In a duel the count goes from 1 to 2 with the second
  // player; against a bot the single local signal is raised to 2 at once. Other modes go on with
  // the first signal.
  if (ModeControllerExtension::IsOnlineMode(this)) {
    if (ModeControllerExtension::IsBotEnabled(this)) countForReady += 1;  // the bot is ready
    if (countForReady != 2) return;
  }
  // The match clock starts when the first question arrives, on every client alike.
  if (RealtimeNetworkExtension::IsMaster(this)) {
    engine::Log::Debug("Run Create Question");
    CreateQuestion();
  }
}

void QuestionController::CreateQuestion() {
  CreateQuestionFrom(ModeControllerExtension::GetCurrentOperationsIndexes(this));
}

void QuestionController::CreateQuestionFrom(const std::vector<int>& operations) {
  if (isEndGame) return;  // a match that has ended gets no further question
  // Must come before the draw: an empty list would ask for a number between 0 and -1 and then
  // index into nothing.
  if (operations.empty()) {
    engine::Log::Error("[QuestionController] No operation to draw a question from");
    return;
  }
  // The upper bound is the last index, so three operations give Range(0, 2).
  const int operation =
      operations[static_cast<size_t>(Random().Range(0, static_cast<int>(operations.size()) - 1))];
  PlayerData::_TempOperationID = operation;
  ModeController& modes = ModeController::Instance();
  const Profile* profile = nullptr;
  // The first profile with the drawn operation wins; a later duplicate has no effect.
  for (const Profile& candidate : modes.CurrentProfiles) {
    if (candidate.operationId == operation) {
      profile = &candidate;
      break;
    }
  }
  if (!profile) {
    engine::Log::Errorf("[QuestionController] No profile for operation {}", operation);
    return;
  }
  const int ageId = ParseAgeId(modes.CurrentAgeCategory.id);
  engine::Log::Debugf("Min {} Max {} Extra {}", profile->min, profile->max, profile->extra);
  auto generator = ConvertIndexToQuestion(operation);
  // Null means that ConvertIndexToQuestion refused the operation. No question is raised then, and
  // the match waits where it is.
  if (!generator) return;
  const QuestionMessage message = generator->GenerateFactor(*profile, ageId);
  // The master sends the question to itself as well and sets up its own round in
  // HandleCreateQuestion, so both clients go through the same code.
  Raise(this, EventID::OnCreateQuestion, message, ReceiverGroup::All);
}

std::unique_ptr<QuestionEntity> QuestionController::ConvertIndexToQuestion(int operatorIndex) {
  // The analytics lookup doubles as the range check: an index without an event is refused before a
  // question is built from it.
  auto event = AnalyticsEvents::Operator(operatorIndex);
  if (!event) {
    engine::Log::Error("[QuestionController] Invalid operator index...");
    return nullptr;
  }
  MatchAnalytics::LogEvent(*event);
  return QuestionEntity::Create(operatorIndex, Random(),
                                ModeControllerExtension::IsTrueFalse(this));
}

// Starts a round on this client: resets the answer state, adds a result row, copies the question
// into the members, starts the clock if needed and, in a bot match, hands the question to the bot.
// The checks come first, so a dropped message leaves the current round untouched.
void QuestionController::HandleCreateQuestion(const std::any& payload) {
  const auto* message = std::any_cast<QuestionMessage>(&payload);
  // A received question is checked before anything changes; a question after the end of the
  // match is not played.
  if (!message) return;
  if (!message->IsValid()) {
    engine::Log::Warning("[QuestionController] Dropped an unsound question");
    return;
  }
  if (isEndGame) {
    engine::Log::Warning("[QuestionController] Dropped a question that came after the end");
    return;
  }
  // Answer state belongs to one question. Actors left over from the last round would have their
  // new answers dropped as second answers.
  countAnswerSignal = 0;
  isDecided = false;
  answeredActors_.clear();
  engine::Log::Debugf("[QuestionController] Question Number: {}", PlayerData::_TempQuestionIndex);
  // A wait for the next question may still be pending from the round before; left alive, it would
  // move the match on in the middle of this question.
  engine().Scheduler().Kill(COROUTINE_WATCHING_TAG);

  // Counted up before the row is filled, so the row shows the new number. HandleDecideResult
  // compares the index in each answer with this value, so the clients must count alike.
  PlayerData::_TempQuestionIndex += 1;
  ResultModel row;
  row.number1 = fmt::format("{}", message->number1);
  row.number2 = fmt::format("{}", message->number2);
  row.operationSymbol = OperationEnums::GetOperationSymbol(
      static_cast<OperationEnums::Operation>(message->operatorIndex));
  row.questionIndex = std::to_string(PlayerData::_TempQuestionIndex);
  row.result = fmt::format("{}", message->corrrectResult);
  // The new row becomes the top of the stack, where HandlePlayerAnswered later sets the icon of
  // the side that won the question.
  PlayerData::_TempResults.push(row);

  currentQuestion_ = *message;
  isQuestionOpen_ = true;
  // Starts out true, so a completion that arrives before the first question is ignored. Only a
  // valid question makes a completion possible again.
  isQuestionCompleted_ = false;
  tempCorrectResult = message->corrrectResult;
  tempWrongResult = message->CollectWrongResults();
  tempNumber1 = message->number1;
  tempNumber2 = message->number2;
  tempOperatorIndex = message->operatorIndex;
  // Statistics credit the operation of the question being played, whoever created it.
  PlayerData::_TempOperationID = message->operatorIndex;

  const int difficulty = PlayerData::LoadDifficulty();
  // Without the getBotInfo hook the record keeps its default values and the steps below still run.
  MatchSeams::PlayerRecord record;
  if (MatchSeams::Current().getBotInfo)
    record = MatchSeams::Current().getBotInfo(tempOperatorIndex, difficulty);
  tempPlayerAvgResponse = record.averageTime;
  // The share is a fraction and the bot message takes a percentage: 0.75 becomes 75. The win rate
  // below is converted in the same way.
  tempPlayerAvgCorrect = record.shareCorrect * 100.0f;
  playerQuestionCount = record.count;

  StartMatchClock();

  const bool botMatch = ModeControllerExtension::IsBotEnabled(this);
  if (botMatch) {
    const ModeEnums::Type mode = ModeControllerExtension::GetCurrentMode(this);
    const QuestionEnums::Type type = ModeControllerExtension::GetCurrentQuestionType(this);
    BotMessage bot;
    // The bot gets a snapshot of the match taken before this question is scored, with the rival
    // counter as its own score.
    bot.botScore = rivalCorrectAnswers;
    bot.playerScore = correctAnswers;
    bot.currentQuestionIndex = PlayerData::_TempQuestionIndex;
    bot.playerRank =
        MatchSeams::Current().getPlayerRank ? MatchSeams::Current().getPlayerRank() : 0;
    bot.totalQuestion = ModeControllerExtension::GetNumberOfQuestion(this);
    bot.wrongResults = tempWrongResult;
    bot.correctResult = tempCorrectResult;
    bot.number1 = tempNumber1;
    bot.number2 = tempNumber2;
    bot.operatorIndex = tempOperatorIndex;
    bot.playerAverageCorrectAnswer = tempPlayerAvgCorrect;
    bot.playerAverageResponseTime = tempPlayerAvgResponse;
    bot.playerQuestionCount = playerQuestionCount;
    bot.playerMatchCount = PlayerData::LoadTotalMatch(mode, type);
    bot.playerWinRate = PlayerData::LoadRatio(mode, type) * 100.0f;
    bot.playerElo = PlayerData::LoadElo();
    // Both difficulty indexes are static and set only while isEmpty holds. Once it is cleared,
    // later questions leave the bot's strength as it was drawn.
    if (BotMessage::isEmpty) {
      BotMessage::modeDifficultyIndex = difficulty;
      BotMessage::botDifficultyIndex =
          BotMessage::GetDifficultyFromRatio(static_cast<float>(Random().Range(0, 99)));
    }
    engine::Log::Debug("[QuestionController] Start send to bot...");
    // Posted on this device rather than raised over the network, because the bot plays here.
    EventDispatcherExtension::PostEvent(this, EventID::OnBotActivated, this, std::any(bot));
  }
  // Marks the arrival of the question on the match clock. A question that comes at 12.0 and is
  // answered at 15.5 is recorded with a response time of 3.5 seconds.
  if (ModeControllerExtension::IsOnlineMode(this)) timeToStartLastQuestion = timeSinceEnterMatch;
  // Start turned the emotion on with true; from the second question on it gets false.
  if (botMatch && PlayerData::_TempQuestionIndex >= 2 && MatchSeams::Current().showBotEmotion) {
    MatchSeams::Current().showBotEmotion(false);
  }
}

bool QuestionController::IsAnswerCorrect(const AnswerMessage& answer) const {
  const QuestionMessage& q = currentQuestion_;
  // The comparison is exact although the values are floats, so an answer must carry the offered
  // number unchanged, not one computed again.
  if (!ModeControllerExtension::IsTrueFalse(this)) return answer.answerNumber == q.corrrectResult;
  // True/false: the "true" button carries the correct result and the "false" button the
  // second offered result; each is right when the statement (result1) says so.
  const bool statementTrue = q.result1 == q.corrrectResult;
  // With a correct result of 7 and a statement showing 9, the statement is false: answering 7 is
  // wrong, and answering a second offered result of 8 is right. A number that is neither of the
  // two is wrong in both cases.
  if (answer.answerNumber == q.corrrectResult) return statementTrue;
  if (answer.answerNumber == q.result2) return !statementTrue;
  return false;
}

// Turns answers into one decision per question. Outside training every client keeps the count and
// the flags, but only the master raises a result, so one client's decision is the one that gets
// scored.
void QuestionController::HandleDecideResult(const std::any& payload) {
  const auto* received = std::any_cast<AnswerMessage>(&payload);
  if (!received) return;
  engine::Log::Debugf("[QuestionController] Message Is Correct: {} - {}", received->isCorrect,
                      received->actorNumber);
  // An answer that comes after its question was decided or completed (before the next one)
  // would otherwise be scored against the next question.
  if (!isQuestionOpen_) {
    engine::Log::Debugf("[QuestionController] Dropped an answer of actor {}: no question open",
                        received->actorNumber);
    return;
  }
  // An answer delayed past the next question's arrival belongs to the question before.
  if (received->questionIndex != PlayerData::_TempQuestionIndex) {
    engine::Log::Debugf(
        "[QuestionController] Dropped an answer of actor {} to question {}: question {} is open",
        received->actorNumber, received->questionIndex, PlayerData::_TempQuestionIndex);
    return;
  }
  // A copy, because the payload is const and the corrected flag has to travel on with the raised
  // event.
  AnswerMessage answer = *received;
  const bool master = RealtimeNetworkExtension::IsMaster(this);
  // The master decides from the question itself; only the bot's own answers, made on this
  // device, keep their flag.
  const bool fromBot =
      answer.actorNumber == kBotActor && ModeControllerExtension::IsBotEnabled(this);
  if (master && !fromBot) answer.isCorrect = IsAnswerCorrect(answer);

  if (ModeControllerExtension::IsTrainingMode(this)) {
    // In training a single answer settles the question, right or wrong, so no count of actors is
    // needed. The question closes before the raise, because an offline raise is posted locally and
    // its handlers already see this state.
    isQuestionOpen_ = false;
    Raise(this, EventID::OnPlayerAnswered, answer, ReceiverGroup::All);
    return;
  }
  // The count is of players: a second answer of one actor (a repeated or forged one) would
  // otherwise end the question as "both wrong" before the other player answered.
  if (!answeredActors_.insert(answer.actorNumber).second) {
    engine::Log::Debugf("[QuestionController] Dropped a second answer of actor {}",
                        answer.actorNumber);
    return;
  }
  // Example: actor 1 answers wrong, the count is 1 and the question stays open. If actor 2 then
  // answers right, actor 2 wins it; if actor 2 is wrong too, the count is 2 and the question ends
  // without a winner.
  countAnswerSignal = static_cast<int>(answeredActors_.size());
  if (answer.isCorrect) {
    if (isDecided) return;
    isDecided = true;
    isQuestionOpen_ = false;
    if (master) {
      Raise(this, EventID::OnPlayerAnswered, answer, ReceiverGroup::All);
    }
  } else if (countAnswerSignal == 2 && !isDecided) {
    isQuestionOpen_ = false;  // both players were wrong
    if (master) {
      Raise(this, EventID::OnPlayerAnswered, answer, ReceiverGroup::All);
    }
  } else if (master) {
    // A first wrong answer is only reported to the clients; it scores nothing and leaves the other
    // player the chance to answer.
    Raise(this, EventID::OnResultUpdate, answer, ReceiverGroup::All);
  }
}

// Scores a decided question on this client and then lets the master complete it. The answer is
// either the winning one or, outside training, the second of two wrong ones.
void QuestionController::HandlePlayerAnswered(const std::any& payload) {
  const auto* answer = std::any_cast<AnswerMessage>(&payload);
  if (!answer) return;
  const bool local = RealtimeNetworkExtension::IsLocalPlayer(this, answer->actorNumber);
  engine::Log::Debugf("[QuestionController] Actor number: {}, Answer: {}, Is Local: {}",
                      answer->actorNumber, answer->answerNumber, local);
  // The statistics are saved when the match ends, so a decision that arrives later must not change
  // the counters any more.
  if (isEndGame) return;
  const ModeEnums::Type mode = ModeControllerExtension::GetCurrentMode(this);
  const QuestionEnums::Type type = ModeControllerExtension::GetCurrentQuestionType(this);
  // Wrong here means that nobody won the question, so both sides get a wrong answer, whoever sent
  // this one.
  if (!answer->isCorrect) {
    PlayerData::AddThenSaveWrongAnswer(mode, type, 1);
    wrongAnswers += 1;
    PlayerData::_TempWrongAnswerLocalPlayer = static_cast<float>(wrongAnswers);
    rivalWrongAnswers += 1;
    PlayerData::_TempWrongAnswerPlayer2 = static_cast<float>(rivalWrongAnswers);
  } else if (local) {
    correctAnswers += 1;
    // With a question time of 10 and 7.5 left on the timer, the answer earns 25 points. Elsewhere
    // a correct answer is worth 1, so that scores can be compared with the number of questions.
    if (ModeControllerExtension::IsTrainingMode(this) &&
        ModeControllerExtension::IsTrueFalse(this)) {
      // Training true/false scores the seconds the question timer had run, times 10.
      PlayerData::_TempScoreLocalPlayer +=
          (ModeControllerExtension::GetTime(this) - PlayerData::_TempTimer) * 10.0f;
    } else {
      PlayerData::_TempScoreLocalPlayer += 1;
    }
    PlayerData::_TempCorrectAnswerLocalPlayer = static_cast<float>(correctAnswers);
    if (!PlayerData::_TempResults.empty()) PlayerData::_TempResults.top().localIcon = true;
    // Credits the operation that HandleCreateQuestion stored when this question arrived, so the
    // credit is right on a client that did not draw it.
    PlayerData::AddThenSaveOperationCorrectCount(
        static_cast<OperationEnums::Operation>(PlayerData::_TempOperationID), 1);
    PlayerData::AddThenSaveCorrectAnswer(mode, type, 1);
  } else {
    rivalCorrectAnswers += 1;
    PlayerData::_TempCorrectAnswerPlayer2 = static_cast<float>(rivalCorrectAnswers);
    PlayerData::_TempScorePlayer2 += 1;
    if (!PlayerData::_TempResults.empty()) PlayerData::_TempResults.top().opponentIcon = true;
    PlayerData::AddThenSaveWrongAnswer(mode, type, 1);  // the local player lost the question
  }
  // The response is recorded as correct only if the local player won the question; a correct
  // answer by the rival counts as a miss here.
  if (ModeControllerExtension::IsOnlineMode(this) && MatchSeams::Current().savePlayerQuestionInfo) {
    MatchSeams::Current().savePlayerQuestionInfo(tempOperatorIndex, PlayerData::LoadDifficulty(),
                                                 timeSinceEnterMatch - timeToStartLastQuestion,
                                                 answer->isCorrect && local);
  }
  // Training scores are not a race between two sides, and true/false points would pass the target
  // early, so training is left out.
  if (!ModeControllerExtension::IsTrainingMode(this)) {
    const float target = static_cast<float>(ModeControllerExtension::GetNumberOfQuestion(this));
    if (PlayerData::_TempScoreLocalPlayer >= target || PlayerData::_TempScorePlayer2 >= target)
      matchDecided_ = true;
  }
  // Both clients score the answer, but the completion is raised once, by the master.
  if (RealtimeNetworkExtension::IsMaster(this)) {
    Raise(this, EventID::OnCompleteQuestion, *answer, ReceiverGroup::All);
  }
}

void QuestionController::HandleOnCompleteQuestion(const std::any& payload) {
  DebugTrace("HandleOnCompleteQuestion in room " + RoomName());
  engine::Log::Debug("[QuestionController] HandleOnCompleteQuestion...");
  if (!std::any_cast<AnswerMessage>(&payload)) return;
  // Each question completes once: both clients of a duel raise the completion at time-up.
  if (isEndGame || isQuestionCompleted_) return;
  isQuestionCompleted_ = true;
  isQuestionOpen_ = false;
  // With ten questions, completing number 10 decides the match even if nobody has ten points.
  // Infinite matches have no last question, and a training match has no opponent to decide
  // against.
  if (!ModeControllerExtension::IsTrainingMode(this) &&
      !ModeControllerExtension::IsInfiniteQuestion(this) &&
      PlayerData::_TempQuestionIndex >= ModeControllerExtension::GetNumberOfQuestion(this)) {
    matchDecided_ = true;  // the last question is over: the next step ends the match
  }
  PlayerData::AddThenSaveQuestionCount(ModeControllerExtension::GetCurrentMode(this),
                                       ModeControllerExtension::GetCurrentQuestionType(this), 1);
  // Each client starts the wait under the watching tag, so a pause can hold it and the end of the
  // match can cancel it. When it runs out, NextQuestion acts on the master alone.
  engine().Scheduler().Start(EnumeratorNextQuestion(WATCHING_AFTER_RESULT_TIME),
                             COROUTINE_WATCHING_TAG, this, engine::Segment::LateUpdate);
}

engine::Routine QuestionController::EnumeratorNextQuestion(float seconds) {
  engine::Log::Debug("[QuestionController] EnumeratorNextQuestion...");
  co_await engine::Wait(seconds);
  NextQuestion();
}

// Chooses between another question and the end. With a target of 10, question 4 at 3 to 1 leads to
// question 5, while a score of 10 ends the match at any index, in infinite mode too. Training
// ignores the scores and stops by the index.
void QuestionController::NextQuestion() {
  if (isEndGame) return;
  const int target = ModeControllerExtension::GetNumberOfQuestion(this);
  engine::Log::Debug("[QuestionController] NextQuestion...");
  engine::Log::Debugf("[QuestionController] Reached Points {}", target);
  const bool master = RealtimeNetworkExtension::IsMaster(this);
  const bool reached = PlayerData::_TempScoreLocalPlayer >= static_cast<float>(target) ||
                       PlayerData::_TempScorePlayer2 >= static_cast<float>(target);
  if (!ModeControllerExtension::IsTrainingMode(this) && reached) {
    engine::Log::Debug("[QuestionController] Post Ending");
  } else if (ModeControllerExtension::IsInfiniteQuestion(this) ||
             PlayerData::_TempQuestionIndex < target) {
    if (master) CreateQuestion();
    return;
  }
  // An empty payload marks a regular end; a give-up carries an actor number instead.
  if (master) Raise(this, EventID::OnEndGame, std::any(), ReceiverGroup::All);
}

// Records the unanswered question as a miss with the time that had passed. It neither scores nor
// closes the question; closing happens in HandleOnCompleteQuestion.
void QuestionController::HandleOnTimeUp(const std::any& /*payload*/) {
  engine::Log::Debug("[QuestionController] HandleOnTimeUp...");
  if (ModeControllerExtension::IsOnlineMode(this) && MatchSeams::Current().savePlayerQuestionInfo) {
    MatchSeams::Current().savePlayerQuestionInfo(tempOperatorIndex, PlayerData::LoadDifficulty(),
                                                 timeSinceEnterMatch - timeToStartLastQuestion,
                                                 false);
  }
}

void QuestionController::HandleAbandon(const std::any& payload) {
  const auto* actor = std::any_cast<int>(&payload);
  if (!actor) return;
  engine::Log::Debugf("[HangIn] Is Temp You Hang In HandleAbandon:{}", PlayerData::_TempYouHangIn);
  // When the opponent has hung in, this client raises the end even if it is not the master. The
  // master branch below may raise it again, and HandleOnEndGame ignores the repeat.
  if (PlayerData::_TempIsOpponentHangIn && !ModeControllerExtension::IsBotEnabled(this)) {
    Raise(this, EventID::OnEndGame, *actor, ReceiverGroup::All);
  }
  // Without a connection or a room the end is posted on this device only, naming the local player
  // as the one who gave up. In an undecided match SaveStats then books a defeat.
  if (!GameServices::Realtime().IsConnected() || !GameServices::Realtime().InRoom()) {
    EventDispatcherExtension::PostEvent(this, EventID::OnEndGame, this, std::any(LocalActor()));
  } else if (RealtimeNetworkExtension::IsMaster(this)) {
    Raise(this, EventID::OnEndGame, *actor, ReceiverGroup::All);
  }
}

void QuestionController::HandleOnEndGame(const std::any& payload) {
  const auto* actor = std::any_cast<int>(&payload);
  // Three kinds of payload arrive: none for a regular end, an int for a give-up, and anything
  // else, which is dropped.
  if (payload.has_value() && !actor) return;
  // A match ends once: the give-up paths of both clients may each raise the end.
  if (isEndGame) {
    engine::Log::Debug("[HandleOnEndGame] The match has already ended");
    return;
  }
  if (actor && matchDecided_) {
    // The match was over before anybody gave up: the scores stand on both sides.
    engine::Log::Debugf("[HandleOnEndGame] A give-up of actor {} after the decision; ignored",
                        *actor);
  } else if (actor) {
    // Must be set before SaveStats, which derives the winner from it. If this device hung in, the
    // local actor replaces the one in the event.
    PlayerData::_TempAbandonActorNumber = PlayerData::_TempYouHangIn ? LocalActor() : *actor;
    engine::Log::Debugf("[HangIn] Is Temp You Hang In:{}", PlayerData::_TempYouHangIn);
  }
  engine::Log::Debug("[HandleOnEndGame] HandleOnEndGame...");
  // Set before the statistics are saved, so an end event that arrives during or after the saving
  // is not booked twice.
  isEndGame = true;
  isQuestionOpen_ = false;
  engine().Scheduler().Kill(COROUTINE_WATCHING_TAG);
  SaveStats(ModeControllerExtension::GetCurrentMode(this),
            ModeControllerExtension::GetCurrentQuestionType(this));
  engine().Scheduler().Kill(COROUTINE_AVERAGE_SPEED_TAG);
}

void QuestionController::HandlePause(const std::any& payload) {
  const auto* pause = std::any_cast<bool>(&payload);
  if (!pause) return;
  engine::Log::Debug("Pause");
  auto& scheduler = engine().Scheduler();
  // Holding both routines stops the match clock as well as the wait for the next question, so
  // paused time lowers neither the average speed nor the delay.
  if (*pause) {
    scheduler.Pause(COROUTINE_WATCHING_TAG);
    scheduler.Pause(COROUTINE_AVERAGE_SPEED_TAG);
  } else {
    scheduler.Resume(COROUTINE_WATCHING_TAG);
    scheduler.Resume(COROUTINE_AVERAGE_SPEED_TAG);
  }
}

void QuestionController::StartMatchClock() {
  // Called for each question but starts the routine once. A second one would add every frame's
  // time twice.
  if (clockStarted_ || isEndGame) return;
  clockStarted_ = true;
  engine().Scheduler().Start(EnumeratorAverageSpeed(), COROUTINE_AVERAGE_SPEED_TAG, this,
                             engine::Segment::Update);
}

bool QuestionController::IsMatchClockRunning() const {
  // Asks the scheduler instead of reading clockStarted_, which stays true after the routine has
  // ended.
  return engine().Scheduler().Count(COROUTINE_AVERAGE_SPEED_TAG) > 0;
}

engine::Routine QuestionController::EnumeratorAverageSpeed() {
  while (!isEndGame) {
    timeSinceEnterMatch += static_cast<float>(engine().Time().deltaTime());
    co_await engine::NextFrame();
  }
}

void QuestionController::DebugTrace(const std::string& text) const {
  // Room names are a private room's only key, so the trace stays in the local debug log.
  engine::Log::Debugf("[QuestionController] Trace: {}", text);
}

void QuestionController::SaveStats(ModeEnums::Type mode, QuestionEnums::Type type) {
  engine::Log::Debug("[QuestionController] Save stats...");
  PlayerData::_TempAverageSpeed = CalculateAverageSpeedPerMinute();
  bool victory = false;
  // Zero means that nobody gave up. Otherwise the give-up outweighs the score: a player who leads
  // 7 to 3 and quits gets a defeat, and the other side a victory.
  if (PlayerData::_TempAbandonActorNumber != 0) {
    victory = !RealtimeNetworkExtension::IsLocalPlayer(this, PlayerData::_TempAbandonActorNumber);
  } else {
    victory = PlayerData::_TempScoreLocalPlayer > PlayerData::_TempScorePlayer2;  // a tie loses
  }
  if (victory) {
    engine::Log::Debug("[QuestionController] Save victory...");
    PlayerData::AddThenSaveVictory(mode, type, 1);
    engine::Log::Debugf("[QuestionController] Victory...{}", PlayerData::LoadVictory(mode, type));
  } else {
    engine::Log::Debug("[QuestionController] Save defeat...");
    PlayerData::AddThenSaveDefeat(mode, type, 1);
    engine::Log::Debugf("[QuestionController] Defeat...{}", PlayerData::LoadDefeat(mode, type));
  }
  if (mode == ModeEnums::Type::Online) {
    engine::Log::Debug(
        "[Bot_Elo] Save Bot --------------------------------------------------------");
    // The rating change is worked out before the match total goes up below, so it uses the number
    // of matches played before this one. The upload comes after the save, when the new rating is
    // stored.
    PlayerData::AddThenSaveElo(CalculateNewDeltaElo(PlayerData::LoadDifficulty(), victory));
    if (MatchSeams::Current().uploadElo) MatchSeams::Current().uploadElo();
    PlayerData::_TempIsPreviousBotLose = victory;
  }
  PlayerData::AddThenSaveTotalMatch(mode, type, 1);
  PlayerData::AddThenSaveTotalScore(mode, type, PlayerData::_TempScoreLocalPlayer);
  PlayerData::AddThenSaveTotalAverageSpeed(mode, type, PlayerData::_TempAverageSpeed);
  PlayerData::_TempIsNewHighScore =
      PlayerData::SaveLastestScoreAndBestScore(PlayerData::_TempScoreLocalPlayer, mode, type);
}

float QuestionController::CalculateAverageSpeedPerMinute() {
  // Only correct answers count, measured against the match clock, which leaves out the countdown
  // and pauses.
  return MatchRating::AverageSpeedPerMinute(correctAnswers, timeSinceEnterMatch);
}

// Also writes the rating changes to PlayerData and moves the bot's rating, so it must run once per
// match; a second call would shift the bot again.
int QuestionController::CalculateNewDeltaElo(int difficultyModeIndex, bool isWin) {
  const bool botMatch = ModeControllerExtension::IsBotEnabled(this);
  const int opponentElo = botMatch ? BotMessage::botElo : PlayerData::_TempOpponentElo;
  const int ownElo = PlayerData::LoadElo();
  const int matches =
      PlayerData::LoadTotalMatch(ModeControllerExtension::GetCurrentMode(this),
                                 ModeControllerExtension::GetCurrentQuestionType(this));
  const int delta = MatchRating::DeltaElo(ownElo, opponentElo, matches, difficultyModeIndex, isWin);
  if (botMatch) {
    PlayerData::_TempOpponentDeltaElo = -delta;
    // The bot gains exactly what the player loses: with a delta of 12, a bot at 1500 goes to 1488.
    BotMessage::botElo += -delta;  // the bot keeps its rating across rematches
  } else {
    // A human opponent's change is computed from their side, with ratings swapped, the result
    // inverted and their own match count, so it need not be the exact negative of the local
    // change.
    PlayerData::_TempOpponentDeltaElo = MatchRating::DeltaElo(
        opponentElo, ownElo, PlayerData::_TempOpponentMatchCount, difficultyModeIndex, !isWin);
  }
  PlayerData::_TempPlayerDeltaElo = delta;
  return delta;
}

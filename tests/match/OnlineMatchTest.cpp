#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MatchFixture.h"
#include "core/SceneEnums.h"
#include "engine/core/Clock.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/Bot.h"
#include "match/BotController.h"
#include "match/BotData.h"
#include "match/Countdown.h"
#include "match/EmotionController.h"
#include "match/MatchModeSeams.h"
#include "match/MatchRating.h"
#include "match/OnlineController.h"
#include "match/OnlineQuestionController.h"

namespace matchtest {
namespace {

using ModeEnums::Type;
using QType = QuestionEnums::Type;

// The online match screen with its mode controller, countdown and match controller, the bot's
// manager and the game's wiring of the match rules to the bot.
class OnlineMatchTest : public MatchTest {
 protected:
  OnlineMatchTest() {
    BotController::InstallMatchSeams(Engine());
    const std::string& resultScreen =
        SceneEnums::GetSceneString(SceneEnums::SceneID::SceneGameOverOnline);
    Engine().Scenes().Register(resultScreen,
                               [](engine::Engine& e) { e.CreateObject("ResultScreen"); });
    emotionHandle_ = EmotionController::OnEmotionCameSubscribe(
        [this](EmotionType type) { emotions.push_back(type); });
  }
  ~OnlineMatchTest() override { EmotionController::OnEmotionCameUnsubscribe(emotionHandle_); }

  // Builds the screen; its components wake now and start in the next frame.
  void OpenScreen(QType type, bool withModeController = true) {
    Modes().ChangeCurrentQuestionType(type);
    BotController::Instance();
    engine::GameObject* screen = Engine().CreateObject("OnlineScreen");
    panel = Engine().CreateObject("CountdownPanel", screen)->ref();
    countdown = Engine().CreateObject("Countdown", panel.get())->AddComponent<Countdown>();
    if (withModeController) {
      online = screen->AddComponent<OnlineController>();
      online->countdown = countdown.get();
    }
    controller = screen->AddComponent<OnlineQuestionController>();
  }

  engine::ManualClock& Clock() {
    return dynamic_cast<engine::ManualClock&>(Engine().Time().clock());
  }
  int LocalActor() { return GameServices::Realtime().LocalPlayer().actorNumber; }
  // Steps until the countdown has ended and the first question is there.
  void PlayCountdown() {
    ASSERT_TRUE(FramesUntil([&] { return QuestionsSeen() == 1; }, 40));
  }
  size_t BotAnswers() const {
    size_t n = 0;
    for (const AnswerMessage& a : Answered()) n += a.actorNumber == kBot ? 1 : 0;
    return n;
  }

  engine::Ref<engine::GameObject> panel;
  engine::Ref<Countdown> countdown;
  engine::Ref<OnlineController> online;
  engine::Ref<OnlineQuestionController> controller;
  std::vector<EmotionType> emotions;

 private:
  int emotionHandle_ = 0;
};

// With nobody found the match is played against the bot on an offline client: the countdown,
// the single ready signal that counts twice, the bot answering as actor 999, the end of the
// match with its rating against the bot chosen at the start, and the result screen.
TEST_F(OnlineMatchTest, WholeBotMatchFromTheCountdownToTheEnd) {
  // Only addition is switched on.
  for (const OperationEntity& entity : Modes().CurrentOperations)
    entity.SetIsActivate(entity.operation == OperationEnums::Operation::Addition);
  ASSERT_GT(Modes().CurrentOperations.size(), 1u);
  OpenScreen(QType::Chronometer);
  Frame();  // first run: the countdown starts
  EXPECT_TRUE(Modes().IsBot);
  EXPECT_EQ(Modes().CurrentMode, Type::Online);
  EXPECT_TRUE(GameServices::Realtime().IsConnected());
  EXPECT_TRUE(GameServices::Realtime().OfflineMode());
  EXPECT_EQ(PlayerData::_TempMatchWithBotCount, 1);
  ASSERT_FALSE(BotMessage::isEmpty) << "the bot is chosen when the match starts";
  const int botElo = BotMessage::botElo;
  EXPECT_NEAR(botElo, 1000, 200);
  ASSERT_EQ(emotions.size(), 1u) << "the bot's opening emotion";

  std::vector<std::string> shown{countdown->shown()};
  for (int i = 0; i < 20 && QuestionsSeen() == 0; ++i) {
    Frame();
    if (countdown->shown() != shown.back()) shown.push_back(countdown->shown());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"", "3", "2", "1", "GO!", ""}));
  ASSERT_EQ(QuestionsSeen(), 1u);
  EXPECT_FALSE(panel->activeSelf()) << "the countdown's panel is hidden at its end";
  EXPECT_EQ(Count(EventID::OnCountdownCompleted), 1u);
  EXPECT_EQ(Count(EventID::OnBotActivated), 1u);

  // The player wins odd questions at once; even questions are left to the bot, and when it is
  // wrong the player answers right after it.
  std::set<int> operations;
  int playerTurn = 1;
  while (Count(EventID::OnEndGame) == 0 && QuestionsSeen() < 40) {
    operations.insert(LastQuestion().operatorIndex);
    const size_t answeredBefore = Answered().size();
    const size_t updatesBefore = Count(EventID::OnResultUpdate);
    if (playerTurn % 2 == 1) {
      Answer(kLocal, true);
    } else {
      ASSERT_TRUE(FramesUntil([&] {
        return Answered().size() > answeredBefore || Count(EventID::OnResultUpdate) > updatesBefore;
      }));
      if (Answered().size() == answeredBefore) Answer(kLocal, true);
    }
    ++playerTurn;
    const size_t seen = QuestionsSeen();
    ASSERT_TRUE(
        FramesUntil([&] { return Count(EventID::OnEndGame) > 0 || QuestionsSeen() > seen; }));
  }
  ASSERT_EQ(Count(EventID::OnEndGame), 1u);
  EXPECT_GE(BotAnswers(), 1u);
  EXPECT_EQ(QuestionsSeen(), 10u) << "ten questions of the online mode";
  EXPECT_GE(PlayerData::_TempScoreLocalPlayer, 5);
  // Online matches draw among every operation of the age band, switched on or not.
  EXPECT_GT(operations.size(), 1u);

  const bool won = PlayerData::_TempScoreLocalPlayer > PlayerData::_TempScorePlayer2;
  const int delta = MatchRating::DeltaElo(1000, botElo, 0, 0, won);
  EXPECT_EQ(PlayerData::LoadElo(), 1000 + delta);
  EXPECT_EQ(PlayerData::_TempOpponentDeltaElo, -delta);
  EXPECT_EQ(BotMessage::botElo, botElo - delta);
  EXPECT_EQ(PlayerData::LoadTotalMatch(Type::Online, QType::Chronometer), 1);
  // Every question's emotion reached the screen's callback.
  EXPECT_EQ(emotions.size(), QuestionsSeen());
  // The player's online answers were recorded for the bot.
  EXPECT_GE(BotData::GetBotInfo(0, 0).count + BotData::GetBotInfo(1, 0).count +
                BotData::GetBotInfo(2, 0).count + BotData::GetBotInfo(3, 0).count,
            1.0f);
  Frame();
  EXPECT_EQ(PlayerData::CurrentScene, SceneEnums::SceneID::SceneGameOverOnline);
  EXPECT_NE(Engine().FindObject("ResultScreen"), nullptr);
}

TEST_F(OnlineMatchTest, EachBotMatchIsCountedOnceAndKeepsItsBot) {
  OpenScreen(QType::Boolean);
  Frame();
  EXPECT_EQ(PlayerData::_TempMatchWithBotCount, 1);
  const int level = BotMessage::botDifficultyIndex;
  const int elo = BotMessage::botElo;
  // A rematch: a new screen, the same bot.
  Engine().Destroy(&controller->gameObject());
  Frame();
  OpenScreen(QType::Boolean);
  Frame();
  EXPECT_EQ(PlayerData::_TempMatchWithBotCount, 2);
  EXPECT_EQ(BotMessage::botDifficultyIndex, level);
  EXPECT_EQ(BotMessage::botElo, elo);
}

// A bot match reached from the lobby runs on a connected offline client: the screen disconnects
// it and the disconnect made by the client itself reconnects it offline, outside any room.
TEST_F(OnlineMatchTest, ClientDisconnectInABotMatchReconnectsOffline) {
  auto& client = GameServices::Realtime();
  client.Settings().startInOfflineMode = true;
  ASSERT_TRUE(client.ConnectUsingSettings());
  client.Service();
  Modes().IsBot = true;
  OpenScreen(QType::Boolean);
  Frame();
  EXPECT_FALSE(client.IsConnected());
  client.Service();
  EXPECT_TRUE(client.IsConnected());
  EXPECT_TRUE(client.OfflineMode());
  EXPECT_FALSE(client.InRoom());
}

// Quitting the app during a duel gives it up. On a client that is online the room's copy of
// the end never comes back, so the quitter's defeat, match count and rating change are stored
// before the room is left; offline (against the bot) the local copy is not counted again.
class Quitting : public OnlineMatchTest, public testing::WithParamInterface<bool> {};

TEST_P(Quitting, StoresTheQuittersOwnDefeatOnce) {
  const bool bot = GetParam();
  GameServices::Realtime().SetOfflineMode(bot);
  Modes().IsBot = bot;
  OpenScreen(QType::Boolean, /*withModeController=*/false);
  Frame();
  if (!bot) Post(EventID::OnSentEloValue, EloMessage{1200, 40, 2});
  const int opponent = bot ? BotMessage::botElo : 1200;
  Engine().Quit();
  EXPECT_TRUE(controller->isEndGame);
  EXPECT_EQ(PlayerData::LoadDefeat(Type::Online, QType::Boolean), 1);
  EXPECT_EQ(PlayerData::LoadTotalMatch(Type::Online, QType::Boolean), 1);
  EXPECT_EQ(PlayerData::LoadElo(), 1000 + MatchRating::DeltaElo(1000, opponent, 0, 0, false));
}

INSTANTIATE_TEST_SUITE_P(OnlineAndBot, Quitting, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "AgainstTheBot" : "OnlineDuel");
                         });

// The opponent's rating belongs to one match: a stale one from the previous match is cleared,
// and a duel that ends before the opponent's rating came changes no rating.
TEST_F(OnlineMatchTest, RatingOnlyMovesAgainstTheOpponentOfThisMatch) {
  GameServices::Realtime().SetOfflineMode(false);
  for (const bool ratingCame : {false, true}) {
    SCOPED_TRACE(ratingCame ? "rating came" : "no rating came");
    PlayerData::AddThenSaveElo(1000 - PlayerData::LoadElo());
    const int matches = PlayerData::LoadTotalMatch(Type::Online, QType::Boolean);
    PlayerData::_TempOpponentElo = 1500;  // left from the previous match
    OpenScreen(QType::Boolean, /*withModeController=*/false);
    EXPECT_EQ(PlayerData::_TempOpponentElo, 0);
    Frame();
    if (ratingCame) Post(EventID::OnSentEloValue, EloMessage{1200, 40, 2});
    Post(EventID::OnEndGame, 2);  // the opponent gave up
    EXPECT_EQ(PlayerData::LoadVictory(Type::Online, QType::Boolean), ratingCame ? 2 : 1);
    const int expected = ratingCame ? MatchRating::DeltaElo(1000, 1200, matches, 0, true) : 0;
    EXPECT_EQ(PlayerData::_TempPlayerDeltaElo, expected);
    EXPECT_EQ(PlayerData::LoadElo(), 1000 + expected);
    Engine().Destroy(&controller->gameObject());
    Frame();
  }
}

// The bot is met when the match starts, so a bot match given up during the countdown is rated
// against that bot, not against a rating of 0.
TEST_F(OnlineMatchTest, BotMatchEndedBeforeItsFirstQuestionIsRatedAgainstItsBot) {
  OpenScreen(QType::Boolean);
  Frame();
  ASSERT_EQ(QuestionsSeen(), 0u);
  ASSERT_FALSE(BotMessage::isEmpty);
  const int botElo = BotMessage::botElo;
  ASSERT_GT(botElo, 500);
  Post(EventID::OnAbandon, LocalActor());
  EXPECT_EQ(PlayerData::LoadDefeat(Type::Online, QType::Boolean), 1);
  EXPECT_EQ(PlayerData::LoadElo(), 1000 + MatchRating::DeltaElo(1000, botElo, 0, 0, false));
}

// Against a person: the opponent leaving the room shows the opponent-gone popup and ends the
// match at once as a win by abandonment; this side's own lost connection shows the network
// error, never an opponent popup, and ends the match as this side's give-up. Against the bot
// neither happens.
TEST_F(OnlineMatchTest, OpponentLeavingAndALostConnectionEndTheMatchOnlyAgainstAPerson) {
  using hosted::realtime::DisconnectCause;
  int forever = 0, waiting = 0, network = 0;
  MatchModeSeams::Of(Engine()).showOpponentDisconnectedForeverPopUp = [&] { ++forever; };
  MatchModeSeams::Of(Engine()).showOpponentDisconnectedPopup = [&] { ++waiting; };
  MatchModeSeams::Of(Engine()).showNetworkDisconnectPopUp = [&] { ++network; };
  hosted::realtime::Player opponent;
  opponent.actorNumber = 2;
  hosted::realtime::Player self;
  self.actorNumber = LocalActor();
  for (const bool bot : {true, false}) {
    SCOPED_TRACE(bot ? "bot" : "person");
    // The opponent goes (the room also tells of this side's own actor, which is no leave).
    Modes().IsBot = bot;
    OpenScreen(QType::Boolean, /*withModeController=*/false);
    Frame();
    controller->OnPlayerLeftRoom(self);
    EXPECT_FALSE(controller->isEndGame);
    controller->OnPlayerLeftRoom(opponent);
    controller->OnPlayerLeftRoom(opponent);
    EXPECT_EQ(forever, bot ? 0 : 1);
    EXPECT_EQ(controller->isEndGame, !bot);
    if (!bot) {
      EXPECT_EQ(PlayerData::_TempAbandonActorNumber, 999);
      EXPECT_EQ(PlayerData::LoadVictory(Type::Online, QType::Boolean), 1);
    }
    Engine().Destroy(&controller->gameObject());
    Frame();

    // This side's connection goes: the room first says this client left it, then why.
    Modes().IsBot = bot;
    OpenScreen(QType::Boolean, /*withModeController=*/false);
    Frame();
    controller->OnLeftRoom();
    controller->OnDisconnected(DisconnectCause::ClientRequested);
    EXPECT_FALSE(controller->isEndGame) << "a disconnect the game asked for ends nothing";
    controller->OnDisconnected(DisconnectCause::ClientTimeout);
    EXPECT_EQ(network, bot ? 0 : 1);
    EXPECT_EQ(controller->isEndGame, !bot);
    if (!bot) {
      EXPECT_EQ(PlayerData::LoadDefeat(Type::Online, QType::Boolean), 1);
    }
    Engine().Destroy(&controller->gameObject());
    Frame();
  }
  EXPECT_EQ(waiting, 0);
}

// Leaving the app: back within the remote wait (10 s by default) the match resumes, later it
// is given up. The time away is taken from the monotonic clock, whatever the wall clock does.
struct HangInCase {
  const char* name;
  double monotonicAway;  // beyond the 1 s of frames while away
  double wallJump;
  bool givesUp;
};

class HangIn : public OnlineMatchTest, public testing::WithParamInterface<HangInCase> {};

TEST_P(HangIn, PausesThenResumesOrGivesUp) {
  const HangInCase& c = GetParam();
  OpenScreen(QType::Chronometer);
  Frame();
  PlayCountdown();
  const size_t questionsToBot = Count(EventID::OnBotActivated);
  const size_t answersBefore = Answered().size();
  const float clockBefore = controller->timeSinceEnterMatch;

  Engine().SetApplicationPaused(true);
  EXPECT_TRUE(PlayerData::_TempYouHangIn);
  // While away (frames still run: 1 s of them) nothing moves: the bot does not answer, the
  // match clock stands still.
  Frames(4);
  EXPECT_EQ(Answered().size(), answersBefore);
  EXPECT_FLOAT_EQ(controller->timeSinceEnterMatch, clockBefore);
  EXPECT_EQ(Count(EventID::OnBotActivated), questionsToBot);
  // Losing the focus alone is not leaving the app.
  Engine().SetApplicationFocused(false);
  Engine().SetApplicationFocused(true);
  EXPECT_TRUE(PlayerData::_TempYouHangIn);

  Clock().AdvanceMonotonic(c.monotonicAway);
  Clock().AdvanceUtc(c.wallJump);
  Engine().SetApplicationPaused(false);
  if (c.givesUp) {
    EXPECT_EQ(Count(EventID::OnAbandon), 1u);
    EXPECT_TRUE(controller->isEndGame);
    EXPECT_EQ(PlayerData::_TempAbandonActorNumber, LocalActor());
    EXPECT_EQ(PlayerData::LoadDefeat(Type::Online, QType::Chronometer), 1);
  } else {
    EXPECT_FALSE(PlayerData::_TempYouHangIn);
    EXPECT_EQ(Count(EventID::OnAbandon), 0u);
    EXPECT_FALSE(controller->isEndGame);
    ASSERT_TRUE(FramesUntil([&] { return Answered().size() > answersBefore; }, 60))
        << "the bot answers once resumed";
    EXPECT_GT(controller->timeSinceEnterMatch, clockBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Absences, HangIn,
                         testing::Values(HangInCase{"BackAtOnce", 0, 0, false},
                                         HangInCase{"BackAtExactlyTheWait", 9.0, 0, false},
                                         HangInCase{"ASecondTooLate", 10.0, 0, true},
                                         HangInCase{"WallClockJumpsAnHour", 1.0, 3600, false},
                                         HangInCase{"WallClockGoesBack", 11.0, -7200, true}),
                         [](const testing::TestParamInfo<HangInCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace matchtest

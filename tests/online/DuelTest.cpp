#include <gtest/gtest.h>

#include "DuelWorld.h"
#include "match/ModeControllerExtension.h"

namespace onlinetest {
namespace {

using S = SceneEnums::SceneID;
using Q = QuestionEnums::Type;
using M = ModeEnums::Type;

struct Outcome {
  float localScore = 0, rivalScore = 0;
  int delta = 0, opponentDelta = 0, elo = 0, opponentElo = 0;
  int victories = 0, defeats = 0, matches = 0;
  std::string title, rivalTitle, opponentName;
};

Outcome Read(BootedSide& side, Q type) {
  Outcome o;
  o.localScore = PlayerData::_TempScoreLocalPlayer;
  o.rivalScore = PlayerData::_TempScorePlayer2;
  o.delta = PlayerData::_TempPlayerDeltaElo;
  o.opponentDelta = PlayerData::_TempOpponentDeltaElo;
  o.elo = PlayerData::LoadElo();
  o.opponentElo = PlayerData::_TempOpponentElo;
  o.victories = PlayerData::LoadVictory(M::Online, type);
  o.defeats = PlayerData::LoadDefeat(M::Online, type);
  o.matches = PlayerData::LoadTotalMatch(M::Online, type);
  if (GameOverDialogOnline* dialog = side.Result()) {
    o.title = HudText::Get(dialog->localGameOverTitle);
    o.rivalTitle = HudText::Get(dialog->rivalGameOverTitle);
    o.opponentName = HudText::Get(dialog->opponentPlayerName);
  }
  return o;
}

// A whole random duel from the search to both result screens: Alice answers right, Bob wrong,
// both through their own answer buttons. Each side ends with its own statistics and rating and
// shows the other's name and rating change; the ratings sent at the start reached both sides
// although the joiner was still loading its screen when the master sent its own.
TEST_F(Duel, ARandomDuelFromSearchToResult) {
  Meet(Q::Chronometer);
  a.Run([] { EXPECT_TRUE(GameServices::Realtime().IsMasterClient()); });
  int target = 0;
  a.Run([&] { target = ModeControllerExtension::GetNumberOfQuestion(nullptr); });
  ASSERT_GT(target, 0);
  const bool ended = RunUntil(
      [](BootedSide& s) {
        s.Answer(true);
        return s.On(S::SceneGameOverOnline);
      },
      [](BootedSide& s) {
        s.Answer(false);
        return s.On(S::SceneGameOverOnline);
      },
      120);
  ASSERT_TRUE(ended);
  Run(0.5);
  Outcome alices, bobs;
  a.Run([&] { alices = Read(*alice, Q::Chronometer); });
  b.Run([&] { bobs = Read(*bob, Q::Chronometer); });

  EXPECT_EQ(alices.localScore, static_cast<float>(target));
  EXPECT_EQ(alices.rivalScore, 0.0f);
  EXPECT_EQ(bobs.localScore, 0.0f);
  EXPECT_EQ(bobs.rivalScore, static_cast<float>(target));
  EXPECT_EQ(alices.opponentElo, 900);
  EXPECT_EQ(bobs.opponentElo, 1200);
  EXPECT_EQ(alices.victories, 1);
  EXPECT_EQ(alices.defeats, 0);
  EXPECT_EQ(bobs.victories, 0);
  EXPECT_EQ(bobs.defeats, 1);
  EXPECT_EQ(alices.matches, 1);
  EXPECT_EQ(bobs.matches, 1);
  EXPECT_GT(alices.delta, 0);
  EXPECT_LT(bobs.delta, 0);
  EXPECT_EQ(alices.elo, 1200 + alices.delta);
  EXPECT_EQ(bobs.elo, 900 + bobs.delta);
  EXPECT_EQ(alices.opponentDelta, bobs.delta);
  EXPECT_EQ(bobs.opponentDelta, alices.delta);
  EXPECT_EQ(alices.title, "Victory");
  EXPECT_EQ(alices.rivalTitle, "Defeat");
  EXPECT_EQ(bobs.title, "Defeat");
  EXPECT_EQ(alices.opponentName, "Bob");
  EXPECT_EQ(bobs.opponentName, "Alice");
}

}  // namespace
}  // namespace onlinetest

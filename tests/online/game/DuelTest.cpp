#include <gtest/gtest.h>

#include "DuelWorld.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Button.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/InMatchPopups.h"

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

class DuelRematch : public Duel {
 protected:
  void PlayFirstMatch() {
    Meet(Q::Boolean);
    ASSERT_TRUE(RunUntil(
        [](BootedSide& s) {
          s.Answer(true);
          return s.On(S::SceneGameOverOnline);
        },
        [](BootedSide& s) {
          s.Answer(false);
          return s.On(S::SceneGameOverOnline);
        },
        120));
    Run(0.5);
  }
  static RevengeButton* Revenge(BootedSide& s) {
    GameOverDialogOnline* dialog = s.Result();
    return dialog && dialog->revengeButton ? dialog->revengeButton->GetComponent<RevengeButton>()
                                           : nullptr;
  }
  static std::string Caption(BootedSide& s) {
    RevengeButton* button = Revenge(s);
    return button ? HudText::Get(button->revengeTitle) : std::string();
  }
};

// Both accept: each side counts both acceptances once, whatever else arrives, and both play
// the match screen again, the follower brought along by the master.
TEST_F(DuelRematch, AgreedByBothStartsTheNextMatch) {
  PlayFirstMatch();
  a.Run([&] {
    RevengeButton* button = Revenge(*alice);
    ASSERT_TRUE(button);
    button->Interact();
    EXPECT_FALSE(button->IsInteractable());  // locked on the tap
    // An actor who is not in the room, and the bot outside a bot match, count for nothing.
    EventDispatcher::Instance().PostEvent(EventID::OnAcceptReplay, nullptr, std::any(77));
    EventDispatcher::Instance().PostEvent(EventID::OnAcceptReplay, nullptr, std::any(999));
  });
  Run(0.5);
  a.Run([&] {
    EXPECT_EQ(alice->Result()->acceptCount, 1);
    EXPECT_EQ(Caption(*alice), "Waiting...");
  });
  b.Run([&] {
    EXPECT_EQ(bob->Result()->acceptCount, 1);
    EXPECT_EQ(Caption(*bob), "Accept");
    EXPECT_TRUE(Revenge(*bob)->IsInteractable());
    Revenge(*bob)->Interact();
  });
  ASSERT_TRUE(BothOn(S::SceneOnlineTrueFalse, 5));
  std::uint64_t loads = 0;
  int aliceElo = 0;
  b.Run([&] { loads = bob->Engine().Scenes().loadCount(); });
  a.Run([&] { aliceElo = PlayerData::LoadElo(); });
  Run(6);  // the countdown of the new match
  b.Run([&] {
    EXPECT_EQ(bob->Engine().Scenes().loadCount(), loads);  // loaded once, not twice
    EXPECT_EQ(PlayerData::_TempOpponentElo, aliceElo);
    EXPECT_EQ(PlayerData::_TempQuestionIndex, 1);
  });
  a.Run([&] { EXPECT_EQ(PlayerData::_TempQuestionIndex, 1); });
}

// The rematch is agreed, then the other player's game goes mid-match: closed the usual way (its
// quit step ends the match first) the result simply says so; gone without a word (a crash, a
// killed process) the opponent-gone popup tells it over the result and closes by a tap on its
// OK, by Escape or by Return, for good. Either way the result then leads on to the lobby:
// nothing is left that the player cannot close.
TEST_F(DuelRematch, AfterTheOpponentsGameGoesEveryPopupAndScreenHasAWayBack) {
  struct Case {
    const char* name;
    bool quitStep;    // the closing game ran its quit step
    const char* way;  // how the popup is closed: "tap" on its OK, or a key
  };
  for (const Case& c :
       {Case{"closed", true, ""}, Case{"gone, tap", false, "tap"},
        Case{"gone, Escape", false, "Escape"}, Case{"gone, Return", false, "Return"}}) {
    SCOPED_TRACE(c.name);
    PlayFirstMatch();
    a.Run([&] { Revenge(*alice)->Interact(); });
    Run(0.5);
    b.Run([&] { Revenge(*bob)->Interact(); });
    ASSERT_TRUE(BothOn(S::SceneOnlineTrueFalse, 5));
    Run(5);
    b.Run([&] {
      if (c.quitStep) bob->Engine().Quit();
      bob.reset();
    });
    ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.On(S::SceneGameOverOnline); },
                         [](BootedSide&) { return true; }, 3));
    Run(0.5);
    a.Run([&] {
      engine::TestDriver driver(alice->Engine(), BootedSide::kFrame);
      EXPECT_EQ(alice->PopupShown(OpponentDisconnectedForeverPopup::kName), !c.quitStep);
      if (std::string(c.way) == "tap") {
        ASSERT_TRUE(driver.Click("OpponentDisconnectedForever/Card/ConfirmButton"));
      } else if (*c.way) {
        driver.PressKey(c.way);
      }
      driver.StepSeconds(1);
      EXPECT_FALSE(alice->PopupShown(OpponentDisconnectedForeverPopup::kName)) << c.name;
      driver.StepSeconds(3);
      EXPECT_FALSE(alice->PopupShown(OpponentDisconnectedForeverPopup::kName))
          << c.name << ": for good";
      EXPECT_TRUE(alice->On(S::SceneGameOverOnline));
      EXPECT_EQ(HudText::Get(alice->Result()->localGameOverTitle), "Victory");
      const auto retry = driver.Click("RetryButton");
      ASSERT_TRUE(retry) << c.name << ": " << retry.message;
      driver.StepFrames(3);
      EXPECT_TRUE(alice->On(S::SceneOnlineSelect)) << c.name;
    });
    // A new opponent for the next case.
    b.Run([&] { bob = std::make_unique<BootedSide>(world, 202, "Bob", 900); });
    Run(0.5);
  }
}

// One accepts, the other leaves for the lobby: the waiting side's button turns to "has left"
// and no match starts.
TEST_F(DuelRematch, RefusedByOneLeavesTheOtherAlone) {
  PlayFirstMatch();
  a.Run([&] { Revenge(*alice)->Interact(); });
  Run(0.5);
  b.Run([&] {
    auto* retry = bob->Result()->gameObject().GetComponentInChildren<RetryButton>();
    ASSERT_TRUE(retry);
    retry->Interact();
  });
  Run(2);
  a.Run([&] {
    EXPECT_TRUE(alice->On(S::SceneGameOverOnline));
    EXPECT_TRUE(Revenge(*alice)->HasLeft());
    EXPECT_EQ(Caption(*alice), "Has left");
  });
  b.Run([&] { EXPECT_TRUE(bob->On(S::SceneOnlineSelect)); });
  Run(5);
  a.Run([&] { EXPECT_TRUE(alice->On(S::SceneGameOverOnline)); });
}

// The master leaves in the middle of the match: the other side's match ends at once, with no
// question after the leave, as a win by abandonment whatever the scores; the opponent-gone
// popup tells why and its OK closes it over the result.
TEST_F(Duel, TheOpponentLeavingMidMatchLeavesTheWinner) {
  Meet(Q::Boolean);
  ASSERT_TRUE(
      RunUntil([](BootedSide& s) { return s.Answer(true); }, [](BootedSide&) { return true; }, 10));
  Run(1.5);
  b.Run([&] { bob->Side().posts.clear(); });
  a.Run([] { GameServices::Realtime().Disconnect(); });
  Run(1);
  b.Run([&] {
    EXPECT_TRUE(bob->On(S::SceneGameOverOnline));
    EXPECT_TRUE(bob->Side().PostsOf(EventID::OnCreateQuestion).empty());
    EXPECT_TRUE(bob->PopupShown(OpponentDisconnectedForeverPopup::kName));
    auto* popup = bob->Engine().FindObjectOfType<OpponentDisconnectedForeverPopup>();
    ASSERT_TRUE(popup && popup->confirmButton);
    popup->confirmButton->onClick.Emit();
  });
  Run(0.5);
  b.Run([&] {
    EXPECT_FALSE(bob->PopupShown(OpponentDisconnectedForeverPopup::kName));
    GameOverDialogOnline* dialog = bob->Result();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(HudText::Get(dialog->localGameOverTitle), "Victory");
    EXPECT_TRUE(dialog->opponentAbandonDesc->gameObject().activeSelf());
    EXPECT_EQ(PlayerData::LoadVictory(M::Online, Q::Boolean), 1);
    EXPECT_LT(PlayerData::_TempScoreLocalPlayer, PlayerData::_TempScorePlayer2);
  });
}

// Hang-in: one side leaves the app for a while; the other pauses and waits with its popup, and
// both go on when the first comes back in time.
TEST_F(Duel, HangingInPausesTheOtherSideUntilTheReturn) {
  Meet(Q::Boolean);
  Run(5);  // into the first question
  a.Run([&] { alice->Engine().SetApplicationPaused(true); });
  Run(1);
  b.Run([&] {
    EXPECT_TRUE(PlayerData::_TempIsOpponentHangIn);
    EXPECT_TRUE(bob->PopupShown(OpponentDisconnectedPopup::kName));
  });
  float timerWhileAway = 0;
  b.Run([&] { timerWhileAway = PlayerData::_TempTimer; });
  Run(2);
  b.Run([&] { EXPECT_EQ(PlayerData::_TempTimer, timerWhileAway); });
  a.Run([&] { alice->Engine().SetApplicationPaused(false); });
  Run(1);
  b.Run([&] {
    EXPECT_FALSE(PlayerData::_TempIsOpponentHangIn);
    EXPECT_FALSE(bob->PopupShown(OpponentDisconnectedPopup::kName));
  });
  Run(1);
  b.Run([&] { EXPECT_LT(PlayerData::_TempTimer, timerWhileAway); });
  a.Run([&] { EXPECT_FALSE(PlayerData::_TempYouHangIn); });
}

// Nobody else searches: after 10 seconds the bot takes over, the match is played against it to
// its end, and the result counts one bot match.
TEST_F(Duel, ALonePlayerGetsTheBotAfterTenSeconds) {
  a.Run([&] { alice->Search(Q::Boolean); });
  Run(9.5);
  a.Run([&] { EXPECT_FALSE(alice->On(S::SceneOnlineTrueFalse)); });
  ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.On(S::SceneOnlineTrueFalse); },
                       [](BootedSide&) { return true; }, 5));
  a.Run([&] {
    EXPECT_TRUE(ModeController::Instance().IsBot);
    EXPECT_FALSE(PlayerData::_TempOpponentName.empty());
  });
  ASSERT_TRUE(RunUntil(
      [](BootedSide& s) {
        s.Answer(true);
        return s.On(S::SceneGameOverOnline);
      },
      [](BootedSide&) { return true; }, 240));
  Run(0.5);
  a.Run([&] {
    EXPECT_EQ(PlayerData::_TempMatchWithBotCount, 1);
    EXPECT_EQ(PlayerData::LoadTotalMatch(M::Online, Q::Boolean), 1);
    EXPECT_NE(alice->Result(), nullptr);
  });
  b.Run([&] { EXPECT_TRUE(bob->On(S::SceneStartMenu)); });
}

// Nobody answers: the question times out and is completed once on each side, by the master's
// completion alone, and each side counts one question.
TEST_F(Duel, ATimedOutQuestionCompletesOnceOnBothSides) {
  Meet(Q::Boolean);
  float questionTime = 0;
  a.Run([&] { questionTime = ModeControllerExtension::GetTime(nullptr); });
  ASSERT_GT(questionTime, 0);
  a.Run([&] { alice->Side().posts.clear(); });
  b.Run([&] { bob->Side().posts.clear(); });
  Run(4.5 + questionTime + 0.5);  // the countdown, the whole question, a little more
  for (SideThread* side : {&a, &b}) {
    BootedSide* game = side == &a ? alice.get() : bob.get();
    side->Run([&] {
      EXPECT_EQ(game->Side().PostsOf(EventID::OnTimeUp).size(), 1u);
      const auto completions = game->Side().PostsOf(EventID::OnCompleteQuestion);
      ASSERT_EQ(completions.size(), 1u);
      EXPECT_EQ(std::any_cast<AnswerMessage>(completions[0].payload), AnswerMessage{});
      EXPECT_EQ(PlayerData::LoadQuestionCount(M::Online, Q::Boolean), 1);
    });
  }
}

// The opponent's wrong first pick shows at once on the matching mirrored button while the
// player's own buttons stay usable; the deciding pick shows too.
TEST_F(Duel, TheOpponentsPicksShowOnTheMirroredButtons) {
  Meet(Q::Chronometer);
  ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.Hud() && !s.Hud()->ListResultView.empty(); },
                       [](BootedSide& s) { return s.Answer(false); }, 10));
  Run(0.3);
  int bobsPick = 0;
  b.Run([&] {
    for (const auto& ref : bob->Hud()->ListResultView) {
      if (ref && ref->isChangedColor) bobsPick = ref->Result();
    }
  });
  a.Run([&] {
    OnlineUI* hud = alice->Hud();
    int coloured = 0;
    for (const auto& ref : hud->ListResultViewClone) {
      if (!ref) continue;
      EXPECT_FALSE(ref->IsInteractable());
      if (ref->isChangedColor) {
        ++coloured;
        EXPECT_EQ(ref->Result(), bobsPick);
        EXPECT_FALSE(ref->IsCorrect);
      }
    }
    EXPECT_EQ(coloured, 1);
    for (const auto& ref : hud->ListResultView) EXPECT_TRUE(ref && ref->IsInteractable());
    EXPECT_TRUE(alice->Answer(true));
  });
  Run(0.3);
  b.Run([&] {
    int right = 0;
    for (const auto& ref : bob->Hud()->ListResultViewClone) {
      if (ref && ref->isChangedColor && ref->IsCorrect) ++right;
    }
    EXPECT_EQ(right, 1);
  });
}

// Emotion taps less than 2 seconds apart send one emotion; taps further apart send one each,
// and each shows as a bubble on the opponent's side.
TEST_F(Duel, EmotionTapsAreSpacedByTwoSeconds) {
  Meet(Q::Boolean);
  auto tapFear = [&] { a.Run([&] { alice->Hud()->FearButton->onClick.Emit(); }); };
  auto bubbles = [&] {
    size_t n = 0;
    b.Run([&] { n = bob->Hud()->SpawnOpponentEmotionPlace->children().size(); });
    return n;
  };
  tapFear();
  Run(1.5);
  tapFear();
  Run(0.3);
  EXPECT_EQ(bubbles(), 1u);
  Run(1.0);  // 2.8 s after the first tap
  tapFear();
  Run(0.3);
  EXPECT_EQ(bubbles(), 2u);
}

// A connection lost while searching, without the game asking: the network-error popup, and no
// bot match afterwards.
TEST_F(Duel, ALostConnectionWhileSearchingShowsTheNetworkError) {
  a.Run([&] { alice->Search(Q::Boolean); });
  Run(2);
  world.host->Shutdown();
  Run(15);
  a.Run([&] {
    EXPECT_TRUE(alice->PopupShown(NetworkErrorPopup::kName));
    EXPECT_FALSE(alice->On(S::SceneOnlineTrueFalse));
    EXPECT_FALSE(ModeController::Instance().IsBot);
  });
}

// After a bot match the player asks first: the bot's own question is called off and the bot
// answers 2 to 6 seconds later, either starting the rematch or leaving the button locked.
TEST_F(Duel, TheBotAnswersARematchRequestWithinSixSeconds) {
  a.Run([&] { alice->Search(Q::Boolean); });
  ASSERT_TRUE(RunUntil([](BootedSide& s) { return s.On(S::SceneOnlineTrueFalse); },
                       [](BootedSide&) { return true; }, 15));
  ASSERT_TRUE(RunUntil(
      [](BootedSide& s) {
        s.Answer(true);
        return s.On(S::SceneGameOverOnline);
      },
      [](BootedSide&) { return true; }, 240));
  Run(0.2);
  a.Run([&] {
    GameOverDialogOnline* dialog = alice->Result();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(alice->Engine().Scheduler().Count(GameOverDialogOnline::ASK_COROUTINE_TAG), 1);
    dialog->revengeButton->GetComponent<RevengeButton>()->Interact();
    EXPECT_EQ(alice->Engine().Scheduler().Count(GameOverDialogOnline::ASK_COROUTINE_TAG), 0);
    EXPECT_EQ(dialog->acceptCount, 1);
  });
  Run(1.9);
  a.Run([&] { EXPECT_TRUE(alice->On(S::SceneGameOverOnline)); });
  Run(4.3);
  a.Run([&] {
    GameOverDialogOnline* dialog = alice->Result();
    const bool rematch = alice->On(S::SceneOnlineTrueFalse);
    const bool refused = dialog && dialog->revengeButton->GetComponent<RevengeButton>()->HasLeft();
    EXPECT_TRUE(rematch || refused);
  });
}

}  // namespace
}  // namespace onlinetest

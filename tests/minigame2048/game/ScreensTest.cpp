/*
 * Plays the 2048 screens through their own buttons and keys: a whole game from the start menu to
 * the result and back, the offer to undo a move for an advert, and the carousel preview of a saved
 * board. The advert tests replace showRewardedAd in the engine's Minigame2048AdSeams and so decide
 * what the player's advert led to. They then read the popup, the isPlaying flag, the undo count
 * and the toast, which together show whether the offer was honoured.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameServices.h"
#include "core/ToastUI.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/popup/Popups.h"
#include "engine/script/TestDriver.h"
#include "menus/UIController.h"
#include "minigame2048/AdDemand2048.h"
#include "minigame2048/BannerUI_2048Minigame.h"
#include "tests/minigame2048/game/Minigame2048Fixture.h"

namespace {

using namespace minigametest;
using Result = Minigame2048AdSeams::RewardedResult;

class ScreensTest : public Minigame2048Test {
 protected:
  // Gives an empty string both when there is no toast and when its text is empty, so a test that
  // expects "" accepts either.
  std::string ToastText() {
    ToastUI* toast = ToastUI::Instance();
    return toast && toast->GetText() ? toast->GetText()->text : "";
  }
  // The 2048 screen after one move, with the undo offer open.
  void OfferAfterOneMove() {
    // Left slides the 4, the 8 and the 16 without joining any tiles. The board changes, so exactly
    // one undo step is recorded, which is the count the tests start from.
    SaveBoard({{2, E, E, 4}, {E, 8, E, E}, {E, E, 16, E}, {32, E, E, E}});
    Open();
    Key("Left");
    ASSERT_EQ(Board()->gridController->UndoCount(), 1);
    UIController::Instance()->ShowRewardAd2048Popup();
    Step();
    ASSERT_TRUE(PopupVisible(AdDemand2048::kPopupName));
  }
};

TEST_F(ScreensTest, TheTrainingSelectEntryLeadsToABoardPlayedToItsEnd) {
  PlayerData::SaveDifficulty(0);  // 3 x 3: a game ends in a few dozen moves
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  engine::TestDriver driver(Engine());
  ASSERT_TRUE(driver.StepUntilActive("StartMenu/ModeButtonTraining", 10));
  ASSERT_TRUE(driver.Click("StartMenu/ModeButtonTraining"));
  ASSERT_TRUE(driver.StepUntilActive("TrainingSelect/StartButton", 5));
  driver.PressKey("Right");
  driver.PressKey("Right");
  driver.StepSeconds(1);
  ASSERT_TRUE(driver.Click("TrainingSelect/StartButton"));
  driver.StepSeconds(0.5);
  ASSERT_EQ(ActiveScene(), "SceneTrainingMinigame2048");
  ASSERT_NE(Board(), nullptr);

  // Keys round the four directions until the board is lost; a win popup is tapped away.
  const char* keys[] = {"Up", "Right", "Down", "Left", "W", "D", "S", "A"};
  std::string lastScore;
  // The loop normally ends when the scene changes; the limit of 3000 turns only stops a game that
  // never gets lost. A turn spent on the win popup counts too.
  for (int turn = 0; turn < 3000 && ActiveScene() == "SceneTrainingMinigame2048"; ++turn) {
    if (driver.IsActive("PopupWin")) {
      driver.StepSeconds(1.1);
      driver.TapAt(*driver.CentreOf("PopupWin"));
      continue;
    }
    // Eight keys cover four directions twice, arrows first and letters after: turn 0 presses Up
    // and turn 4 presses W.
    driver.PressKey(keys[turn % 8]);
    // The key press may already have brought up the result scene, which has no score panel to rely
    // on. The last score read on the board is kept and compared with the result later.
    if (ActiveScene() == "SceneTrainingMinigame2048") {
      lastScore = *driver.ReadText("ScorePanel/Score");
    }
    driver.StepFrames(2);
  }
  ASSERT_EQ(ActiveScene(), "SceneGameOverMinigame2048");
  // The lost game leaves no saved board behind; otherwise Retry could bring the finished board
  // back.
  EXPECT_EQ(PlayerData::LoadState2048(), "");
  driver.StepSeconds(0.5);
  EXPECT_EQ(Text("Score"), lastScore);
  EXPECT_EQ(std::to_string(PlayerData::_TempScore2048), lastScore);
  EXPECT_TRUE(driver.IsActive("HighScore"));  // the first game's score is the first best
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore2048(), static_cast<float>(PlayerData::_TempScore2048));

  // Retry opens a new game.
  ASSERT_TRUE(driver.Click("RetryButton"));
  driver.StepSeconds(0.5);
  EXPECT_EQ(ActiveScene(), "SceneTrainingMinigame2048");
  EXPECT_TRUE(PlayerData::_TempIsReplay);
  ASSERT_NE(Board(), nullptr);
  EXPECT_EQ(Board()->gridController->GetScore(), 0);
}

TEST_F(ScreensTest, TheResultMarksANewBestWithItsSoundOnlyAfterOne) {
  for (const bool best : {true, false}) {
    SCOPED_TRACE(best);
    PlayerData::_TempScore2048 = 1096;
    PlayerData::_TempIsBestScore2048 = best;
    // Made anew in each pass and before the load, so that it counts only the sounds of this result
    // screen and the second pass does not see the first one's record sound.
    engine::LogCapture log;
    Load(SceneEnums::SceneID::SceneGameOverMinigame2048);
    Seconds(0.5);
    EXPECT_EQ(Text("Score"), "1096");
    EXPECT_EQ(Active("HighScore"), best);
    EXPECT_EQ(log.Count("Play sound NewRecord"), best ? 1u : 0u);
    if (best) {
      EXPECT_EQ(Text("Text"), "New best score!");
    }
  }
}

TEST_F(ScreensTest, TheUndoOfferPausesTheBoardUntilItCloses) {
  OfferAfterOneMove();
  EXPECT_FALSE(Flow()->isPlaying);
  Key("Right");  // the board hears no move while the offer is open
  EXPECT_EQ(Board()->gridController->UndoCount(), 1);
  // Closes the offer directly, with neither of its buttons, so the board has to resume from the
  // closing itself.
  engine::Popups::Of(Engine()).Hide(AdDemand2048::kPopupName, true);
  Step();
  EXPECT_TRUE(Flow()->isPlaying);
}

TEST_F(ScreensTest, AnAdvertThatEndsWithoutItsRewardLeavesTheOfferOpen) {
  const struct {
    const char* name;
    bool installed;
    Result result;
    bool toast;
  } cases[] = {
      {"no advert layer", false, Result::NotReady, true},
      {"skipped", true, Result::Skipped, false},
      // The advertising layer tells the player itself that no advert is loaded.
      {"not ready", true, Result::NotReady, false},
      {"no internet", true, Result::NoInternet, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts with empty seams. Without this, the call installed by an earlier case
    // would stay in place.
    Minigame2048AdSeams::Of(Engine()) = {};
    if (c.installed) {
      Minigame2048AdSeams::Of(Engine()).showRewardedAd = [&c](const std::string& reason,
                                                              auto done) {
        EXPECT_EQ(reason, "TrainingMinigame2048");  // the screen's analytics name
        done(c.result);
      };
    }
    OfferAfterOneMove();
    // The toast keeps its last text, and the first case leaves a message in it. Clearing it before
    // the tap makes the check below speak for this case alone.
    if (ToastUI* toast = ToastUI::Instance(); toast && toast->GetText())
      toast->GetText()->text.clear();
    Tap("WatchAdButton");
    EXPECT_TRUE(PopupVisible(AdDemand2048::kPopupName));
    EXPECT_FALSE(Flow()->isPlaying);
    EXPECT_EQ(Board()->gridController->UndoCount(), 1);
    EXPECT_EQ(ToastText(), c.toast ? "The video is not ready yet. Please try again later." : "");
    // The next case opens the offer again on a new board, so this one must be gone first.
    engine::Popups::Of(Engine()).Hide(AdDemand2048::kPopupName, true);
    Step();
  }
}

TEST_F(ScreensTest, ACompletedAdvertClosesTheOfferAndTakesBackExactlyOneMove) {
  // Holds the advert's answer back so that the test chooses when it arrives, and can send it a
  // second time after the offer has closed.
  std::function<void(Result)> pending;
  Minigame2048AdSeams::Of(Engine()).showRewardedAd = [&](const std::string&, auto done) {
    pending = std::move(done);
  };
  OfferAfterOneMove();
  Tap("WatchAdButton");
  ASSERT_TRUE(pending);
  pending(Result::Completed);
  Step();
  EXPECT_FALSE(PopupVisible(AdDemand2048::kPopupName));
  EXPECT_TRUE(Flow()->isPlaying);
  EXPECT_EQ(Board()->gridController->UndoCount(), 0);
  // An answer that comes after the offer closed takes nothing back.
  Key("Down");
  Key("Up");
  // Down and Up each move tiles and add one step. If the late answer were still obeyed, the count
  // would drop to 1.
  ASSERT_EQ(Board()->gridController->UndoCount(), 2);
  pending(Result::Completed);
  Step();
  EXPECT_EQ(Board()->gridController->UndoCount(), 2);
}

TEST_F(ScreensTest, WithoutAConnectionTheWatchButtonAsksForNoAdvert) {
  int asked = 0;
  Minigame2048AdSeams::Of(Engine()).showRewardedAd = [&](const std::string&, auto) { ++asked; };
  // The connection is cut before the offer opens and restored at the end. The installed call only
  // counts, so asked staying at 0 shows that the button stopped before reaching the advert layer.
  GameServices::Device().network->SetReachable(false);
  OfferAfterOneMove();
  Tap("WatchAdButton");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ToastText(), "The video is not ready yet. Please try again later.");
  EXPECT_TRUE(PopupVisible(AdDemand2048::kPopupName));
  GameServices::Device().network->SetReachable(true);
}

TEST_F(ScreensTest, RefusingTheOfferEndsTheGameOnTheResultScreen) {
  OfferAfterOneMove();
  Tap("SkipButton");
  Seconds(0.3);
  EXPECT_FALSE(PopupVisible(AdDemand2048::kPopupName));
  EXPECT_EQ(ActiveScene(), "SceneGameOverMinigame2048");
}

TEST_F(ScreensTest, TheCarouselPreviewShowsTheSavedBoardOfTheStoredDifficulty) {
  // Difficulty 1 is the board with four cells a side, the same size as the one saved below.
  PlayerData::SaveDifficulty(1);
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Engine().Scenes().LoadScene(SceneEnums::GetSceneString(SceneEnums::SceneID::SceneTrainingSelect));
  Seconds(0.5);
  auto* banner = Engine().FindObjectOfType<BannerUI_2048Minigame>();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->grid.get(), nullptr);  // nothing saved: the default picture

  const Cells saved{{2, E, E, 4}, {E, 8, E, E}, {E, E, 16, E}, {32, E, E, 2048}};
  PlayerData::SaveState2048(StateOf(saved, 64));
  // The banner was built while nothing was saved, so it has to be told to read the stored state
  // again.
  banner->LoadBanner();
  Seconds(0.5);
  ASSERT_NE(banner->grid.get(), nullptr);
  auto* preview = banner->grid->GetComponentInChildren<Grid_2048Minigame>();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->THIS_IS_BANNER);
  EXPECT_EQ(preview->gridController->GetGrid(), saved);
  // The preview only displays a board: with no game controller attached, there is no game behind
  // it to play.
  EXPECT_EQ(preview->gamecontroller.get(), nullptr);

  // Another difficulty has no saved board; an unreadable one shows the default picture too.
  engine::TestDriver driver(Engine());
  const auto click = driver.Click("TrainingSelect/Difficulty/PrevDifficulty");
  ASSERT_TRUE(click) << click.message;
  // The click changes the stored difficulty some frames later, so the test waits for the new value
  // before looking at the banner.
  ASSERT_TRUE(StepUntil([] { return PlayerData::LoadDifficulty() != 1; }, 3));
  Step();
  EXPECT_EQ(banner->grid.get(), nullptr);
  // The last number is the side, here 3. Such a board needs nine cells, a score and the side, 11
  // numbers in all, and only three are given.
  PlayerData::SaveState2048("{\"stateString\":[1,2,3]}");
  banner->LoadBanner();
  Seconds(0.2);
  EXPECT_EQ(banner->grid.get(), nullptr);
}

}  // namespace

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "minigame2048/SwipeGesture_2048Minigame.h"
#include "tests/minigame2048/game/Minigame2048Fixture.h"

namespace {

using namespace minigametest;
using Board = GridController_2048Minigame;
using engine::Vec2;

class BoardViewTest : public Minigame2048Test {};

// A 4 x 4 board on which every direction moves something.
const Cells kOpenBoard{{2, E, E, 4}, {E, 8, E, E}, {E, E, 16, E}, {32, E, E, E}};

constexpr engine::PointF kCentre{360, 620};

TEST_F(BoardViewTest, TheScreenOpensOnTheSavedBoard) {
  SaveBoard(kOpenBoard, 120);
  PlayerData::SaveBestScore2048(500);
  Open();
  ASSERT_NE(Board(), nullptr);
  EXPECT_FALSE(Board()->THIS_IS_BANNER);
  EXPECT_EQ(Board()->row, 4);
  EXPECT_EQ(BoardCells(), kOpenBoard);
  EXPECT_FALSE(Board()->CheckCanUndo());
  ExpectDisplayMatchesBoard();
  EXPECT_EQ(Text("Score"), "120");
  EXPECT_EQ(Text("BestScore"), "500");
  EXPECT_EQ(Text("Hint"), "Join the numbers and get to the 2048 tile!");
  EXPECT_FALSE(Flow()->isWin);
  EXPECT_TRUE(Flow()->isPlaying);
}

TEST_F(BoardViewTest, AnUnreadableSavedBoardStartsANewGameOfTwoTiles) {
  for (const char* saved : {"", "{\"stateString\":[2,-1,-1,-1,4,-1,-1,-1,-1,0,3]}", "{"}) {
    SCOPED_TRACE(saved);
    PlayerData::SaveDifficulty(1);  // 4 x 4, so the 3 x 3 record does not fit
    PlayerData::SaveState2048(saved);
    PlayerData::_TempIsBestScore2048 = true;
    Open();
    int tiles = 0;
    for (const auto& line : BoardCells()) {
      for (int v : line) {
        tiles += v != E;
        EXPECT_TRUE(v == E || v == 2 || v == 4);
      }
    }
    EXPECT_EQ(tiles, 2);
    EXPECT_EQ(Board()->gridController->GetScore(), 0);
    EXPECT_FALSE(PlayerData::_TempIsBestScore2048);  // the new game cleared the hand-over
    Settle();
    ExpectDisplayMatchesBoard();
    // The new board is not saved before its first move.
    EXPECT_EQ(PlayerData::LoadState2048(), saved);
  }
}

TEST_F(BoardViewTest, ASavedBoardHoldingTheGoalCountsAsWonWithoutAPopup) {
  SaveBoard({{128, E, E}, {E, 2, E}, {E, E, E}});
  Open();
  EXPECT_TRUE(Flow()->isWin);
  ASSERT_TRUE(Flow()->isPlaying);
  Key("Right");
  EXPECT_FALSE(Active("PopupWin"));
  EXPECT_TRUE(Flow()->isPlaying);
  // Play on the won board is saved and comes back as it was.
  const std::string saved = PlayerData::LoadState2048();
  EXPECT_EQ(saved, Board()->gridController->GetStringState());
  Open();
  EXPECT_EQ(Board()->gridController->GetStringState(), saved);
}

TEST_F(BoardViewTest, DirectionsSnapToTheNearestAxisWithHalvesToEven) {
  const struct {
    Vec2 drag;
    Vec2 move;
  } cases[] = {
      {{1, 0}, Board::kRight},    {{0, 1}, Board::kUp},    {{-1, 0}, Board::kLeft},
      {{0, -1}, Board::kDown},    {{1, 1}, Board::kRight},  // 45: 0.5 rounds to 0
      {{-1, 1}, Board::kLeft},                              // 135: 1.5 rounds to 2
      {{-1, -1}, Board::kLeft},                             // 225: 2.5 rounds to 2
      {{1, -1}, Board::kRight},                             // 315: 3.5 rounds to 4, a full turn
      {{2, 1.9f}, Board::kRight}, {{1.9f, 2}, Board::kUp}, {{0, 0}, Board::kRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drag.x << ", " << c.drag.y);
    EXPECT_EQ(SwipeGesture_2048Minigame::AnalyseDirection(c.drag), c.move);
  }
}

TEST_F(BoardViewTest, ADragMovesOnceAsSoonAsItIsLongEnough) {
  // 2.1 / n world units of 128 design pixels: 67.2 pixels on a 4 x 4 board.
  const float exact = 2.1f / 4 * SwipeGesture_2048Minigame::kPixelsPerWorldUnit;
  const struct {
    engine::PointF to;
    bool release;
    Vec2 move;  // (0, 0): no move
  } cases[] = {
      {{kCentre.x + exact, kCentre.y}, false, Board::kRight},  // fires during the drag
      {{kCentre.x, kCentre.y - exact}, false, Board::kUp},     // up the screen is up
      {{kCentre.x - 200, kCentre.y + 10}, true, Board::kLeft},
      {{kCentre.x + 5, kCentre.y + 200}, true, Board::kDown},
      {{kCentre.x + exact - 1, kCentre.y}, true, {0, 0}},  // too short, then released
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.x << ", " << c.to.y);
    SaveBoard(kOpenBoard);
    Open();
    Drag(kCentre, c.to, 4, c.release);
    if (c.move == Vec2{0, 0}) {
      EXPECT_FALSE(Board()->CheckCanUndo());
      EXPECT_EQ(BoardCells(), kOpenBoard);
    } else {
      EXPECT_EQ(Board()->gridController->UndoCount(), 1);  // one move, not one per event
      EXPECT_EQ(Board()->LastMove, c.move);
      if (!c.release) {
        EXPECT_FALSE(Engine().FindObjectOfType<SwipeGesture_2048Minigame>()->isSwiping);
      }
    }
    Pointer(engine::InputEventType::PointerUp, c.to);
  }
}

TEST_F(BoardViewTest, ArrowKeysAndWasdMoveOncePerPress) {
  const struct {
    const char* key;
    Vec2 move;
  } cases[] = {{"Up", Board::kUp},       {"W", Board::kUp},      {"Down", Board::kDown},
               {"s", Board::kDown},      {"Left", Board::kLeft}, {"A", Board::kLeft},
               {"Right", Board::kRight}, {"D", Board::kRight}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    SaveBoard(kOpenBoard);
    Open();
    Key(c.key);
    EXPECT_EQ(Board()->LastMove, c.move);
    EXPECT_EQ(Board()->gridController->UndoCount(), 1);
  }
  // Holding a key does not repeat the move.
  SaveBoard(kOpenBoard);
  Open();
  engine::InputEvent held;
  held.type = engine::InputEventType::KeyDown;
  held.key = "Left";
  held.repeat = true;
  engine::UiSystem::Of(Engine()).Input().Inject(held);
  Step();
  EXPECT_FALSE(Board()->CheckCanUndo());
}

TEST_F(BoardViewTest, AMoveThatMovesNothingSpawnsSavesAndLogsNothing) {
  const Cells packed{{2, 4, 8, 16}, {4, E, E, E}, {8, E, E, E}, {16, E, E, E}};
  SaveBoard(packed, 40);
  Open();
  engine::LogCapture log;
  Key("Left");
  Key("Up");
  EXPECT_EQ(BoardCells(), packed);
  EXPECT_FALSE(Board()->CheckCanUndo());
  EXPECT_EQ(PlayerData::LoadState2048(), StateOf(packed, 40));
  EXPECT_EQ(log.Count("Log Swipe 2048"), 0u);
  Key("Right");
  EXPECT_EQ(log.Count("Log Swipe 2048"), 1u);
  // The changing move spawned one tile and saved the board.
  int tiles = 0;
  for (const auto& line : BoardCells()) {
    for (int v : line) tiles += v != E;
  }
  EXPECT_EQ(tiles, 8);
  EXPECT_EQ(PlayerData::LoadState2048(), Board()->gridController->GetStringState());
}

TEST_F(BoardViewTest, TwoTilesMergingIntoAThirdCellEndAsOneTile) {
  SaveBoard({{E, 2, 2, E}, {E, E, E, E}, {E, E, E, E}, {E, E, E, E}});
  Open();
  Key("Left");
  Settle();
  EXPECT_EQ(BoardCells()[0][0], 4);
  ExpectDisplayMatchesBoard();
  EXPECT_EQ(Board()->gridDisplay[0][0]->value, 4);
}

TEST_F(BoardViewTest, TurnsStartedBeforeTheLastSlidesEndedKeepTheTilesInStep) {
  // Keys one frame apart: slides (0.04 s a cell) and appearances (0.38 s) are still running
  // when the next turn, undo or restart comes.
  SaveBoard({{2, 2, 4, 8}, {2, E, E, 2}, {E, 4, E, 4}, {8, E, 8, 2}});
  Open();
  const char* keys[] = {"Right",     "Down",  "Left", "Up",   "Backspace",
                        "Right",     "Right", "Down", "Left", "Backspace",
                        "Backspace", "Up",    "Left", "Down", "Right"};
  for (const char* key : keys) Key(key);
  Settle();
  ExpectDisplayMatchesBoard();
  Key("Down");
  Tap("RestartButton");
  Settle();
  ExpectDisplayMatchesBoard();
}

TEST_F(BoardViewTest, TheWinPopupPausesPlayAndWaitsASecondForTheTapThatDismissesIt) {
  SaveBoard({{64, 64, E}, {E, E, E}, {E, E, E}});
  Open();
  Key("Left");
  ASSERT_EQ(BoardCells()[0][0], 128);
  EXPECT_TRUE(Active("PopupWin"));
  EXPECT_FALSE(Flow()->isPlaying);
  // Swipes and keys do nothing while it is up.
  const std::string before = Board()->gridController->GetStringState();
  Key("Right");
  Drag(kCentre, {kCentre.x, kCentre.y + 200});
  EXPECT_EQ(Board()->gridController->GetStringState(), before);
  // The first tap within a second of the win does not dismiss it; one after it does.
  Seconds(0.5);
  Tap("PopupWin");
  EXPECT_TRUE(Active("PopupWin"));
  Seconds(0.6);
  Tap("PopupWin");
  EXPECT_FALSE(Active("PopupWin"));
  EXPECT_TRUE(Flow()->isPlaying);
  EXPECT_TRUE(Flow()->isWin);
  // Reaching the goal again shows no second popup.
  Key("Right");
  EXPECT_FALSE(Active("PopupWin"));
}

TEST_F(BoardViewTest, ALostBoardShowsTheLosePopupClearsTheSaveAndOpensTheResult) {
  // Left packs the bottom row; whatever spawns in the freed corner, no two neighbours match.
  SaveBoard({{2, 4, 8}, {4, 8, 64}, {E, 16, 32}}, 300);
  Open();
  Key("Left");
  ASSERT_TRUE(Board()->CheckLose());
  EXPECT_TRUE(Active("PopupLose"));
  EXPECT_FALSE(Active("PopupWin"));
  EXPECT_FALSE(Flow()->isPlaying);
  EXPECT_EQ(PlayerData::LoadState2048(), "");
  Seconds(0.9);
  EXPECT_EQ(ActiveScene(), "SceneTrainingMinigame2048");
  Seconds(0.3);
  EXPECT_EQ(ActiveScene(), "SceneGameOverMinigame2048");
  EXPECT_EQ(PlayerData::_TempScore2048, 300);
  // The next visit starts a new game.
  Open();
  EXPECT_EQ(Board()->gridController->GetScore(), 0);
}

TEST_F(BoardViewTest, AMoveThatWinsAndLosesAtOnceEndsOnTheLosePopupAlone) {
  // Left merges the goal in the top row; the tile spawned in its freed corner, 2 or 4, meets
  // no equal neighbour.
  SaveBoard({{64, 64, 16}, {8, 2, 8}, {4, 8, 2}});
  Open();
  Key("Left");
  ASSERT_EQ(BoardCells()[0][0], 128);
  ASSERT_TRUE(Board()->CheckLose());
  EXPECT_TRUE(Active("PopupLose"));
  EXPECT_FALSE(Active("PopupWin"));
}

TEST_F(BoardViewTest, TheBestScoreIsStoredAsSoonAsTheRunningScorePassesIt) {
  PlayerData::SaveDifficulty(1);
  PlayerData::SaveBestScore2048(10);
  SaveBoard({{8, 8, E, E}, {E, E, E, E}, {E, E, E, E}, {E, E, E, E}}, 4);
  Open();
  EXPECT_EQ(Text("BestScore"), "10");
  EXPECT_FALSE(Flow()->isGetHigher);
  Key("Left");
  EXPECT_EQ(Text("Score"), "20");
  EXPECT_EQ(Text("BestScore"), "20");
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore2048(), 20);
  EXPECT_TRUE(PlayerData::_TempIsBestScore2048);
  EXPECT_TRUE(Flow()->isGetHigher);
  EXPECT_EQ(PlayerData::_TempScore2048, 20);
  // Each difficulty keeps its own best.
  PlayerData::SaveDifficulty(2);
  EXPECT_FLOAT_EQ(PlayerData::LoadBestScore2048(), 0);
}

TEST_F(BoardViewTest, UndoTakesBackOneMoveOnlyInThe2048Mode) {
  SaveBoard(kOpenBoard, 50);
  Open();
  // Nothing to take back on a freshly loaded board.
  Tap("UndoButton");
  EXPECT_EQ(BoardCells(), kOpenBoard);
  Key("Left");
  const std::string moved = Board()->gridController->GetStringState();
  SetMode(QuestionEnums::Type::Boolean);
  Tap("UndoButton");
  EXPECT_EQ(Board()->gridController->GetStringState(), moved);
  SetMode(QuestionEnums::Type::Minigame2048);
  Tap("UndoButton");
  Settle();
  EXPECT_EQ(BoardCells(), kOpenBoard);
  EXPECT_EQ(Text("Score"), "50");
  ExpectDisplayMatchesBoard();
  // The restored board is saved by the next move, not by the undo.
  EXPECT_EQ(PlayerData::LoadState2048(), moved);
}

// A board taken up again is a game of its own: a new-record mark left by an earlier game (here
// on another difficulty) is not carried to its result.
TEST_F(BoardViewTest, ALoadedBoardCarriesNoNewRecordOfAnEarlierGame) {
  PlayerData::_TempIsBestScore2048 = true;
  PlayerData::_TempScore2048 = 5000;
  // Left packs the bottom row; whatever spawns in the freed corner, no two neighbours match.
  SaveBoard({{2, 4, 8}, {4, 8, 64}, {E, 16, 32}}, 300);
  PlayerData::SaveBestScore2048(1000);
  Open();
  EXPECT_FALSE(PlayerData::_TempIsBestScore2048);
  EXPECT_EQ(PlayerData::_TempScore2048, 300);
  engine::LogCapture log;
  Key("Left");
  ASSERT_TRUE(Board()->CheckLose());
  ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "SceneGameOverMinigame2048"; }, 3));
  Seconds(0.5);
  EXPECT_FALSE(Active("HighScore")) << "300 is below the best of 1000";
  EXPECT_EQ(log.Count("Play sound NewRecord"), 0u);
}

// Undo and restart act on a board in play only, whatever calls them: not under the win popup,
// not once the game is lost.
TEST_F(BoardViewTest, UndoAndRestartWaitForTheBoardToBeInPlay) {
  SaveBoard({{64, 64, E}, {E, E, E}, {E, E, E}});
  Open();
  Key("Left");
  ASSERT_TRUE(Active("PopupWin"));
  ASSERT_TRUE(Flow()->CheckCanUndo());
  const std::string won = Board()->gridController->GetStringState();
  Flow()->Undo();
  EXPECT_EQ(Board()->gridController->GetStringState(), won) << "undo under the win popup";
  Flow()->Restart();
  EXPECT_EQ(Board()->gridController->GetStringState(), won) << "restart under the win popup";

  SaveBoard({{2, 4, 8}, {4, 8, 64}, {E, 16, 32}}, 300);
  Open();
  Key("Left");
  ASSERT_TRUE(Active("PopupLose"));
  ASSERT_TRUE(Flow()->CheckCanUndo());
  const std::string lost = Board()->gridController->GetStringState();
  Flow()->Undo();
  Flow()->Restart();
  EXPECT_EQ(Board()->gridController->GetStringState(), lost) << "the game is over";
  EXPECT_EQ(PlayerData::LoadState2048(), "") << "and its cleared save stays cleared";
}

TEST_F(BoardViewTest, RestartSavesANewBoardAtOnce) {
  SaveBoard(kOpenBoard, 50);
  Open();
  Tap("RestartButton");
  EXPECT_EQ(Board()->gridController->GetScore(), 0);
  EXPECT_FALSE(Board()->CheckCanUndo());
  EXPECT_EQ(PlayerData::LoadState2048(), Board()->gridController->GetStringState());
  EXPECT_EQ(Text("Score"), "0");
}

}  // namespace

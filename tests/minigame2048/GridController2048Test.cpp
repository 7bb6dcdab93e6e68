#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "minigame2048/GridController_2048Minigame.h"

namespace {

using Board = GridController_2048Minigame;
using Grid = Board::Grid;
using engine::Vec2;
constexpr int E = Board::kEmpty;

// The saved-board text of a grid given row by row, with a score.
std::string StateOf(const Grid& rows, int score) {
  const int n = static_cast<int>(rows.size());
  std::string text = "{\"stateString\":[";
  for (int c = 0; c < n; ++c) {
    for (int r = 0; r < n; ++r) text += std::to_string(rows[r][c]) + ",";
  }
  return text + std::to_string(score) + "," + std::to_string(n) + "]}";
}

class GridController2048Test : public testing::Test {
 protected:
  // A board holding the given rows (square) and score.
  Board Make(const Grid& rows, int score = 0) {
    const int n = static_cast<int>(rows.size());
    Board board(n, n, random_);
    EXPECT_TRUE(board.LoadGridInformation(StateOf(rows, score)));
    return board;
  }

  engine::Random random_{42};
};

// The cells of one line of a 4 x 4 board, listed from the edge a move pushes toward.
std::vector<Vec2> LineCells(Vec2 direction, int line) {
  std::vector<Vec2> cells;
  for (int k = 0; k < 4; ++k) {
    const float along = static_cast<float>(k);
    const float back = static_cast<float>(3 - k);
    const float l = static_cast<float>(line);
    if (direction == Board::kUp) cells.push_back({along, l});
    if (direction == Board::kDown) cells.push_back({back, l});
    if (direction == Board::kLeft) cells.push_back({l, along});
    if (direction == Board::kRight) cells.push_back({l, back});
  }
  return cells;
}

TEST_F(GridController2048Test, LinesCompressTheSameWayInEveryDirection) {
  const struct {
    std::vector<int> line;  // from the edge the tiles move toward
    std::vector<int> expected;
    int gained;
    bool changed;
  } cases[] = {
      {{2, 2, 2, 2}, {4, 4, E, E}, 8, true},   // two merges, never one 8
      {{2, E, 2, 2}, {4, 2, E, E}, 4, true},   // the front pair merges first
      {{4, 2, 2, E}, {4, 4, E, E}, 4, true},   // a merged tile does not merge again
      {{4, 4, 8, E}, {8, 8, E, E}, 8, true},   // nor does the tile placed next to it
      {{8, 4, 4, 8}, {8, 8, 8, E}, 8, true},   // the tile after the merged one stays apart
      {{2, 2, 4, 4}, {4, 8, E, E}, 12, true},  // two pairs in one line
      {{E, E, E, 2}, {2, E, E, E}, 0, true},   // a plain slide
      {{2, 4, 2, 4}, {2, 4, 2, 4}, 0, false},  // packed, no equal neighbours
      {{2, 4, E, E}, {2, 4, E, E}, 0, false},  // packed toward the edge
      {{E, E, E, E}, {E, E, E, E}, 0, false},
  };
  for (const Vec2 direction : {Board::kUp, Board::kDown, Board::kLeft, Board::kRight}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "direction (" << direction.x << ", " << direction.y
                                      << ") line " << testing::PrintToString(c.line));
      // The same line on line 1 of the board; the other lines are packed and unmergeable.
      Grid rows(4, std::vector<int>(4, E));
      for (int line = 0; line < 4; ++line) {
        const std::vector<Vec2> cells = LineCells(direction, line);
        for (int k = 0; k < 4; ++k) {
          const int v = line == 1 ? c.line[k] : (k < 2 ? (k == 0 ? 16 : 32) : E);
          rows[static_cast<size_t>(cells[k].x)][static_cast<size_t>(cells[k].y)] = v;
        }
      }
      Board board = Make(rows, 100);
      EXPECT_EQ(board.UpdateGrid(direction), c.changed);
      EXPECT_EQ(board.GetScore(), 100 + c.gained);
      EXPECT_EQ(board.CheckCanUndo(), c.changed);
      const std::vector<Vec2> cells = LineCells(direction, 1);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(board.GetGrid()[static_cast<size_t>(cells[k].x)][static_cast<size_t>(cells[k].y)],
                  c.expected[k])
            << "position " << k;
      }
    }
  }
}

TEST_F(GridController2048Test, TracesTellWhereEachTileWent) {
  // Row 0: 2 . 2 2 moving left; the tile at column 2 merges into column 0, the one at column 3
  // slides to column 1, the one at column 0 stays.
  Board board = Make({{2, E, 2, 2}, {E, E, E, E}, {E, E, E, E}, {E, E, E, 4}});
  ASSERT_TRUE(board.UpdateGrid(Board::kLeft));
  const auto& trace = board.GetTraceGrid();
  EXPECT_EQ(trace[0][0], Board::kNoCell);
  EXPECT_EQ(trace[0][2], (Vec2{0, 0}));
  EXPECT_EQ(trace[0][3], (Vec2{0, 1}));
  EXPECT_EQ(trace[3][3], (Vec2{3, 0}));
  EXPECT_EQ(trace[0][1], Board::kNoCell);

  // A move that changes nothing leaves no traces of the move before.
  ASSERT_FALSE(board.UpdateGrid(Board::kLeft));
  for (const auto& line : board.GetTraceGrid()) {
    for (const Vec2 t : line) EXPECT_EQ(t, Board::kNoCell);
  }
}

TEST_F(GridController2048Test, AVectorThatIsNoMoveChangesNothing) {
  Board board = Make({{E, 2, E}, {E, E, E}, {E, E, 2}});
  for (const Vec2 v : {Vec2{0, 0}, Vec2{1, 1}, Vec2{0.5f, 0}, Vec2{0, 2}}) {
    EXPECT_FALSE(board.UpdateGrid(v));
  }
  EXPECT_EQ(board.GetStringState(), StateOf({{E, 2, E}, {E, E, E}, {E, E, 2}}, 0));
  EXPECT_FALSE(board.CheckCanUndo());
}

TEST_F(GridController2048Test, UndoKeepsTheLastTenChangingMovesWithTheirScores) {
  Board board = Make({{2, 2, E, E}, {E, E, E, E}, {E, E, E, E}, {E, E, E, E}});
  std::vector<std::string> states{board.GetStringState()};
  // Alternate right and left: every move changes the board; the first one also merges.
  for (int i = 0; i < 11; ++i) {
    ASSERT_TRUE(board.UpdateGrid(i % 2 == 0 ? Board::kRight : Board::kLeft));
    states.push_back(board.GetStringState());
  }
  EXPECT_EQ(board.GetScore(), 4);
  EXPECT_EQ(board.UndoCount(), 10);
  // Ten undos walk back through the ten newest moves; the oldest move is gone.
  for (int i = 10; i >= 1; --i) {
    ASSERT_TRUE(board.CheckCanUndo());
    board.Undo();
    EXPECT_EQ(board.GetStringState(), states[static_cast<size_t>(i)]);
  }
  EXPECT_FALSE(board.CheckCanUndo());
  board.Undo();
  EXPECT_EQ(board.GetStringState(), states[1]);

  // Undo restores the score the board had before the merge.
  Board merged = Make({{2, 2, E}, {E, E, E}, {E, E, E}}, 10);
  ASSERT_TRUE(merged.UpdateGrid(Board::kLeft));
  EXPECT_EQ(merged.GetScore(), 14);
  merged.Undo();
  EXPECT_EQ(merged.GetScore(), 10);
  EXPECT_EQ(merged.GetGrid()[0], (std::vector<int>{2, 2, E}));
}

TEST_F(GridController2048Test, SpawnsLandOnEmptyCellsOnly) {
  // One empty cell: the spawn lands there and is remembered.
  Board board = Make({{2, 4, 2}, {4, E, 4}, {2, 4, 2}});
  ASSERT_TRUE(board.AddRadomSquare(4));
  EXPECT_EQ(board.GetGrid()[1][1], 4);
  EXPECT_EQ(board.NewAddIndex(), (Vec2{1, 1}));
  // A full board takes nothing and keeps the last spawn.
  EXPECT_FALSE(board.AddRadomSquare(2));
  EXPECT_EQ(board.NewAddIndex(), (Vec2{1, 1}));
  EXPECT_EQ(board.GetRandomEmptySquare(), -1);
  // Writing on an occupied or outside cell fails and forgets the last spawn.
  EXPECT_FALSE(board.AddSquare(0, 0, 2));
  EXPECT_EQ(board.GetGrid()[0][0], 2);
  EXPECT_EQ(board.NewAddIndex(), Board::kNoCell);
  EXPECT_FALSE(board.AddSquare(3, 0, 2));
  EXPECT_FALSE(board.AddSquare(-1, 0, 2));

  // Spawns fill a 4 x 4 board exactly, each on a fresh cell.
  Board empty(4, 4, random_);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(empty.AddRadomSquare(2));
  EXPECT_FALSE(empty.AddRadomSquare(2));
  for (const auto& line : empty.GetGrid()) EXPECT_EQ(line, (std::vector<int>(4, 2)));
}

TEST_F(GridController2048Test, SpawnsFollowTheSeedAndAboutOneInFourIsAFour) {
  engine::Random a(7);
  engine::Random b(7);
  Board first(5, 5, a);
  Board second(5, 5, b);
  for (int i = 0; i < 10; ++i) {
    first.AddRadomSquare(Board::RandomSpawnValue(a));
    second.AddRadomSquare(Board::RandomSpawnValue(b));
  }
  EXPECT_EQ(first.GetStringState(), second.GetStringState());

  int fours = 0;
  for (int i = 0; i < 4000; ++i) {
    const int v = Board::RandomSpawnValue(random_);
    ASSERT_TRUE(v == 2 || v == 4);
    fours += v == 4;
  }
  EXPECT_NEAR(fours / 4000.0, 0.25, 0.03);
}

TEST_F(GridController2048Test, TheGoalFollowsTheBoardSide) {
  const struct { int side, goal; } cases[] = {{3, 128}, {4, 2048}, {5, 8192}, {6, 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    Board board(c.side, c.side, random_);
    EXPECT_EQ(board.Target(), c.goal);
    EXPECT_FALSE(board.CheckWin());
    ASSERT_TRUE(board.AddSquare(c.side - 1, 0, c.goal / 2));
    EXPECT_FALSE(board.CheckWin());
    ASSERT_TRUE(board.AddSquare(0, c.side - 1, c.goal));
    EXPECT_TRUE(board.CheckWin());
  }
}

TEST_F(GridController2048Test, ABoardIsLostOnlyWhenFullWithoutEqualNeighbours) {
  EXPECT_TRUE(Make({{2, 4, 2}, {4, 2, 4}, {2, 4, 2}}).CheckLose());
  EXPECT_FALSE(Make({{2, 4, 2}, {4, 2, 4}, {2, 4, E}}).CheckLose());
  EXPECT_FALSE(Make({{2, 4, 2}, {4, 2, 4}, {2, 4, 4}}).CheckLose());  // pair in a row
  EXPECT_FALSE(Make({{2, 4, 2}, {4, 2, 4}, {2, 2, 8}}).CheckLose());  // pair in a column
  Board lost = Make({{2, 4, 2}, {4, 2, 4}, {2, 4, 2}});
  for (const Vec2 d : {Board::kUp, Board::kDown, Board::kLeft, Board::kRight}) {
    EXPECT_FALSE(lost.UpdateGrid(d));
  }
}

TEST_F(GridController2048Test, SavedBoardTextIsColumnByColumnThenScoreThenSide) {
  Board board(3, 3, random_);
  ASSERT_TRUE(board.AddSquare(0, 0, 2));
  ASSERT_TRUE(board.AddSquare(1, 1, 4));
  EXPECT_EQ(board.GetStringState(), R"({"stateString":[2,-1,-1,-1,4,-1,-1,-1,-1,0,3]})");

  // A non-symmetric board with a score comes back cell for cell.
  const Grid rows{{2, E, E, 8}, {E, 4, E, E}, {E, E, 16, E}, {2048, E, E, 2}};
  Board saved = Make(rows, 3120);
  Board loaded(4, 4, random_);
  ASSERT_TRUE(loaded.LoadGridInformation(saved.GetStringState()));
  EXPECT_EQ(loaded.GetGrid(), rows);
  EXPECT_EQ(loaded.GetScore(), 3120);
  EXPECT_TRUE(loaded.CheckWin());
}

TEST_F(GridController2048Test, LoadingEmptiesTheUndoStore) {
  Board board = Make({{2, 2, E}, {E, E, E}, {E, E, E}});
  ASSERT_TRUE(board.UpdateGrid(Board::kRight));
  ASSERT_TRUE(board.CheckCanUndo());
  ASSERT_TRUE(board.LoadGridInformation(StateOf({{E, E, 2}, {E, E, E}, {E, E, E}}, 0)));
  EXPECT_FALSE(board.CheckCanUndo());
}

TEST_F(GridController2048Test, CorruptOrHostileSavedBoardsAreRefusedAndChangeNothing) {
  const std::string good = StateOf({{2, E, E}, {E, 4, E}, {E, E, 8}}, 12);
  const char* cases[] = {
      "",
      "not json",
      "{\"stateString\":[2,-1",  // cut short
      "[]",
      "{}",
      "{\"stateString\":7}",
      "{\"other\":[2,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",
      "{\"stateString\":[2,-1,-1,-1,4,-1,-1,-1,0,3]}",              // one cell missing
      "{\"stateString\":[2,-1,-1,-1,4,-1,-1,-1,-1,-1,0,3]}",        // one cell too many
      "{\"stateString\":[2,-1,-1,-1,4,-1,-1,-1,-1,0,4]}",           // saved for another side
      "{\"stateString\":[3,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",           // not a power of two
      "{\"stateString\":[0,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",           // zero
      "{\"stateString\":[1,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",           // below the smallest tile
      "{\"stateString\":[-2,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",          // negative
      "{\"stateString\":[2147483648,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",  // past an int
      "{\"stateString\":[18446744073709551615,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",
      "{\"stateString\":[2.5,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",
      "{\"stateString\":[2.0,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",
      "{\"stateString\":[\"2\",-1,-1,-1,4,-1,-1,-1,-1,0,3]}",
      "{\"stateString\":[null,-1,-1,-1,4,-1,-1,-1,-1,0,3]}",
      "{\"stateString\":[2,-1,-1,-1,4,-1,-1,-1,-1,-5,3]}",  // negative score
      "{\"stateString\":[2,-1,-1,-1,4,-1,-1,-1,-1,4294967296,3]}",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Board board(3, 3, random_);
    ASSERT_TRUE(board.LoadGridInformation(good));
    EXPECT_FALSE(board.LoadGridInformation(text));
    EXPECT_EQ(board.GetStringState(), good);
  }
}

TEST_F(GridController2048Test, TheLargestTilesNeitherMergeNorOverflowTheScore) {
  // Two of the largest tiles stay apart, so no sum past an int appears; such a full board is lost.
  Board top = Make({{Board::kMaxTile, Board::kMaxTile, E}, {E, E, E}, {E, E, E}});
  ASSERT_TRUE(top.UpdateGrid(Board::kRight));
  EXPECT_EQ(top.GetGrid()[0], (std::vector<int>{E, Board::kMaxTile, Board::kMaxTile}));
  EXPECT_EQ(top.GetScore(), 0);
  const int m = Board::kMaxTile;
  EXPECT_TRUE(Make({{m, m, m}, {m, m, m}, {m, m, m}}).CheckLose());

  // A score near the top of an int stops there instead of wrapping.
  Board rich = Make({{2, 2, E}, {E, E, E}, {E, E, E}}, INT_MAX - 1);
  ASSERT_TRUE(rich.UpdateGrid(Board::kLeft));
  EXPECT_EQ(rich.GetScore(), INT_MAX);
}

}  // namespace

#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Vec.h"

// The 2048 board: a square grid of tiles that slide toward one side, equal tiles merging into
// their sum. Plain logic with no screen; the board view runs the turns around it.
//
// Cells are (row, column) everywhere, row 0 at the top and column 0 at the left; -1 marks an
// empty cell, anything else is a tile's value (a power of two from 2 up).
class GridController_2048Minigame {
 public:
  using Grid = std::vector<std::vector<int>>;
  // Per cell: the (row, column) a pair stands for, stored as floats; (-1, -1) means none.
  using TraceGrid = std::vector<std::vector<engine::Vec2>>;

  static constexpr int kEmpty = -1;
  static constexpr engine::Vec2 kNoCell{-1, -1};
  // The largest tile an int holds as a power of two; two of them do not merge, since their sum
  // would not fit.
  static constexpr int kMaxTile = 1 << 30;

  // The four moves: up moves tiles toward row 0, down toward the last row, left toward column
  // 0, right toward the last column.
  static constexpr engine::Vec2 kUp{0, 1};
  static constexpr engine::Vec2 kDown{0, -1};
  static constexpr engine::Vec2 kLeft{-1, 0};
  static constexpr engine::Vec2 kRight{1, 0};

  // The saved-board record: the cells column by column, then the score, then the column count.
  struct GridState {
    std::vector<int> stateString;
  };

  // An empty board of the given size; tiles are spawned with the given random source, which
  // must outlive the board.
  GridController_2048Minigame(int row, int column, engine::Random& random);

  // The goal tile of a board with that many columns.
  static int TargetForColumns(int columns);
  // The value of a newly spawned tile: about one in four is a 4, the rest are 2.
  static int RandomSpawnValue(engine::Random& random);

  int Rows() const { return row; }
  int Columns() const { return column; }
  int Target() const { return target; }
  const Grid& GetGrid() const { return grid; }
  int GetScore() const { return score; }
  const TraceGrid& GetTraceGrid() const { return traceGrid; }
  engine::Vec2 NewAddIndex() const { return newAddIndex; }
  int UndoCount() const { return static_cast<int>(gridStore.size()); }

  // Puts the value on a random empty cell; false (nothing changes) when the board is full.
  bool AddRadomSquare(int value);
  // The index, in row-major order among the empty cells, of a random one; -1 when none.
  int GetRandomEmptySquare();
  // Writes the value on an empty cell and remembers it as the last spawn. An occupied or
  // outside cell gets nothing, the last spawn becomes (-1, -1), and the call returns false.
  bool AddSquare(int r, int c, int value);

  // One move in a direction (one of the four above; any other vector moves nothing). True when
  // any tile slid or merged; the board before the move then goes to the undo store.
  bool UpdateGrid(engine::Vec2 direction);

  bool CheckCanUndo() const { return !gridStore.empty(); }
  // Back to the board and score before the newest stored move; nothing when the store is empty.
  void Undo();

  // Whether any tile has reached the goal.
  bool CheckWin() const;
  // Whether the board is full and no two neighbouring tiles can merge.
  bool CheckLose() const;

  // The saved-board JSON of the current board.
  std::string GetStringState() const;
  // Replaces the board by a saved one. Text that is not a record of this board's size, or that
  // holds values no game can reach, is refused (logged) and leaves the board as it was.
  bool LoadGridInformation(std::string_view text);

  // Capacity of the undo store.
  static constexpr int numberOfStepCanUndo = 10;

 private:
  void ClearTraces();
  // Compresses one line given as cells in walking order (the first is the edge the tiles move
  // toward); true when anything moved or merged.
  bool CompressLine(const std::vector<engine::Vec2>& cells);
  int& At(engine::Vec2 cell);

  int column;
  int row;
  int target;
  Grid grid;
  TraceGrid traceGrid;
  engine::Vec2 newAddIndex = kNoCell;
  int score = 0;
  std::deque<Grid> gridStore;
  std::deque<int> scoreStore;
  engine::Random& random_;
};

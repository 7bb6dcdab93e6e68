/*
 * Keeps the 2048 board as plain numbers and works out what a move, a spawn, an undo or a saved
 * record does to it. A move drops the old traces, then walks the board line by line from the edge
 * the tiles head for; CompressLine rewrites a line in place, adds to the score and notes where
 * shifted tiles went. The board and score from before a move that changed something go into two
 * parallel stores, which Undo pops together. Traces describe the latest move, so a caller reads
 * them before the next move, undo or load clears them.
 */
#include "minigame2048/GridController_2048Minigame.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace {

using engine::Vec2;

// v & (v - 1) clears the lowest set bit, so it is zero for a power of two: 8 & 7 is 0, while 6 & 5
// is 4. The range test keeps out 1, zero and negative numbers.
bool IsTileValue(int64_t v) {
  return v >= 2 && v <= GridController_2048Minigame::kMaxTile && (v & (v - 1)) == 0;
}

// CompressLine and CheckLose share this test, so a full board counts as lost exactly when no move
// could merge anything on it.
bool CanMerge(int a, int b) {
  return a != GridController_2048Minigame::kEmpty && a == b &&
         a < GridController_2048Minigame::kMaxTile;
}

Vec2 Cell(int r, int c) {
  return {static_cast<float>(r), static_cast<float>(c)};
}

// Refuses a saved board with a log line.
bool Refuse(std::string_view why) {
  engine::Log::Warning(std::string("[GridController_2048Minigame] Saved board refused: ") +
                       std::string(why));
  return false;
}

}  // namespace

// Members initialise in the order the class declares them, so column and row are already raised to
// at least 1 when target, grid and traceGrid use them. Reordering those declarations would make
// the later ones read unset values.
GridController_2048Minigame::GridController_2048Minigame(int rows, int columns,
                                                         engine::Random& random)
    : column(std::max(columns, 1)),
      row(std::max(rows, 1)),
      target(TargetForColumns(column)),
      grid(static_cast<size_t>(row), std::vector<int>(static_cast<size_t>(column), kEmpty)),
      traceGrid(static_cast<size_t>(row), std::vector<Vec2>(static_cast<size_t>(column), kNoCell)),
      random_(random) {}

int GridController_2048Minigame::TargetForColumns(int columns) {
  switch (columns) {
    case 3:
      return 128;
    case 5:
      return 8192;
    default:
      return 2048;
  }
}

int GridController_2048Minigame::RandomSpawnValue(engine::Random& random) {
  return random.Range(0.0f, 100.0f) > 25.0f ? 2 : 4;
}

int& GridController_2048Minigame::At(Vec2 cell) {
  return grid[static_cast<size_t>(cell.x)][static_cast<size_t>(cell.y)];
}

int GridController_2048Minigame::GetRandomEmptySquare() {
  int count = 0;
  for (const auto& line : grid)
    count += static_cast<int>(std::count(line.begin(), line.end(), kEmpty));
  if (count == 0) return -1;
  return random_.Range(0, count - 1);
}

bool GridController_2048Minigame::AddRadomSquare(int value) {
  const int pick = GetRandomEmptySquare();
  if (pick < 0) return false;
  int seen = 0;
  for (int r = 0; r < row; ++r) {
    for (int c = 0; c < column; ++c) {
      if (grid[r][c] != kEmpty) continue;
      // seen counts the empty cells passed so far: with pick 2, the third empty cell in row-major
      // order gets the value. GetRandomEmptySquare counted the same cells, so the two must agree
      // on what empty means.
      if (seen++ == pick) return AddSquare(r, c, value);
    }
  }
  return false;
}

bool GridController_2048Minigame::AddSquare(int r, int c, int value) {
  if (r < 0 || r >= row || c < 0 || c >= column || grid[r][c] != kEmpty) {
    newAddIndex = kNoCell;
    return false;
  }
  grid[r][c] = value;
  newAddIndex = Cell(r, c);
  return true;
}

void GridController_2048Minigame::ClearTraces() {
  for (auto& line : traceGrid) std::fill(line.begin(), line.end(), kNoCell);
}

// Lifts the tiles off the line and puts them back from the near edge. Walking 2, 2, 4, empty: the
// first 2 takes position 0, the second merges into it to make 4, and the old 4 goes to position 1,
// which leaves 4, 4 and adds 4 points.
bool GridController_2048Minigame::CompressLine(const std::vector<Vec2>& cells) {
  // The line's tiles in walking order, with the cell each stood on.
  std::vector<std::pair<int, Vec2>> tiles;
  for (const Vec2 cell : cells) {
    if (At(cell) != kEmpty) tiles.push_back({At(cell), cell});
    At(cell) = kEmpty;
  }
  bool changed = false;
  size_t next = 0;              // the next target position
  bool previousMerged = false;  // whether the tile at next - 1 came from a merge in this move
  for (const auto& [value, from] : tiles) {
    // A tile made by a merge takes no further part in this move: 2, 2, 2, 2 becomes 4, 4 and not
    // 8.
    if (next > 0 && !previousMerged && CanMerge(At(cells[next - 1]), value)) {
      const int merged = At(cells[next - 1]) * 2;
      At(cells[next - 1]) = merged;
      // Comparing with INT_MAX - score keeps the test itself from overflowing; a sum that would
      // not fit stops at INT_MAX.
      score = merged > INT_MAX - score ? INT_MAX : score + merged;
      // Two traces may end at one cell, when both halves of a merge had to travel.
      traceGrid[static_cast<size_t>(from.x)][static_cast<size_t>(from.y)] = cells[next - 1];
      previousMerged = true;
      changed = true;
      continue;
    }
    At(cells[next]) = value;
    // A tile that stays where it was gets no trace, and its cell keeps kNoCell.
    if (!(cells[next] == from)) {
      traceGrid[static_cast<size_t>(from.x)][static_cast<size_t>(from.y)] = cells[next];
      changed = true;
    }
    previousMerged = false;
    ++next;
  }
  return changed;
}

bool GridController_2048Minigame::UpdateGrid(Vec2 direction) {
  const Grid before = grid;
  const int scoreBefore = score;
  // Runs ahead of the early returns, so a call that moves nothing leaves no slides of an older
  // move behind.
  ClearTraces();

  const bool vertical = direction == kUp || direction == kDown;
  if (!vertical && !(direction == kLeft || direction == kRight)) return false;
  // Walking from the edge the tiles move toward: row 0 for up, the last row for down, column 0
  // for left, the last column for right.
  const bool fromStart = direction == kUp || direction == kLeft;
  const int lines = vertical ? column : row;
  const int length = vertical ? row : column;

  bool changed = false;
  std::vector<Vec2> cells(static_cast<size_t>(length));
  for (int line = 0; line < lines; ++line) {
    for (int k = 0; k < length; ++k) {
      // For a length of 4, a move down or right visits 3, 2, 1, 0.
      const int along = fromStart ? k : length - 1 - k;
      cells[static_cast<size_t>(k)] = vertical ? Cell(along, line) : Cell(line, along);
    }
    // CompressLine has to stand left of the ||. The other way round, the first changed line would
    // keep the rest from being compressed.
    changed = CompressLine(cells) || changed;
  }
  if (!changed) return false;

  // Board and score are pushed and dropped in pairs, so the same index in both stores belongs to
  // one move. The eleventh stored move pushes out the oldest.
  gridStore.push_back(before);
  scoreStore.push_back(scoreBefore);
  while (static_cast<int>(gridStore.size()) > numberOfStepCanUndo) {
    gridStore.pop_front();
    scoreStore.pop_front();
  }
  return true;
}

void GridController_2048Minigame::Undo() {
  if (gridStore.empty()) return;
  grid = std::move(gridStore.back());
  score = scoreStore.back();
  gridStore.pop_back();
  scoreStore.pop_back();
  ClearTraces();
}

bool GridController_2048Minigame::CheckWin() const {
  for (const auto& line : grid) {
    for (const int v : line) {
      if (v >= target) return true;
    }
  }
  return false;
}

bool GridController_2048Minigame::CheckLose() const {
  for (int r = 0; r < row; ++r) {
    for (int c = 0; c < column; ++c) {
      const int v = grid[r][c];
      if (v == kEmpty) return false;
      // Looking down and right is enough, since the pair with the cell above or to the left was
      // tested from that cell.
      if (r + 1 < row && CanMerge(v, grid[r + 1][c])) return false;
      if (c + 1 < column && CanMerge(v, grid[r][c + 1])) return false;
    }
  }
  return true;
}

std::string GridController_2048Minigame::GetStringState() const {
  nlohmann::json cells = nlohmann::json::array();
  for (int c = 0; c < column; ++c) {
    for (int r = 0; r < row; ++r) cells.push_back(grid[r][c]);
  }
  cells.push_back(score);
  cells.push_back(column);
  return nlohmann::json{{"stateString", std::move(cells)}}.dump();
}

bool GridController_2048Minigame::LoadGridInformation(std::string_view text) {
  // The false turns exceptions off, so malformed text comes back as a discarded value instead of
  // throwing.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Refuse("not a record");
  const auto field = parsed.find("stateString");
  if (field == parsed.end() || !field->is_array()) return Refuse("no cell list");
  const nlohmann::json& values = *field;
  const size_t cellCount = static_cast<size_t>(row) * static_cast<size_t>(column);
  if (values.size() != cellCount + 2) return Refuse("wrong length");
  std::vector<int64_t> numbers;
  numbers.reserve(values.size());
  for (const auto& v : values) {
    if (!v.is_number_integer()) return Refuse("a value is not a whole number");
    // Anything past an int's range is refused below; clamp huge unsigned values to keep them so.
    numbers.push_back(v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{INT64_MAX}
                          ? INT64_MAX
                          : v.get<int64_t>());
  }
  // The last element is the column count the board was saved with (the board is square, so it
  // is also its row count).
  if (numbers.back() != column) return Refuse("saved for another board size");
  const int64_t savedScore = numbers[cellCount];
  if (savedScore < 0 || savedScore > INT_MAX) return Refuse("impossible score");
  Grid loaded(static_cast<size_t>(row), std::vector<int>(static_cast<size_t>(column), kEmpty));
  for (size_t k = 0; k < cellCount; ++k) {
    const int64_t v = numbers[k];
    if (v != kEmpty && !IsTileValue(v)) return Refuse("impossible tile value");
    // Undoes the column-by-column order of GetStringState: with 4 rows, k = 6 is row 6 % 4 = 2,
    // column 6 / 4 = 1.
    loaded[k % static_cast<size_t>(row)][k / static_cast<size_t>(row)] = static_cast<int>(v);
  }

  // The board's state is first touched here, after the last check, so a refusal cannot leave it
  // half replaced. Moves stored for the old board do not belong to the loaded one and go.
  gridStore.clear();
  scoreStore.clear();
  ClearTraces();
  grid = std::move(loaded);
  score = static_cast<int>(savedScore);
  return true;
}

/*
 * Runs the turns of a 2048 game on the board model and keeps a grid of tile objects in step with
 * it. A move ends running animations, updates the model, sends the shifted tiles off, spawns a
 * tile and saves the board. The model holds the result at once, while the tiles catch up: a
 * sliding tile leaves gridDisplay for moving_, and SaveSquareAfterMove enters it at its new cell.
 * Anything that changes the model in mid-slide therefore calls FinishAnimations first.
 */
#include "minigame2048/Grid_2048Minigame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "minigame2048/GameController_2048Minigame.h"
#include "minigame2048/Square_2048Minigame.h"
#include "services/Analytics.h"
#include "services/AnalyticsEvents.h"

namespace {

using Board = GridController_2048Minigame;

// The board side of the stored difficulty (age categories 0 to 3 give sides 3 to 6). A stored
// index outside that range, which no screen writes, gets the nearest side.
int BoardSide() {
  return std::clamp(PlayerData::LoadDifficulty(), 0, 3) + 3;
}

// The stored best of this difficulty as a whole number.
int StoredBest() {
  const float best = PlayerData::LoadBestScore2048();
  if (!(best > 0)) return 0;  // also NaN
  // As a float, the largest int rounds up to 2147483648, so >= catches every value that the cast
  // below could not hold.
  if (best >= static_cast<float>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(best);
}

}  // namespace

void Grid_2048Minigame::Start() {
  ResetAllGrid();
}

engine::GameObject* Grid_2048Minigame::Area() const {
  if (engine::RectTransform* area = gridBoundary.get()) return &area->gameObject();
  return &gameObject();
}

void Grid_2048Minigame::ResetAllGrid() {
  // Old tiles go first, while gridDisplay still has the handles by which ClearGridDisplay finds
  // them; the assign below replaces those handles.
  FinishAnimations();
  ClearGridDisplay();
  const int n = BoardSide();
  row = column = n;
  gridDisplay.assign(static_cast<size_t>(n),
                     std::vector<engine::Ref<Square_2048Minigame>>(static_cast<size_t>(n)));
  if (!THIS_IS_BANNER) gamecontroller = GameController_2048Minigame::Instance();

  engine::GameObject* area = Area();
  const engine::RectTransform* rect = area->GetComponent<engine::RectTransform>();
  const engine::Vec2 size = rect ? rect->Size() : engine::Vec2{};
  const float count = static_cast<float>(n);
  // The gap also runs along the outer edges, so n tiles share a side with n + 1 gaps. A side of
  // 640 with gap 20 and 4 columns gives (640 - 20) / 4 - 20 = 135, and 4 * 135 + 5 * 20 is 640
  // again.
  squareSize = {(size.x - gap) / count - gap, (size.y - gap) / count - gap};
  DrawBackground();

  GameController_2048Minigame* flow = gamecontroller.get();
  if (flow) flow->isWin = false;
  gridController = std::make_unique<Board>(n, n, engine().Random());
  if (flow) flow->DisplayGoal(gridController->Target());

  const std::string saved = PlayerData::LoadState2048();
  // A refused record leaves the new model empty, and the code below starts a new game or, in a
  // preview, shows the empty board.
  loadedSavedBoard_ = !saved.empty() && gridController->LoadGridInformation(saved);
  if (loadedSavedBoard_) {
    // A board taken up again starts its result afresh, as a new game does: the new-record mark
    // and the score of an earlier game are not this one's.
    if (!THIS_IS_BANNER) PlayerData::ResetTemp();
    // Follows ResetTemp because it writes the temporary score again, and the record mark too if
    // the loaded score beats the stored best.
    DisplayUndo();
    // A board loaded at or past its goal sets the flag directly and does not go through OnWin, as
    // a move does.
    if (flow && gridController->CheckWin()) flow->isWin = true;
    return;
  }
  if (!THIS_IS_BANNER) {
    NewGame();
  } else {
    // A preview only shows what was saved: it starts no game of its own.
    DisplayScore();
  }
}

void Grid_2048Minigame::NewGame() {
  FinishAnimations();
  ClearGridDisplay();
  // A fresh model also drops the score and the undo store. row and column must already be set,
  // which ResetAllGrid does.
  gridController = std::make_unique<Board>(row, column, engine().Random());
  SpawnAndShow();
  SpawnAndShow();
  // Comes after the two spawns, since showing them writes the temporary score through
  // DisplayBestScore.
  PlayerData::ResetTemp();
}

void Grid_2048Minigame::SpawnAndShow() {
  if (gridController->AddRadomSquare(Board::RandomSpawnValue(engine().Random()))) {
    DisplayAddNew();
  }
}

void Grid_2048Minigame::RestartGame() {
  if (THIS_IS_BANNER) return;
  NewGame();
  // NewGame itself does not save. Without this line the record of the game just given up would
  // stay until the next move.
  PlayerData::SaveState2048(gridController->GetStringState());
}

void Grid_2048Minigame::MoveGrid(engine::Vec2 direction) {
  if (!gridController || THIS_IS_BANNER) return;
  // The tiles of the last turn arrive first, so this turn starts from what the board holds.
  FinishAnimations();
  // A swipe that shifts nothing ends the turn here: no spawn, no analytics event, no save.
  if (!gridController->UpdateGrid(direction)) return;
  engine::Log::Debug("Log Swipe 2048");
  Analytics::LogEvent(AnalyticsEvents::kAnswer2048);
  // Has to run before the spawn. The new tile may land in a cell that a tile is just leaving, and
  // would overwrite the handle this call still needs.
  DisplayMovement();
  if (gridController->CheckWin()) {
    if (GameController_2048Minigame* flow = gamecontroller.get()) flow->OnWin();
  }
  LastMove = direction;
  // There is room after a move that changed the board, because a slide leaves an empty cell behind
  // and a merge frees one.
  SpawnAndShow();
  // Saved after the spawn, so that the record includes the new tile.
  PlayerData::SaveState2048(gridController->GetStringState());
  // The spawn may have filled the last empty cell, so the loss can be judged only now.
  if (gridController->CheckLose()) {
    if (GameController_2048Minigame* flow = gamecontroller.get()) flow->OnGameOver();
    PlayerData::SaveState2048("");
  }
}

void Grid_2048Minigame::Undo() {
  if (!gridController || !gridController->CheckCanUndo()) return;
  // DisplayUndo looks for tiles in gridDisplay alone; a tile still sliding would be missed and
  // later land on the restored board.
  FinishAnimations();
  gridController->Undo();
  DisplayUndo();
}

bool Grid_2048Minigame::CheckCanUndo() const {
  return gridController && gridController->CheckCanUndo();
}
bool Grid_2048Minigame::CheckWin() const {
  return gridController && gridController->CheckWin();
}
bool Grid_2048Minigame::CheckLose() const {
  return gridController && gridController->CheckLose();
}

// i counts down and j across. With gap 20 and tiles of 135, cell (1, 2) is centred at x = 20 + 155
// * 2 + 67.5 = 397.5 and y = 20 + 155 + 67.5 = 242.5.
engine::Vec2 Grid_2048Minigame::GetSquarePosition(int i, int j) const {
  const float w = squareSize.x;
  const float h = squareSize.y;
  return {gap + (w + gap) * static_cast<float>(j) + w / 2,
          gap + (h + gap) * static_cast<float>(i) + h / 2};
}

Square_2048Minigame* Grid_2048Minigame::CreateSquare(int i, int j) {
  engine::GameObject* object = engine().Templates().Instantiate(squarePrefab, Area());
  auto* square = object ? object->GetComponent<Square_2048Minigame>() : nullptr;
  if (!square) {
    engine::Log::Error("[Grid_2048Minigame] No tile template " + squarePrefab);
    if (object) engine().Destroy(object);
    return nullptr;
  }
  auto* rect = object->GetComponent<engine::RectTransform>();
  if (!rect) rect = object->AddComponent<engine::RectTransform>();
  // The corner anchor and the middle pivot make localPosition run from the area's corner to the
  // tile's centre, which is what GetSquarePosition returns.
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->pivot = {0.5f, 0.5f};
  square->SetSize(squareSize);
  const engine::Vec2 p = GetSquarePosition(i, j);
  object->transform().localPosition = {p.x, p.y, 0};
  return square;
}

void Grid_2048Minigame::DrawBackground() {
  for (const auto& cell : backdrop_) {
    if (engine::GameObject* o = cell.get()) engine().Destroy(o);
  }
  backdrop_.clear();
  for (int i = 0; i < row; ++i) {
    for (int j = 0; j < column; ++j) {
      if (Square_2048Minigame* cell = CreateSquare(i, j)) {
        cell->SetValue(0);
        // These cells are kept apart from gridDisplay, so moves, undo and ClearGridDisplay leave
        // them in place.
        backdrop_.emplace_back(&cell->gameObject());
      }
    }
  }
}

void Grid_2048Minigame::DisplayMovement() {
  const auto& trace = gridController->GetTraceGrid();
  for (int i = 0; i < row; ++i) {
    for (int j = 0; j < column; ++j) {
      const engine::Vec2 to = trace[static_cast<size_t>(i)][static_cast<size_t>(j)];
      if (to.x < 0 || to.y < 0) continue;
      auto& shown = gridDisplay[static_cast<size_t>(i)][static_cast<size_t>(j)];
      Square_2048Minigame* square = shown.get();
      shown.reset();
      if (!square) continue;
      const engine::Vec2 target = GetSquarePosition(static_cast<int>(to.x), static_cast<int>(to.y));
      // Listed before the slide starts, because the arrival takes the tile off this list again.
      moving_.emplace_back(square);
      square->MoveToDestination(*this, target, to);
    }
  }
  DisplayScore();
}

void Grid_2048Minigame::SaveSquareAfterMove(Square_2048Minigame& square, engine::Vec2 cell) {
  const auto i = static_cast<size_t>(cell.x);
  const auto j = static_cast<size_t>(cell.y);
  if (i >= gridDisplay.size() || j >= gridDisplay[i].size()) return;
  auto& shown = gridDisplay[i][j];
  // A tile already in the cell means a merge: it goes, and the arriving one takes over with the
  // value from the model. When two 2s meet, the second to arrive shows 4.
  if (Square_2048Minigame* other = shown.get(); other && other != &square) {
    other->FinishAnimations();
    other->DestroySelf(0);
    shown = engine::Ref<Square_2048Minigame>(&square);
    square.SetValue(gridController->GetGrid()[i][j]);
  } else {
    shown = engine::Ref<Square_2048Minigame>(&square);
  }
  std::erase_if(
      moving_, [&](const engine::Ref<Square_2048Minigame>& m) { return !m || m.get() == &square; });
}

void Grid_2048Minigame::DisplayAddNew() {
  const engine::Vec2 at = gridController->NewAddIndex();
  if (at.x < 0 || at.y < 0) return;
  const int i = static_cast<int>(at.x);
  const int j = static_cast<int>(at.y);
  Square_2048Minigame* square = CreateSquare(i, j);
  if (!square) return;
  gridDisplay[static_cast<size_t>(i)][static_cast<size_t>(j)] =
      engine::Ref<Square_2048Minigame>(square);
  square->SetValue(gridController->GetGrid()[static_cast<size_t>(i)][static_cast<size_t>(j)]);
  square->OnCreate(squareSize);
  DisplayScore();
}

// Brings the tiles in line with the model without a slide, for an undo and for a loaded board
// alike. A cell going from 4 back to 2 keeps its tile object; missing tiles are created and
// surplus ones destroyed.
void Grid_2048Minigame::DisplayUndo() {
  const auto& cells = gridController->GetGrid();
  for (int i = 0; i < row; ++i) {
    for (int j = 0; j < column; ++j) {
      const int v = cells[static_cast<size_t>(i)][static_cast<size_t>(j)];
      auto& shown = gridDisplay[static_cast<size_t>(i)][static_cast<size_t>(j)];
      Square_2048Minigame* square = shown.get();
      if (v < 1) {
        if (square) square->DestroySelf(0);
        shown.reset();
      } else if (square) {
        square->SetValue(v);
      } else if ((square = CreateSquare(i, j))) {
        square->SetValue(v);
        shown = engine::Ref<Square_2048Minigame>(square);
      }
    }
  }
  DisplayScore();
}

void Grid_2048Minigame::ClearGridDisplay() {
  for (auto& line : gridDisplay) {
    for (auto& shown : line) {
      if (Square_2048Minigame* square = shown.get()) square->DestroySelf(0);
      shown.reset();
    }
  }
}

void Grid_2048Minigame::FinishAnimations() {
  // Arrivals change the list, so work on a copy.
  const auto moving = moving_;
  // Sliding tiles come first, since their arrival puts them into gridDisplay; the second loop then
  // ends what still runs on the tiles in their cells.
  for (const auto& ref : moving) {
    if (Square_2048Minigame* square = ref.get()) square->FinishAnimations();
  }
  moving_.clear();
  for (auto& line : gridDisplay) {
    for (auto& shown : line) {
      if (Square_2048Minigame* square = shown.get()) square->FinishAnimations();
    }
  }
}

void Grid_2048Minigame::DisplayScore() {
  if (!gridController) return;
  if (!THIS_IS_BANNER) {
    if (GameController_2048Minigame* flow = gamecontroller.get()) {
      flow->DisplayScore(gridController->GetScore());
    }
  }
  DisplayBestScore();
}

void Grid_2048Minigame::DisplayBestScore() {
  if (!gridController) return;
  const int s = gridController->GetScore();
  PlayerData::_TempScore2048 = s;
  const int b = StoredBest();
  GameController_2048Minigame* flow = gamecontroller.get();
  // An equal score is no record: with a best of 500, a score of 500 leaves it alone, and 504 is
  // stored at once, in the middle of the game.
  if (s > b) {
    PlayerData::SaveBestScore2048(static_cast<float>(s));
    PlayerData::_TempIsBestScore2048 = true;
    if (flow) {
      flow->isGetHigher = true;
      flow->DisplayeHighScore(s);
    }
  } else if (flow) {
    flow->DisplayeHighScore(b);
  }
}

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "minigame2048/GridController_2048Minigame.h"

namespace engine {
class RectTransform;
class UiImage;
}  // namespace engine

class GameController_2048Minigame;
class Square_2048Minigame;

// The 2048 board on the screen: lays out the cells inside its area, shows one tile per occupied
// cell, animates slides and spawns, and runs the turns (new game, move, restart, undo) around
// the board model. As a preview (the mode carousel) it only shows the saved board: no game
// flow, no score labels, no saving.
class Grid_2048Minigame : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> gridBoundary;  // the board's area; sets the tile size
  engine::Ref<engine::UiImage> gridBackground;
  std::string squarePrefab = "Square_2048Minigame";
  bool THIS_IS_BANNER = true;
  float gap = 20;
  engine::Vec2 squareSize{};
  int row = 0;
  int column = 0;
  engine::Vec2 LastMove = GridController_2048Minigame::kUp;
  std::unique_ptr<GridController_2048Minigame> gridController;
  std::vector<std::vector<engine::Ref<Square_2048Minigame>>> gridDisplay;
  engine::Ref<GameController_2048Minigame> gamecontroller;

  void Start() override;

  // Builds the board for the stored difficulty: the saved board when it can be read, else a
  // new game.
  void ResetAllGrid();
  // A new game, saved at once.
  void RestartGame();
  // One move turn in a direction.
  void MoveGrid(engine::Vec2 direction);
  void Undo();
  bool CheckCanUndo() const;
  bool CheckWin() const;
  bool CheckLose() const;
  // Whether the board shown came from the saved board (false: a new game was started).
  bool LoadedSavedBoard() const { return loadedSavedBoard_; }

  void DrawBackground();
  void DisplayMovement();
  void DisplayAddNew();
  void DisplayUndo();
  void ClearGridDisplay();
  void DisplayScore();
  void DisplayBestScore();
  // The centre of cell (i, j) from the board area's top-left corner.
  engine::Vec2 GetSquarePosition(int i, int j) const;
  // A tile's arrival in a cell after its slide.
  void SaveSquareAfterMove(Square_2048Minigame& square, engine::Vec2 cell);

  // Ends every running slide and appearance, so the tiles shown match the board.
  void FinishAnimations();

 private:
  void NewGame();
  void SpawnAndShow();
  Square_2048Minigame* CreateSquare(int i, int j);
  engine::GameObject* Area() const;

  std::vector<engine::Ref<Square_2048Minigame>> moving_;
  std::vector<engine::Ref<engine::GameObject>> backdrop_;
  bool loadedSavedBoard_ = false;
};
